#pragma once
// Where a script run finds its files and how it reaches the world outside the
// game: the scripts folder, the data cache folder, the download of the latest
// version's text and the clock of the script log. The defaults are the
// program's own; tests point them elsewhere.
#include <string>

#include "base/time.h"
#include "gamedata/data_download.h"

namespace qg {

struct ScriptSettings {
    // Both relative to the working directory, without a final separator.
    std::string scriptsFolder = "scripts";
    std::string cacheFolder = "cache/data";
    Downloader download = [](const Uri& uri) { return downloadOnce(uri); };
    Clock clock = utcNow;
};

}  // namespace qg
