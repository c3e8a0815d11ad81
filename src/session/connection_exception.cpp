#include "session/connection_exception.h"

#include "base/literal.h"
#include "base/secrets.h"

namespace qg {

// The display text reaches the console, so secrets in either address are masked;
// the fields keep the addresses as they were.
UrlMismatchException::UrlMismatchException(std::string requested, Uri received)
    : ConnectionException("Error loading URL: " + maskUriText(requested, PwdMasking::mask) +
                          ", received: " + maskUriText(printed(received), PwdMasking::mask)),
      requested_(std::move(requested)),
      received_(std::move(received)) {}

}  // namespace qg
