/*
 * Reads a cache file's whole text and folds whole numbers of any size into 32 signed bits, so a
 * missing file fails while an oversized number wraps.
 */
#include "scripting/cache_reading.h"

#include "gamedata/cache_file.h"
#include "storage/atomic_file.h"

namespace qg {

std::string readCacheText(const ScriptSettings& settings, std::string_view name) {
    std::string path = cacheFilePath(settings.cacheFolder, name);
    auto text = readFileIfPresent(path);
    if (!text) throw Failure("cannot open " + path + ": there is no such file");
    return std::move(*text);
}

std::int32_t low32Bits(const BigInt& number) {
    const BigInt modulus = BigInt(1) << 32;
    BigInt low = number % modulus;
    // A negative remainder moves into the unsigned range first: -1 becomes 4294967295, which the
    // two casts turn back into -1.
    if (low < 0) low += modulus;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(low));
}

std::optional<std::int32_t> readInt32(std::string_view text) {
    auto number = readAsMaybe<BigInt>(text);
    if (!number) return std::nullopt;
    return low32Bits(*number);
}

}  // namespace qg
