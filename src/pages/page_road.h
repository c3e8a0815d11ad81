#pragma once
// The road of a request from what its connection hands the worker to the
// answer for the browser: the record built for the request; the page step,
// where a game page is fetched over the request's connection and run through
// process-page.lua, handed to the page-load log, and the state saved after a
// successful script run; the two roads of a forwarded request, chosen by
// whether its state could be read; and the answering step that every page of
// the program ends in, where printer.lua turns the page into the text for the
// browser.
#include <functional>
#include <memory>
#include <string>

#include "base/background_tasks.h"
#include "base/form.h"
#include "http/message.h"
#include "logs/page_load_worker.h"
#include "session/ref_type.h"

namespace qg {

// The request's link to the game server, its game session's shared data, the
// log channel, and the two task runners that the server owns and drains at its
// end: the page-load log and the short background tasks.
struct RequestEnvironment {
    ConnectionType connection;
    SessionDataType sessionData;
    LogChannel logChannel;
    std::shared_ptr<PageLoadWorker> pageLoads;
    std::shared_ptr<BackgroundTasks> tasks;
};

// The one shape of the two request handlers (the page handler and the chat
// handler): (request URI, form parameters, environment) to the answer for the
// browser. A failure passes through the worker to the connection, which answers it.
using RequestHandler =
    std::function<Response(const Uri& requestUri, const OptionalForm& params, const RequestEnvironment& env)>;

// A record of the request's connection, its session's data and the log
// channel, with a state holder without state; each handler adds its own fetch
// and status operations.
RefType recordOf(const RequestEnvironment& env);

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

// The road with no readable state: the page is fetched and processed, and a
// page received from "/fight.php" or "/choice.php" is answered with the red
// box "Error: quillgate can't read state!", without the printer script.
Response statelessPageStep(const RefType& ref, const Uri& requestUri, const OptionalForm& params);

// The road with a readable state: only the exact character setting "run
// automation scripts" = "no" selects the page action; none, or any other
// value, selects the automation road.
Response statefulPageStep(const RefType& ref, const Uri& requestUri, const OptionalForm& params,
                          const FormParams& allparams);

// The "handling: " debug line, then the answering step on the page.
Response handlingStep(const RefType& ref, const Uri& requestUri, const OptionalForm& params,
                      const FormParams& allparams, PageTriple page);

// The answering step: a status 200 HTML answer of the printer script's text
// with the extra headers before the builder's own. A readable state is saved
// before and after the script, so that the printer script's changes are stored
// too. A failing printer script gives the page handed in with a red
// "printer.lua error: " box, and prints nothing on the console.
Response handlereq(const RefType& ref, const Uri& requestUri, const Uri& pageUri, Headers extraHeaders,
                   const OptionalForm& params, const std::string& pageText);

}  // namespace qg
