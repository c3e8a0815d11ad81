#include "state/state_files.h"

#include <cerrno>
#include <cstdio>
#include <memory>
#include <optional>
#include <system_error>

#include "base/console.h"
#include "base/literal.h"
#include "storage/atomic_file.h"
#include "storage/data_folders.h"

namespace qg {
namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

std::string errorText(int error) { return std::generic_category().message(error); }

// The file's bytes; nothing when the file, or a folder on its path, does not exist.
std::optional<std::string> readFileBytes(const std::string& path) {
    File file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        int error = errno;
        if (error == ENOENT) return std::nullopt;
        throw Failure("cannot open " + path + ": " + errorText(error));
    }
    std::string bytes;
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, file.get())) bytes.append(buffer, n);
    if (std::ferror(file.get())) throw Failure("cannot read " + path + ": " + errorText(errno));
    return bytes;
}

// What writeFileAtomically leaves in the file: the text and one CR LF.
bool holdsBytes(const std::string& path, const std::string& text) {
    try {
        auto bytes = readFileBytes(path);
        return bytes && bytes->size() == text.size() + 2 && bytes->starts_with(text) &&
               bytes->ends_with("\r\n");
    } catch (const std::exception&) {
        return false;  // unreadable: the write decides
    }
}

}  // namespace

StateMap readStateFile(std::string_view name) {
    std::string path = getFilePathFor(FolderKind::state, std::string(name));
    auto bytes = readFileBytes(path);
    if (!bytes) {
        consoleLine("State file " + std::string(name) + " does not already exist.");
        return {};
    }
    auto map = readAsMaybeFromFile<StateMap>(*bytes);
    if (!map) throw UserError("state file " + std::string(name) + " does not hold one map");
    return std::move(*map);
}

void writeStateFile(std::string_view name, const StateMap& entries) {
    writeStateText(name, printed(entries));
}

void writeStateText(std::string_view name, const std::string& text) {
    std::string path = getFilePathFor(FolderKind::state, std::string(name));
    if (holdsBytes(path, text)) return;
    writeFileAtomically(path, getDirectoryFor(FolderKind::state), text);
}

std::string sessionStateFileName(std::string_view sessionId) {
    return "session-" + std::string(sessionId) + ".state";
}

std::string characterStateFileName(std::string_view character) {
    return "char-" + std::string(character) + ".state";
}

std::string ascensionStateFileName(std::string_view character, std::string_view ascension) {
    return "ascension-" + std::string(character) + "-" + std::string(ascension) + ".state";
}

std::string dayStateFileName(std::string_view character, std::string_view ascension, std::string_view day) {
    return "day-" + std::string(character) + "-" + std::string(ascension) + "-" + std::string(day) + ".state";
}

std::string dayMapFileName(std::string_view character, const BigInt& turnsBeforeRun, const BigInt& rollover) {
    return "daymap-" + std::string(character) + "-" + printed(turnsBeforeRun) + "-" + printed(rollover) +
           ".state";
}

}  // namespace qg
