#pragma once
// The files of the data cache folder. A file is replaced in one step, so that a
// script reading it meanwhile finds the old text or the new one, never a mix.
#include <string>
#include <string_view>

#include "base/literal.h"
#include "gamedata/data_sources.h"

namespace qg {

// The path of a file in the cache folder.
std::string cacheFilePath(const std::string& folder, std::string_view name);

// Writes exactly the text (no line break is added) to a new temporary file in
// the folder and renames it onto the file of that name. Failures pass to the
// caller, the old file then unchanged and no temporary file left behind.
void replaceCacheFile(const std::string& folder, std::string_view name, std::string_view text);

// The printed literal form of the value as the cache file of that name. The
// whole text is produced before the file is touched.
template <class T>
void writeCacheValue(const DataFileSettings& settings, std::string_view name, const T& value) {
    replaceCacheFile(settings.folder, name, printed(value));
}

}  // namespace qg
