#pragma once
// Reading the data cache for the script functions: the files' texts, the
// values they hold, and the 32-bit form of the whole numbers in them.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/big_int.h"
#include "base/failure.h"
#include "base/literal.h"
#include "scripting/script_settings.h"

namespace qg {

// The whole text of the cache file; a Failure when it is missing or unreadable.
std::string readCacheText(const ScriptSettings& settings, std::string_view name);

// The one value of type T that the whole text of the file of that name reads
// as; a Failure naming the file and the shape wanted otherwise.
template <class T>
T cacheValueOf(std::string_view text, std::string_view name, std::string_view shape) {
    auto value = readAsMaybe<T>(text);
    if (!value) throw Failure("the data file " + std::string(name) + " does not hold " + std::string(shape));
    return std::move(*value);
}

// The cache file's value, as cacheValueOf reads it.
template <class T>
T readCacheValue(const ScriptSettings& settings, std::string_view name, std::string_view shape) {
    return cacheValueOf<T>(readCacheText(settings, name), name, shape);
}

// The number's low 32 bits, as a signed integer.
std::int32_t low32Bits(const BigInt& number);

// The text read as a whole number (its low 32 bits); nothing when it is not one.
std::optional<std::int32_t> readInt32(std::string_view text);

}  // namespace qg
