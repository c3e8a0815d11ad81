// The detailed-log reader over any log text: it gives the turn summary's lines,
// or a Failure for a line that is no entry or a status that does not fit, and
// the same whether the text comes whole or in two pieces, as a file read in
// blocks hands it over. Read as the log viewer reads a plain log, CR LF counting
// as a line feed, it gives what the text gives with its CR LFs made line feeds.
// An entry read from a line prints back as a line that reads as the same entry.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/failure.h"
#include "base/literal.h"
#include "fuzz/fuzz_checks.h"
#include "logs/detailed_log_reader.h"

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

Summary summaryOfPieces(std::string_view text, std::size_t split, LineEnds ends = LineEnds::lf) {
    DetailedLogReader reader(ends);
    try {
        reader.feed(text.substr(0, split));
        reader.feed(text.substr(split));
        return reader.finish();
    } catch (const Failure&) {
        return std::nullopt;
    }
}

std::string withLineFeeds(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) out += text[i];
    return out;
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
    fuzz::require(summaryOfWhole(withLineFeeds(text)) == summaryOfPieces(text, split, LineEnds::crlf),
                  "CR LF reads as a line feed");
    return 0;
}
