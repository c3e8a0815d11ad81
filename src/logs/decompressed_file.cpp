#include "logs/decompressed_file.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>

#include "logs/byte_files.h"
#include "logs/bzip2_stream.h"

namespace qg {
namespace {

constexpr std::size_t filePieceSize = 65536;
constexpr std::size_t piecesAhead = 8;  // what the decompression may run ahead, about half a megabyte

// The pieces on their way from the decompressing thread to the reading one.
struct PieceQueue {
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::string> pieces;
    bool ended = false;    // the decompression has stopped: done, failed or told to
    bool stopped = false;  // the reader wants no more
    std::exception_ptr failure;
};

struct Stopped {};

void put(PieceQueue& queue, std::string_view bytes) {
    std::unique_lock lock(queue.mutex);
    queue.changed.wait(lock, [&] { return queue.pieces.size() < piecesAhead || queue.stopped; });
    if (queue.stopped) throw Stopped{};
    queue.pieces.emplace_back(bytes);
    queue.changed.notify_all();
}

void decompress(const std::string& path, PieceQueue& queue) {
    std::exception_ptr failure;
    try {
        Bzip2Decompressor decompressor([&](std::string_view bytes) { put(queue, bytes); });
        readFilePieces(path, filePieceSize,
                       [&](std::string_view compressed) { decompressor.feed(compressed); });
        decompressor.finish();
    } catch (const Stopped&) {
    } catch (...) {
        failure = std::current_exception();
    }
    std::lock_guard lock(queue.mutex);
    queue.failure = failure;
    queue.ended = true;
    queue.changed.notify_all();
}

// The next piece; nothing once the decompression has ended and every piece is taken.
std::optional<std::string> take(PieceQueue& queue) {
    std::unique_lock lock(queue.mutex);
    queue.changed.wait(lock, [&] { return !queue.pieces.empty() || queue.ended; });
    if (queue.pieces.empty()) return std::nullopt;
    std::string next = std::move(queue.pieces.front());
    queue.pieces.pop_front();
    queue.changed.notify_all();
    return next;
}

void stop(PieceQueue& queue) {
    std::lock_guard lock(queue.mutex);
    queue.stopped = true;
    queue.changed.notify_all();
}

}  // namespace

void readDecompressedFile(const std::string& path, const std::function<void(std::string_view piece)>& piece) {
    PieceQueue queue;
    std::jthread decompressing([&] { decompress(path, queue); });
    try {
        while (auto next = take(queue)) piece(*next);
    } catch (...) {
        stop(queue);
        throw;  // the thread is joined on the way out
    }
    decompressing.join();
    if (queue.failure) std::rethrow_exception(queue.failure);
}

}  // namespace qg
