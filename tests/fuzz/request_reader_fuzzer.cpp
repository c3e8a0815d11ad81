// The browser-side request reader over any bytes a browser may send: it never
// crashes, never waits for bytes that cannot come, and gives a request or a
// read failure. The head parser is also fed the input's lines directly.
#include <string>
#include <variant>
#include <vector>

#include "fuzz/fuzz_checks.h"
#include "fuzz/loopback_feed.h"
#include "http/browser_side.h"

namespace {

using namespace qg;

void checkResult(const ReadResult<Request>& result, std::size_t inputSize) {
    if (const auto* request = std::get_if<Request>(&result)) {
        fuzz::require(!request->method.empty(), "a request has a method");
        fuzz::require(request->body.size() <= inputSize, "the body comes from the input");
        request->target.toString();
    } else {
        fuzz::require(fuzz::isOneAsciiLine(printReadFailure(std::get<ReadFailure>(result))),
                      "a read failure prints on one line");
    }
}

std::vector<std::string> linesOf(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (line.ends_with('\r')) line.remove_suffix(1);
        lines.emplace_back(line);
        start = end + 1;
    }
    return lines;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::silenceConsole();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzz::LoopbackFeed feed;
    if (size > fuzz::LoopbackFeed::maxBytes) return 0;
    std::string_view bytes = fuzz::inputText(data, size);
    checkResult(parseRequestHead(linesOf(bytes)), size);
    feed.run(bytes, [&](TcpStream& stream) { checkResult(receiveHTTP(stream), size); });
    return 0;
}
