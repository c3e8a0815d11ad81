/*
 * Replaces a file by completing a temporary one and renaming it onto the target, and reads a file
 * whole. The steps are write, flush, close, sync and rename, so the target's name moves only to
 * finished content. If the rename throws, the target is overwritten directly, which is not atomic.
 */
#include "storage/atomic_file.h"

#include <cerrno>
#include <cstdio>

#include "base/console.h"
#include "base/failure.h"
#include "platform/platform.h"

namespace qg {
namespace {

constexpr std::string_view lineBreak = "\r\n";

// A temporary file of ours that is removed unless it was renamed away.
struct TemporaryFile {
    // Empty until a file has been created, so a failure before that removes nothing.
    std::string path;
    bool renamed = false;
    ~TemporaryFile() {
        if (!renamed && !path.empty()) std::remove(path.c_str());
    }
};

// Callers pass errno as an argument, so it is read before the string building here can change it.
[[noreturn]] void failToWrite(const std::string& path, int error) {
    throw Failure("cannot write " + path + ": " + platform::errorText(error));
}

void writeAll(std::FILE* file, const std::string& path, const std::string& text) {
    if (std::fwrite(text.data(), 1, text.size(), file) != text.size() ||
        std::fwrite(lineBreak.data(), 1, lineBreak.size(), file) != lineBreak.size() ||
        std::fflush(file) != 0)
        failToWrite(path, errno);
}

// The handle gives up ownership first, so the file is not closed a second time, and the result of
// fclose can be checked for a late write error.
void closeFile(platform::OwnedFile file, const std::string& path) {
    if (std::fclose(file.release()) != 0) failToWrite(path, errno);
}

std::string joinPath(const std::string& folder, const std::string& name) {
    if (folder.empty() || folder.ends_with('/') || folder.ends_with('\\')) return folder + name;
    return folder + platform::folderSeparator() + name;
}

// Creates "temp-file<N>.tmp" exclusively, N counting up from the process id.
platform::OwnedFile createTemporaryFile(const std::string& folder, TemporaryFile& temporary) {
    // A null file moves on to the next number: if 500 is taken, 501 is tried. The loop ends only
    // with a created file or an exception.
    for (long long n = platform::processId();; ++n) {
        std::string path = joinPath(folder, "temp-file" + std::to_string(n) + ".tmp");
        if (auto file = platform::createNewFile(path)) {
            temporary.path = std::move(path);
            return file;
        }
    }
}

void writeInPlace(const std::string& target, const std::string& text) {
    platform::OwnedFile file(std::fopen(target.c_str(), "wb"));
    if (!file) failToWrite(target, errno);
    writeAll(file.get(), target, text);
    closeFile(std::move(file), target);
    platform::syncFile(target);
}

}  // namespace

void writeFileAtomically(const std::string& target, const std::string& folder, const std::string& text) {
    // Declared before the file handle and so destroyed after it: on a failure the file is closed
    // first and then removed.
    TemporaryFile temporary;
    auto file = createTemporaryFile(folder, temporary);
    writeAll(file.get(), temporary.path, text);
    closeFile(std::move(file), temporary.path);
    // Synced before the rename, so that after a power loss the target's name does not stand for
    // content that never reached the disk.
    platform::syncFile(temporary.path);
    try {
        platform::replaceFile(temporary.path, target);
        temporary.renamed = true;
    } catch (const std::exception& e) {
        consoleLine("windows file write error: " + failureText(e));
        consoleLine("  perfoming an unsafe non-atomic write instead");
        writeInPlace(target, text);
    }
}

std::optional<std::string> readFileIfPresent(const std::string& path) {
    platform::OwnedFile file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        int error = errno;
        if (error == ENOENT) return std::nullopt;
        throw Failure("cannot open " + path + ": " + platform::errorText(error));
    }
    std::string bytes;
    char buffer[8192];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, file.get())) bytes.append(buffer, n);
    // A read of zero bytes ends the loop both at the end of the file and on an error; only ferror
    // tells them apart.
    if (std::ferror(file.get())) throw Failure("cannot read " + path + ": " + platform::errorText(errno));
    return bytes;
}

}  // namespace qg
