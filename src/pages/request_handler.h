#pragma once
// The page worker's handler: for each request it starts the data-file update
// beside it, builds the request's record, makes sure of the game's API status,
// loads the character's state (a failure of either is printed as
// "loadstate exception: " and the request goes on without state) and hands the
// request to the dispatch.
#include <functional>
#include <stop_token>

#include "pages/page_road.h"

namespace qg {

// Given the stop token of the task it runs on, which the server's stop sets.
using DataUpdateFn = std::function<void(std::stop_token)>;

// The handler, with the data-file update that every request starts (by
// default the real one, which decides by itself whether anything is due, and
// ends at once, quietly, when the server stops).
RequestHandler makeProxyHandler(DataUpdateFn updateData = {});

// The request's record: the page step as processPage, the per-request fetch
// (timed into the HTTP log under the browser's form parameters) as fetchPage,
// the session's status functions, and a state holder without state.
RefType requestRecord(const RequestEnvironment& env, const OptionalForm& requestParams);

}  // namespace qg
