/*
 * Turns a folder kind and a bare file name into a full path and creates the folder on the way. The
 * name is checked before the folder is resolved, so a refused name creates nothing on disk.
 */
#include "storage/data_folders.h"

#include <fmt/format.h>

#include <algorithm>

#include "base/environment.h"
#include "base/failure.h"
#include "platform/platform.h"

namespace qg {
namespace {

std::string_view subfolderOf(FolderKind kind) {
    switch (kind) {
        case FolderKind::detailedLog:
            return "logs/detailed/";
        case FolderKind::sqlite3Log:
            return "logs/raw/";
        case FolderKind::state:
            return "state/";
    }
    throw Failure(fmt::format("unknown folder kind {}", static_cast<int>(kind)));
}

std::string baseFolder() {
    const auto setting = getEnvironmentSetting("QUILLGATE_DIRECTORY");
    std::string base = setting ? *setting : platform::defaultDataFolder();
    // The subfolder is appended directly, so the base must end in a separator: with "/" as
    // separator, "/srv/data" becomes "/srv/data/" and then "/srv/data/state/".
    if (!base.ends_with('\\') && !base.ends_with('/')) base += platform::folderSeparator();
    return base;
}

bool isUnsafeCharacter(char c) {
    // Where char is signed, the bytes of non-ASCII letters are negative and would count as below
    // 32. Byte 0xC3 is -61 as such a char but 195 here, so it is allowed.
    const auto code = static_cast<unsigned char>(c);
    return c == '/' || c == '\\' || c == ':' || code < 32 || code == 127;
}

// The name with its control characters written as \xNN, for the failure text.
std::string printableName(const std::string& name) {
    std::string printed;
    for (char c : name) {
        const auto code = static_cast<unsigned char>(c);
        if (code < 32 || code == 127)
            printed += fmt::format("\\x{:02x}", code);
        else
            printed += c;
    }
    return printed;
}

void checkPlainFileName(const std::string& name) {
    // Dots are refused only when they are the whole name: "a..b" passes, ".." does not.
    const bool unsafe =
        name.empty() || name == "." || name == ".." || std::ranges::any_of(name, isUnsafeCharacter);
    if (unsafe) throw Failure("not a plain file name: \"" + printableName(name) + "\"");
}

}  // namespace

std::string getDirectoryFor(FolderKind kind) {
    // Resolved first, so an unknown kind fails before any folder is created.
    const std::string_view subfolder = subfolderOf(kind);
    std::string path = baseFolder();
    path += subfolder;
    platform::createFolders(path);
    return path;
}

std::string getFilePathFor(FolderKind kind, const std::string& name) {
    checkPlainFileName(name);
    return getDirectoryFor(kind) + name;
}

}  // namespace qg
