// The server-side response reader over any bytes a server may answer with: it
// never crashes and never waits for bytes that cannot come; it gives an answer
// or a read failure, or raises a Failure when the input ends inside a head or a
// chunk. The first byte chooses the method that was sent (a HEAD has no body);
// the rest is the answer.
#include <string>
#include <variant>

#include "base/failure.h"
#include "fuzz/fuzz_checks.h"
#include "fuzz/loopback_feed.h"
#include "http/server_exchange.h"

namespace {

using namespace qg;

Request sentRequest(bool head) {
    Request request;
    request.method = head ? "HEAD" : "GET";
    request.target = *Uri::parseReference("/main.php");
    request.headers = {{"Host", "127.0.0.1"}, {"User-Agent", "fuzz"}};
    return request;
}

void checkResult(const ReadResult<Response>& result, std::size_t inputSize) {
    if (const auto* answer = std::get_if<Response>(&result)) {
        fuzz::require(answer->status >= 100 && answer->status <= 599, "an answer's code is from 100 to 599");
        fuzz::require(answer->status / 100 != 1 || answer->status == 101, "a provisional answer is skipped");
        fuzz::require(answer->body.size() <= inputSize, "the body comes from the input");
    } else {
        fuzz::require(fuzz::isOneAsciiLine(printReadFailure(std::get<ReadFailure>(result))),
                      "a read failure prints on one line");
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::silenceConsole();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzz::LoopbackFeed feed;
    if (size == 0 || size > fuzz::LoopbackFeed::maxBytes) return 0;
    Request sent = sentRequest(data[0] & 1);
    feed.run(fuzz::inputText(data + 1, size - 1), [&](TcpStream& stream) {
        try {
            checkResult(readResponse(stream, sent), size);
        } catch (const Failure&) {
            // The answer ended inside a head or a chunk, or a 417 came back twice.
        }
    });
    return 0;
}
