/*
 * Builds a request's record: connection, session data and log channel from the environment, state
 * holder and state-file record new.
 */
#include "pages/request_environment.h"

#include "state/state_files.h"

namespace qg {

RefType recordOf(const RequestEnvironment& env) {
    RefType ref;
    ref.connection = env.connection;
    ref.stateRef = std::make_shared<StateHolder>();
    ref.stateFiles = std::make_shared<StateFileRecord>();
    ref.sessionData = env.sessionData;
    ref.logChannel = env.logChannel;
    return ref;
}

}  // namespace qg
