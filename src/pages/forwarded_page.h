#pragma once
// The two roads of a request that is not one of the program's own pages: with
// no readable state the page is fetched and processed, and a fight or choice
// page is then refused its printing; with a readable state the character's
// "run automation scripts" setting chooses between the plain page action and
// the automation road.
#include "base/form.h"
#include "http/message.h"
#include "pages/page_step.h"
#include "session/ref_type.h"

namespace qg {

// A page received from "/fight.php" or "/choice.php" is answered with the red
// box "Error: quillgate can't read state!", without the printer script.
Response statelessPageStep(const RefType& ref, const Uri& requestUri, const OptionalForm& params);

// Only the exact setting "no" selects the page action; none, or any other
// value, selects the automation road.
Response statefulPageStep(const RefType& ref, const Uri& requestUri, const OptionalForm& params,
                          const FormParams& allparams);

// The "handling: " debug line, then the answering step on the page.
Response handlingStep(const RefType& ref, const Uri& requestUri, const OptionalForm& params,
                      const FormParams& allparams, PageTriple page);

}  // namespace qg
