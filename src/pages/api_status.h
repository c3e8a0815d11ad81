#pragma once
// The game's API status of a game session's latest page fetch, and the
// per-request fetch that keeps it current. Every page fetched through the
// per-request fetch installs a fresh, empty status box in the session's
// pendingFetchRef and starts a preload that fills it; a box is filled at most
// once, under its own lock, so each costs at most one status request.
#include <functional>
#include <memory>
#include <string>

#include "base/background_tasks.h"
#include "session/ref_type.h"

namespace qg {

// The action that gives the box's status text, loading it (loadApiStatus with
// the record) and storing it first when the box is empty. A failed load leaves
// the box empty for the next caller and passes the failure on.
std::function<std::string()> statusLoader(std::shared_ptr<ApiStatusBox> box, const RefType& ref);

// The loader of the box that the record's session holds now: taken before a
// fetch, it still gives the status from before that fetch when run later.
std::function<std::string()> getApiStatusLoader(const RefType& ref);
std::string getApiStatus(const RefType& ref);
void preloadApiStatus(const RefType& ref);

// The per-request fetch: a new empty status box first; then the record's
// fetchPageDirect, timed into the HTTP log under the fetched URI and the
// browser's own form parameters; then a preload of the new box on a task of its
// own, whose game-server connection failures are printed as
// "status retrieval connection error: ". Before it returns, the box's load has
// its position in the session's channel: it is sent before any later request
// of the session, so that it gives the status right after this page. Gives the
// fetch's result unchanged.
FetchResult fetchPageForRequest(const RefType& ref, const Uri& uri, const OptionalForm& fetchParams,
                                const OptionalForm& requestParams, BackgroundTasks& tasks);

// The session data's starting status cell: one empty box.
std::shared_ptr<Guarded<std::shared_ptr<ApiStatusBox>>> newPendingFetchRef();

}  // namespace qg
