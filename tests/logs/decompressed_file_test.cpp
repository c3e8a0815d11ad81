/*
 * Writes bzip2 files into a scratch folder and reads them back through readDecompressedFile, which
 * hands the text to a callback piece by piece. The texts are about three million bytes long, so
 * the tests see many pieces and not one lucky buffer. Failures are checked from both sides: from
 * the file, when it is cut or missing, and from the callback, when it throws.
 */
#include "logs/decompressed_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "base/failure.h"
#include "logs/bzip2_stream.h"
#include "platform/scratch_folder.h"

namespace qg {
namespace {

using test::ScratchFolder;

// A text of many pieces, so that the decompression must wait for the reader.
std::string longText() {
    std::string text;
    for (long i = 0; text.size() < 3'000'000; ++i) text += "line " + std::to_string(i * 7919 % 100003) + "\n";
    return text;
}

// The compressed text, less its last `cut` bytes.
std::string writeCompressed(const ScratchFolder& scratch, std::string_view text, std::size_t cut = 0) {
    std::string compressed;
    Bzip2Compressor compressor([&](std::string_view piece) { compressed.append(piece); });
    compressor.feed(text);
    compressor.finish();
    const std::string path = scratch / "log.bz2";
    // The unnamed stream closes at the end of this statement, so the file is complete before its
    // path is returned. The cut must not exceed the compressed size, since the subtraction is
    // unsigned.
    std::ofstream(path, std::ios::binary) << compressed.substr(0, compressed.size() - cut);
    return path;
}

TEST(DecompressedFile, HandsOnTheWholeTextInOrder) {
    ScratchFolder scratch;
    const std::string text = longText();
    std::string read;
    readDecompressedFile(writeCompressed(scratch, text), [&](std::string_view piece) { read.append(piece); });
    EXPECT_EQ(read, text);
}

TEST(DecompressedFile, ACutFileFailsAfterWhatCameBefore) {
    ScratchFolder scratch;
    const std::string text = longText();
    std::string read;
    EXPECT_THROW(readDecompressedFile(writeCompressed(scratch, text, 50),
                                      [&](std::string_view piece) { read.append(piece); }),
                 Failure);
    EXPECT_FALSE(read.empty());
    // The pieces handed over before the failure must be a true beginning of the text, with nothing
    // damaged or out of order.
    EXPECT_TRUE(text.starts_with(read));
}

TEST(DecompressedFile, TheReadersFailureStopsTheDecompression) {
    ScratchFolder scratch;
    int pieces = 0;
    EXPECT_THROW(readDecompressedFile(writeCompressed(scratch, longText()),
                                      [&](std::string_view) {
                                          if (++pieces == 2) throw Failure("user error (enough)");
                                      }),
                 Failure);
    // No further piece may arrive once the callback has thrown, although most of the text is still
    // to come.
    EXPECT_EQ(pieces, 2);
}

TEST(DecompressedFile, AMissingFileFails) {
    ScratchFolder scratch;
    EXPECT_THROW(readDecompressedFile(scratch / "none.bz2", [](std::string_view) {}), Failure);
}

}  // namespace
}  // namespace qg
