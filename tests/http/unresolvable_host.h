#pragma once
// A host name whose lookup fails without a query leaving the machine: its
// first label is longer than the 63 bytes a DNS label may hold, so the
// resolver refuses to put it in a packet (tests talk to loopback only).
#include <string>

namespace qg::test {

inline const std::string unresolvableHost = std::string(64, 'x') + ".invalid";

}  // namespace qg::test
