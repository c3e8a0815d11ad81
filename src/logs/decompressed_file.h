#pragma once
// A bzip2 file read as its decompressed text, piece by piece in order, while a
// thread of its own decompresses a few pieces ahead: reading a log then costs
// about as long as decompressing it, not that and the reading added up. The
// thread is joined before the call returns, whatever way it ends.
#include <functional>
#include <string>
#include <string_view>

namespace qg {

// Hands each decompressed piece to `piece` in the caller's thread. A file that
// cannot be read or is damaged fails as readFilePieces and Bzip2Decompressor
// do, after the pieces before the damage have been handed on; a failure of
// `piece` stops the decompression and passes on.
void readDecompressedFile(const std::string& path, const std::function<void(std::string_view piece)>& piece);

}  // namespace qg
