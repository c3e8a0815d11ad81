#pragma once
// Whole numbers without a size limit, for the game's counters and the data files.
#include <boost/multiprecision/cpp_int.hpp>

namespace qg {

using BigInt = boost::multiprecision::cpp_int;

}  // namespace qg
