#pragma once
// One page load as logged: ten fields in the order of the pageloads columns.
// A plain value, built whole by logTurnData and read by logPageLoad.
#include <string>

#include "base/time.h"
#include "base/uri.h"
#include "session/ref_type.h"
#include "session/state_sets.h"

namespace qg {

struct LogItem {
    LocalTime time;            // when the page step started, before its fetch
    std::string statusBefore;  // the game's API status text before the page
    std::string statusAfter;   // and after it
    StateHolder stateBefore;   // the state before the fetch
    StateHolder stateAfter;    // the state after the page script ran
    std::string sessionId;
    Uri requestedUrl;         // what the browser asked for
    OptionalForm parameters;  // the request's form parameters
    Uri retrievedUrl;         // what the game finally sent, after redirects
    std::string pageText;     // the page as fetched, before the script changed it
};

}  // namespace qg
