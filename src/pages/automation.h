#pragma once
// The automation road of a forwarded page: in place of the proxy's own fetch,
// intercept.lua answers the request (fetching what it wants through
// submit_page) and automate.lua runs on its page. A script that fails shows a
// red box in the page; the request itself still succeeds.
#include "base/form.h"
#include "pages/page_road.h"
#include "session/ref_type.h"

namespace qg {

// The page for the answering step, always without extra headers. The request
// type that the scripts see is "POST" exactly when the request carried a form.
// An intercept failure gives "{No page loaded.}" with its box, from "/error".
PageTriple interceptAndAutomate(const RefType& ref, const Uri& requestUri, const OptionalForm& params,
                                const FormParams& allparams);

}  // namespace qg
