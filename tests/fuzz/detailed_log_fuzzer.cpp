// The detailed-log reader over any log text: it gives the turn summary's lines,
// or a Failure for a line that is no entry or a status that does not fit, and
// the same whether the text comes whole or in two pieces, as a file read in
// blocks hands it over. An entry read from a line prints back as a line that
// reads as the same entry.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/failure.h"
#include "base/literal.h"
#include "fuzz/fuzz_checks.h"
#include "logs/detailed_log_reader.h"
#include "logs/log_lines.h"

namespace {

using namespace qg;
using Summary = std::optional<std::vector<std::string>>;

Summary summaryOfWhole(std::string_view text) {
    try {
        return parseDetailedLog(text);
    } catch (const Failure&) {
        return std::nullopt;
    }
}

Summary summaryOfPieces(std::string_view text, std::size_t split) {
    DetailedLogReader reader;
    LineSplitter lines(LineEnds::lf,
                       [&](std::string_view line, bool terminated) { reader.line(line, terminated); });
    try {
        lines.feed(text.substr(0, split));
        lines.feed(text.substr(split));
        lines.finish();
        return reader.finish();
    } catch (const Failure&) {
        return std::nullopt;
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::silenceConsole();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text = fuzz::inputText(data, size);
    if (auto entry = readLogEntryLine(text)) {
        auto again = readLogEntryLine(printed(*entry));
        fuzz::require(again && *again == *entry, "a printed entry reads back as itself");
    }
    std::size_t split = size == 0 ? 0 : data[0] % size;
    fuzz::require(summaryOfWhole(text) == summaryOfPieces(text, split), "pieces read as the whole text");
    return 0;
}
