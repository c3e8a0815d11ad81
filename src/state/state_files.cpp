#include "state/state_files.h"

#include <optional>

#include "base/console.h"
#include "base/literal.h"
#include "storage/atomic_file.h"
#include "storage/data_folders.h"

namespace qg {
namespace {

// What writeFileAtomically leaves in the file: the text and one CR LF.
bool holdsBytes(const std::string& path, const std::string& text) {
    try {
        auto bytes = readFileIfPresent(path);
        return bytes && bytes->size() == text.size() + 2 && bytes->starts_with(text) &&
               bytes->ends_with("\r\n");
    } catch (const std::exception&) {
        return false;  // unreadable: the write decides
    }
}

}  // namespace

StateMap readStateFile(std::string_view name) {
    std::string path = getFilePathFor(FolderKind::state, std::string(name));
    auto bytes = readFileIfPresent(path);
    if (!bytes) {
        consoleLine("State file " + std::string(name) + " does not already exist.");
        return {};
    }
    auto map = readAsMaybeWithNewline<StateMap>(*bytes);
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
