/*
 * Turns a browser request into a dispatched one. A record is built whose function members tie the
 * page step, the fetch and the status calls to this request's environment; the data update is
 * started as a background task, the state is loaded into the record's holder, and the dispatch
 * learns whether that worked. The environment's two task runners must be set, since both are
 * dereferenced without a check.
 */
#include "pages/request_handler.h"

#include "base/console.h"
#include "base/failure.h"
#include "gamedata/data_update.h"
#include "logs/text_log.h"
#include "pages/api_status.h"
#include "pages/dispatch.h"
#include "pages/page_road.h"
#include "pages/script_parameters.h"
#include "session/session_id.h"
#include "state/state_database.h"

namespace qg {
namespace {

// The game's API status, then the character's state into the record's holder;
// a failure of either is printed, and the request goes on without state.
void loadState(const RefType& ref, const Uri& requestUri) {
    try {
        // If the status call throws, the load is skipped. The holder is assigned only once the
        // load has returned, so a failure in either leaves it as recordOf made it.
        ref.getApiStatus(ref);
        *ref.stateRef = logTimeInterval(ref, "loadstate: " + loggedForm(requestUri),
                                        [&] { return loadStoredState(ref); });
    } catch (const std::exception& e) {
        consoleLine("loadstate exception: " + failureText(e));
    }
}

Response proxyHandler(const Uri& requestUri, const OptionalForm& params, const RequestEnvironment& env,
                      const DataUpdateFn& updateData) {
    RefType ref = requestRecord(env, params);
    log_debug_msg(ref, "proxy handler: " + loggedForm(requestUri) + " [" + loggedForm(params) + "]");
    // The task keeps its own copy of the update function, because it may still be running when
    // this request has been answered.
    env.tasks->start("data file update error: ", [updateData](std::stop_token stop) { updateData(stop); });
    loadState(ref, requestUri);
    const bool stateReadable = canReadState(ref);
    FormParams allparams = combinedParameters(requestUri, params);
    log_debug_msg(ref, std::string("proxy handler: state{") + (stateReadable ? "True" : "False") +
                           "}, allparams [" + loggedForm(allparams) + "]");
    return dispatchRequest(requestUri, params, ref, allparams, stateReadable, *env.tasks);
}

}  // namespace

RefType requestRecord(const RequestEnvironment& env, const OptionalForm& requestParams) {
    RefType ref = recordOf(env);
    // Holding the shared pointer keeps the page-load worker alive as long as any copy of this
    // function exists.
    ref.processPage = [pageLoads = env.pageLoads](const RefType& r, const Uri& uri,
                                                  const OptionalForm& params) {
        return processPage(r, uri, params, *pageLoads);
    };
    // Two sets of parameters meet here: requestParams stays the browser's form for the whole
    // request, while params belongs to the single fetch being made.
    ref.fetchPage = [requestParams, tasks = env.tasks](const RefType& r, const Uri& uri,
                                                       const OptionalForm& params) {
        return fetchPageForRequest(r, uri, params, requestParams, *tasks);
    };
    ref.fetchPageDirect = fetchPageDirect;
    ref.getApiStatus = getApiStatus;
    ref.getApiStatusLoader = getApiStatusLoader;
    ref.preloadApiStatus = preloadApiStatus;
    return ref;
}

RequestHandler makeProxyHandler(DataUpdateFn updateData) {
    // An empty function tests false, so calling makeProxyHandler without an argument selects the
    // real update.
    if (!updateData) updateData = [](std::stop_token stop) { updateDataFiles(stoppableUpdate(stop)); };
    return [updateData = std::move(updateData)](const Uri& requestUri, const OptionalForm& params,
                                                const RequestEnvironment& env) {
        return proxyHandler(requestUri, params, env, updateData);
    };
}

}  // namespace qg
