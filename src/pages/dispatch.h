#pragma once
// The request dispatch: the path of the request URI alone decides whether a
// request is one of the program's own pages or takes the road of a forwarded
// game page. Of the own pages only the afterlife page and the login run without
// a readable state; the others are then refused and the request is forwarded
// like any page. A logout with a readable state first stores the settings copy,
// and is not forwarded when that fails.
#include "base/background_tasks.h"
#include "base/form.h"
#include "http/message.h"
#include "session/ref_type.h"

namespace qg {

// stateReadable is taken once, before the dispatch, and holds for all of it.
Response dispatchRequest(const Uri& requestUri, const OptionalForm& params, const RefType& ref,
                         const FormParams& allparams, bool stateReadable, BackgroundTasks& tasks);

}  // namespace qg
