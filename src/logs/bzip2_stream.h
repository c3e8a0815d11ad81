#pragma once
// bzip2 streams made and read piece by piece, so that memory stays the same
// whatever the size of the log. Each object owns its library stream and ends it
// in its destructor. Failures of the library are Failures.
#include <bzlib.h>

#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

namespace qg {

using BytesFn = std::function<void(std::string_view bytes)>;

// Block size 9, verbosity 0, work factor 0.
class Bzip2Compressor {
  public:
    // The compressed stream comes out in pieces of at most this many bytes.
    static constexpr std::size_t pieceSize = 16376;

    explicit Bzip2Compressor(BytesFn piece);
    ~Bzip2Compressor();
    Bzip2Compressor(const Bzip2Compressor&) = delete;
    Bzip2Compressor& operator=(const Bzip2Compressor&) = delete;

    // Every piece but the last is full.
    void feed(std::string_view input);
    // Ends the stream; the last pieces come out now.
    void finish();

  private:
    void run(int action, int until);

    BytesFn piece_;
    bz_stream stream_{};
    std::vector<char> out_;
    std::size_t filled_ = 0;
};

// Default parameters, not the small-memory mode.
class Bzip2Decompressor {
  public:
    explicit Bzip2Decompressor(BytesFn output);
    ~Bzip2Decompressor();
    Bzip2Decompressor(const Bzip2Decompressor&) = delete;
    Bzip2Decompressor& operator=(const Bzip2Decompressor&) = delete;

    // Decompresses the bytes, which continue the stream; bytes past its end fail.
    void feed(std::string_view compressed);
    // Gives out what the library still holds; fails unless the stream has ended.
    void finish();
    bool ended() const { return ended_; }

  private:
    BytesFn output_;
    bz_stream stream_{};
    std::vector<char> out_;
    bool ended_ = false;
    bool outputFull_ = false;
};

}  // namespace qg
