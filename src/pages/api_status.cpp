#include "pages/api_status.h"

#include <utility>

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

// The status, asked for at the box's place in the channel when it has one. The
// place is used up by the load, or given up by its failure.
std::string loadInto(ApiStatusSlot& slot, const RefType& ref) {
    if (!slot.place) return loadApiStatus(ref);
    RefType atPlace = ref;
    atPlace.connection.channelPlace = std::exchange(slot.place, nullptr);
    return loadApiStatus(atPlace);
}

// The box's load takes its position in the session's channel now, before any
// later request of the session can come to it.
void reservePlaceForLoad(ApiStatusBox& box, const RefType& ref) {
    if (!ref.connection.serverChannel) return;
    box.with([&](ApiStatusSlot& slot) {
        if (!slot.status) slot.place = reservePlace(ref.connection.serverChannel);
    });
}

// Nothing may hold the channel's order for a load that no one is going to run.
void giveUpPlace(ApiStatusBox& box) {
    box.with([](ApiStatusSlot& slot) { slot.place.reset(); });
}

struct PlaceGivenUpAtEnd {
    ApiStatusBox& box;
    ~PlaceGivenUpAtEnd() { giveUpPlace(box); }
};

// The preload fills the box of its own fetch, even when a later fetch has made
// another box current by the time it runs.
void startPreload(const RefType& ref, std::shared_ptr<ApiStatusBox> box, BackgroundTasks& tasks) {
    RefType forBox = withoutState(ref);
    forBox.sessionData.pendingFetchRef = std::make_shared<Guarded<std::shared_ptr<ApiStatusBox>>>(box);
    auto preload = [forBox = std::move(forBox), box](std::stop_token) {
        PlaceGivenUpAtEnd giveUp{*box};
        try {
            forBox.preloadApiStatus(forBox);
        } catch (const ConnectionException& e) {
            consoleLine("status retrieval connection error: " + failureText(e));
        }
    };
    bool started = false;
    try {
        started = tasks.start("status retrieval error: ", std::move(preload));
    } catch (...) {
        giveUpPlace(*box);
        throw;
    }
    if (!started) giveUpPlace(*box);
}

}  // namespace

std::function<std::string()> statusLoader(std::shared_ptr<ApiStatusBox> box, const RefType& ref) {
    return [box = std::move(box), ref = withoutState(ref)] {
        return box->with([&](ApiStatusSlot& slot) {
            if (!slot.status) slot.status = loadInto(slot, ref);
            return *slot.status;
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
    auto box = std::make_shared<ApiStatusBox>();
    ref.sessionData.pendingFetchRef->set(box);
    FetchResult result =
        logHttpRetrieval(ref, uri, requestParams, [&] { return ref.fetchPageDirect(ref, uri, fetchParams); });
    reservePlaceForLoad(*box, ref);
    startPreload(ref, std::move(box), tasks);
    return result;
}

std::shared_ptr<Guarded<std::shared_ptr<ApiStatusBox>>> newPendingFetchRef() {
    return std::make_shared<Guarded<std::shared_ptr<ApiStatusBox>>>(std::make_shared<ApiStatusBox>());
}

}  // namespace qg
