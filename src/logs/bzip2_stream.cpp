#include "logs/bzip2_stream.h"

#include <string>
#include <utility>

#include "base/failure.h"

namespace qg {
namespace {

constexpr std::size_t outputSize = 65536;

[[noreturn]] void failWith(std::string_view what, int code) {
    throw Failure("bzip2: " + std::string(what) + " (" + std::to_string(code) + ")");
}

char* bytesOf(std::string_view input) { return const_cast<char*>(input.data()); }

}  // namespace

Bzip2Compressor::Bzip2Compressor(BytesFn piece) : piece_(std::move(piece)), out_(pieceSize) {
    if (int code = BZ2_bzCompressInit(&stream_, 9, 0, 0); code != BZ_OK)
        failWith("cannot start compressing", code);
}

Bzip2Compressor::~Bzip2Compressor() { BZ2_bzCompressEnd(&stream_); }

void Bzip2Compressor::feed(std::string_view input) {
    stream_.next_in = bytesOf(input);
    stream_.avail_in = static_cast<unsigned>(input.size());
    run(BZ_RUN, BZ_RUN_OK);
}

void Bzip2Compressor::finish() {
    stream_.next_in = nullptr;
    stream_.avail_in = 0;
    run(BZ_FINISH, BZ_STREAM_END);
}

// Runs the action until the library answers `until` (for BZ_RUN: with all the
// input taken); the output buffer goes out as a piece whenever it is full, and
// at the stream's end.
void Bzip2Compressor::run(int action, int until) {
    for (;;) {
        stream_.next_out = out_.data() + filled_;
        stream_.avail_out = static_cast<unsigned>(out_.size() - filled_);
        int code = BZ2_bzCompress(&stream_, action);
        if (code != BZ_RUN_OK && code != BZ_FINISH_OK && code != BZ_STREAM_END)
            failWith("cannot compress", code);
        filled_ = out_.size() - stream_.avail_out;
        bool done = code == until && (action != BZ_RUN || stream_.avail_in == 0);
        if (filled_ == out_.size() || (code == BZ_STREAM_END && filled_ > 0)) {
            piece_({out_.data(), filled_});
            filled_ = 0;
        }
        if (done) return;
    }
}

Bzip2Decompressor::Bzip2Decompressor(BytesFn output) : output_(std::move(output)), out_(outputSize) {
    if (int code = BZ2_bzDecompressInit(&stream_, 0, 0); code != BZ_OK)
        failWith("cannot start decompressing", code);
}

Bzip2Decompressor::~Bzip2Decompressor() { BZ2_bzDecompressEnd(&stream_); }

void Bzip2Decompressor::feed(std::string_view compressed) {
    stream_.next_in = bytesOf(compressed);
    stream_.avail_in = static_cast<unsigned>(compressed.size());
    // A full output buffer may leave more output inside the library.
    while (stream_.avail_in > 0 || outputFull_) {
        if (ended_) {
            if (stream_.avail_in > 0) throw Failure("bzip2: data after the end of the compressed stream");
            return;
        }
        stream_.next_out = out_.data();
        stream_.avail_out = static_cast<unsigned>(out_.size());
        int code = BZ2_bzDecompress(&stream_);
        if (code != BZ_OK && code != BZ_STREAM_END) failWith("the compressed data is damaged", code);
        ended_ = code == BZ_STREAM_END;
        outputFull_ = stream_.avail_out == 0;
        std::size_t produced = out_.size() - stream_.avail_out;
        if (produced > 0) output_({out_.data(), produced});
    }
}

void Bzip2Decompressor::finish() {
    feed({});
    if (!ended_) throw Failure("bzip2: the compressed stream ends early");
}

}  // namespace qg
