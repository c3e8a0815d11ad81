// The detailed-log reader over any log text: it gives the turn summary's lines,
// none holding a line break, or a Failure for a line that is no entry or a
// status that does not fit. An entry read from a line prints back as a line
// that reads as the same entry.
#include <cstdint>
#include <string>

#include "base/failure.h"
#include "base/literal.h"
#include "fuzz/fuzz_checks.h"
#include "logs/detailed_log_reader.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    qg::fuzz::silenceConsole();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace qg;
    std::string_view text = fuzz::inputText(data, size);
    if (auto entry = readLogEntryLine(text)) {
        auto again = readLogEntryLine(printed(*entry));
        fuzz::require(again && *again == *entry, "a printed entry reads back as itself");
    }
    try {
        for (const std::string& line : parseDetailedLog(text))
            fuzz::require(line.find_first_of("\r\n") == std::string::npos, "a summary line is one line");
    } catch (const Failure&) {
        // A line that is no entry, or a status that does not fit.
    }
    return 0;
}
