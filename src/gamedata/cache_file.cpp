/*
 * Replaces a cache file by way of a temporary one in the same folder. replaceCacheFile runs the
 * steps in a fixed order: create, write and close, sync, rename; a failure after the creation
 * removes the temporary file and is passed on.
 */
#include "gamedata/cache_file.h"

#include <atomic>
#include <cerrno>
#include <cstdio>

#include "base/failure.h"
#include "platform/platform.h"

namespace qg {
namespace {

// Creates a temporary file in the folder that no other writer uses.
platform::OwnedFile createTemporaryFile(const std::string& folder, std::string& path) {
    // The process id keeps programs apart and the atomic counter keeps threads apart. When
    // createNewFile gives no file, the next number is tried: "temp-data-4711-0.tmp", then
    // "temp-data-4711-1.tmp".
    static std::atomic<unsigned> counter{0};
    for (;;) {
        path = cacheFilePath(folder, "temp-data-" + std::to_string(platform::processId()) + "-" +
                                         std::to_string(counter++) + ".tmp");
        if (platform::OwnedFile file = platform::createNewFile(path)) return file;
    }
}

// Writes the text and closes the file, which the owner gives up.
void writeAndClose(platform::OwnedFile& file, std::string_view text, const std::string& path) {
    bool written = std::fwrite(text.data(), 1, text.size(), file.get()) == text.size();
    // fclose stands before "&&" so that it runs even after a short write. It also flushes buffered
    // text, so its result counts as part of the write.
    written = std::fclose(file.release()) == 0 && written;
    if (!written) throw Failure("cannot write " + path + ": " + platform::errorText(errno));
}

}  // namespace

std::string cacheFilePath(const std::string& folder, std::string_view name) {
    return folder + "/" + std::string(name);
}

void replaceCacheFile(const std::string& folder, std::string_view name, std::string_view text) {
    std::string temporary;
    platform::OwnedFile file = createTemporaryFile(folder, temporary);
    try {
        writeAndClose(file, text, temporary);
        // Syncing comes before the rename, so that the final name is not given to text that has
        // yet to reach the disk.
        platform::syncFile(temporary);
        platform::replaceFile(temporary, cacheFilePath(folder, name));
    } catch (const std::exception&) {
        file.reset();
        std::remove(temporary.c_str());
        throw;
    }
}

}  // namespace qg
