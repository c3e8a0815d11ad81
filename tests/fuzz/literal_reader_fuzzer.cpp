// The printed-literal readers, for each kind of value the program reads back
// (state files, detailed-log entries, script parameters, cache files and the
// data files' bookkeeping), over any text. A text that reads gives a value
// whose printed form is one line of printable ASCII and reads back as that
// value; and every text, printed, reads back as itself. The first byte chooses
// the kind; the rest is the text.
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/failure.h"
#include "base/literal.h"
#include "fuzz/fuzz_checks.h"

namespace {

using namespace qg;

using Pairs = std::vector<std::pair<std::string, std::string>>;
using StateMap = std::map<std::string, std::string, std::less<>>;

template <class T>
void checkPrintedForm(const T& value) {
    std::string shown = printed(value);
    fuzz::require(fuzz::isOneAsciiLine(shown), "a printed value is printable ASCII on one line");
    auto again = readAsMaybe<T>(shown);
    fuzz::require(again && *again == value, "a printed value reads back as itself");
}

template <class T>
void readBack(std::string_view text) {
    if (auto value = readAsMaybe<T>(text)) checkPrintedForm(*value);
}

// The state files' reader, which allows one line break after the value.
void readStateFile(std::string_view text) {
    if (auto map = readAsMaybeFromFile<StateMap>(text)) checkPrintedForm(*map);
}

// The readers that raise a Failure in place of giving nothing.
void readRaising(std::string_view text) {
    try {
        checkPrintedForm(read_e<std::int64_t>(text));
    } catch (const UserError& error) {
        fuzz::require(fuzz::isOneAsciiLine(error.what()), "a read_e failure prints on one line");
    }
    try {
        checkPrintedForm(readNumberWithCommas(text));
    } catch (const Failure&) {
    }
}

using Reader = void (*)(std::string_view);
constexpr std::array<Reader, 13> readers = {
    readBack<StateMap>,                         // stored settings' maps
    readStateFile,                              // state files
    readBack<Pairs>,                            // detailed-log entries, script parameters
    readBack<std::optional<Pairs>>,             // a page load's parameters
    readBack<std::pair<std::string, UtcTime>>,  // the data files' bookkeeping
    readBack<UtcTime>,                          // times in state and bookkeeping
    readBack<BigInt>,                           // numbers of the state and the data files
    readBack<std::int64_t>,                     // Content-Length, the fake latency
    readBack<std::string>,                      // texts in detailed-log entries
    readBack<std::vector<std::string>>,         // semi-rares, choice spoilers
    readBack<std::vector<Pairs>>,               // item, monster and choice records
    readBack<std::vector<std::pair<std::string, std::vector<BigInt>>>>,  // pulverize groups
    readRaising,
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    std::string_view text = fuzz::inputText(data + 1, size - 1);
    readers[data[0] % readers.size()](text);
    checkPrintedForm(std::string(text));
    return 0;
}
