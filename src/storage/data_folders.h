#pragma once
// The data folders below the base folder (QUILLGATE_DIRECTORY, else the
// player's application-data folder for the program). Every call reads the
// environment afresh and creates the folder, with its parents, when missing.
#include <string>

namespace qg {

enum class FolderKind { detailedLog, sqlite3Log, state };

// The folder's path, ending in "/"; the folder exists afterwards.
std::string getDirectoryFor(FolderKind kind);

// The folder's path followed directly by the name. The name comes from logins,
// pages and scripts, so one that could name something outside the folder (a
// slash, backslash, colon or control character; empty, "." or "..") is a Failure.
std::string getFilePathFor(FolderKind kind, const std::string& name);

}  // namespace qg
