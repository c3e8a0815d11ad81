#pragma once
// The page step's fetch: a game page fetched over the request's connection and
// run through process-page.lua. Each processed page is also handed to the
// page-load log, and the state is saved after a successful script run.
#include <string>

#include "http/message.h"
#include "logs/page_load_worker.h"
#include "session/ref_type.h"

namespace qg {

// A page ready for the answering step: its text, the URI it was received
// from, and the extra answer headers that go with it.
struct PageTriple {
    std::string text;
    Uri uri;
    Headers headers;
};

// The record's processPage: the fetch through the record's fetchPage, the
// process script on the page received, the page-load log handed the page as
// fetched (with the status and state before and after), and the state saved
// when the script gave a text. A failing script gives the fetched page with a
// red box and is printed as "Error processing page: "; a failing fetch passes on.
PageOutcome processPage(const RefType& ref, const Uri& uri, const OptionalForm& params,
                        PageLoadWorker& pageLoads);

// The record's fetchPageDirect: one fetch over the request's connection channel
// with the connection's cookie, user agent and server address, nothing around it.
FetchResult fetchPageDirect(const RefType& ref, const Uri& uri, const OptionalForm& params);

// The page action of a request: the record's processPage on it, a failure page
// wrapped in "<pre>", and the HTML content type as the extra header.
PageTriple fetchProcessedPage(const RefType& ref, const Uri& uri, const OptionalForm& params);

}  // namespace qg
