#include "pages/api_status.h"

#include "base/console.h"
#include "base/failure.h"
#include "game/api.h"
#include "logs/text_log.h"
#include "session/connection_exception.h"

namespace qg {
namespace {

// A copy of the record for work beside the request: it shares everything but
// the state holder, which belongs to the request's own thread.
RefType withoutState(const RefType& ref) {
    RefType copy = ref;
    copy.stateRef = std::make_shared<StateHolder>();
    return copy;
}

std::shared_ptr<ApiStatusBox> currentBox(const RefType& ref) {
    return ref.sessionData.pendingFetchRef->get();
}

}  // namespace

std::function<std::string()> statusLoader(std::shared_ptr<ApiStatusBox> box, const RefType& ref) {
    return [box = std::move(box), ref = withoutState(ref)] {
        return box->with([&](std::optional<std::string>& status) {
            if (!status) status = loadApiStatus(ref);
            return *status;
        });
    };
}

std::function<std::string()> getApiStatusLoader(const RefType& ref) {
    return statusLoader(currentBox(ref), ref);
}

std::string getApiStatus(const RefType& ref) { return getApiStatusLoader(ref)(); }

void preloadApiStatus(const RefType& ref) { getApiStatusLoader(ref)(); }

FetchResult fetchPageForRequest(const RefType& ref, const Uri& uri, const OptionalForm& fetchParams,
                                const OptionalForm& requestParams, BackgroundTasks& tasks) {
    ref.sessionData.pendingFetchRef->set(std::make_shared<ApiStatusBox>());
    FetchResult result =
        logHttpRetrieval(ref, uri, requestParams, [&] { return ref.fetchPageDirect(ref, uri, fetchParams); });
    tasks.start("status retrieval error: ", [ref = withoutState(ref)](std::stop_token) {
        try {
            ref.preloadApiStatus(ref);
        } catch (const ConnectionException& e) {
            consoleLine("status retrieval connection error: " + failureText(e));
        }
    });
    return result;
}

std::shared_ptr<Guarded<std::shared_ptr<ApiStatusBox>>> newPendingFetchRef() {
    return std::make_shared<Guarded<std::shared_ptr<ApiStatusBox>>>(std::make_shared<ApiStatusBox>());
}

}  // namespace qg
