#pragma once
// Whole files: replaced in one step, so that a reader finds the old content or
// the new one, never a mix, and read at once.
#include <optional>
#include <string>

namespace qg {

// Writes the text and one CR LF to a new temporary file "temp-file<N>.tmp" in
// the folder (which should share a volume with the target), flushes it to disk
// and renames it onto the target. Where the rename fails, prints two console
// lines and overwrites the target in place. Failures pass to the caller; no
// temporary file is left behind.
void writeFileAtomically(const std::string& target, const std::string& folder, const std::string& text);

// The file's bytes; nothing when the file, or a folder on its path, does not
// exist. Other failures to read it are Failures that name the file and the reason.
std::optional<std::string> readFileIfPresent(const std::string& path);

}  // namespace qg
