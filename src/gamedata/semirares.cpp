/*
 * Collects encounter names from the source line by line and rewrites the cached list only when a
 * known name is among them, so a source in an unexpected form leaves the earlier list in place.
 */
#include "gamedata/semirares.h"

#include <algorithm>

#include "base/console.h"
#include "base/failure.h"
#include "base/pattern.h"
#include "gamedata/cache_file.h"

namespace qg {

std::vector<std::string> parseSemirares(std::string_view source) {
    // Only the text between the quotes is captured: { "All The Rave", SEMIRARE } gives All The
    // Rave.
    static const Pattern semirare("\\{ *\"(.*)\", *SEMIRARE *\\}");
    std::vector<std::string> names;
    for (std::string_view line : splitLines(source)) {
        std::vector<MatchGroups> matches = semirare.matchAll(line);
        if (matches.size() > 1)
            throw Failure("semi-rare line holds several encounters: " + std::string(line));
        if (matches.size() == 1) names.push_back(std::move(matches[0][0]));
    }
    return names;
}

void refreshSemirares(const DataFileSettings& settings) {
    std::vector<std::string> names = parseSemirares(load_data_file(kolmafiaJavaFile, settings.download));
    if (std::find(names.begin(), names.end(), "All The Rave") == names.end()) {
        consoleLine("Error parsing semirares!");
        return;
    }
    writeCacheValue(settings, "semirares", names);
}

}  // namespace qg
