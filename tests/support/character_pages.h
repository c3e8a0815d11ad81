#pragma once
// The character pane and sheet as the game writes them, for tests that read
// the character's facts from them.
#include <optional>
#include <string>
#include <string_view>

namespace qg::test {

// The pane of a character with these counts and form password.
inline std::string charpanePage(std::string_view name, std::string_view turnsplayed,
                                std::string_view turnsthisrun, std::string_view rollover,
                                std::string_view pwdhash = "0123456789abcdef") {
    std::string page = "<html><head><script>\n";
    page += "var turnsplayed = " + std::string(turnsplayed) + ";\n";
    page += "var turnsthisrun = " + std::string(turnsthisrun) + ";\n";
    page += "var rollover = " + std::string(rollover) + ";\n";
    page += "var pwdhash = \"" + std::string(pwdhash) + "\";\n";
    page += "</script></head><body><center><a class=nounder target=mainpane href=\"charsheet.php\"><b>" +
            std::string(name) + "</b></a><br>Level 3</center></body></html>";
    return page;
}

// The newer sheet, with its total and this run's days; no ascension row for the first run.
inline std::string charsheetPage(std::optional<std::string> ascensions, std::string_view dayTotal,
                                 std::string_view dayThisRun) {
    std::string page = "<html><body><table>";
    if (ascensions)
        page += "<tr><td align=right><a href=\"ascensionhistory.php\">Ascensions:</a></td><td><b>" +
                *ascensions + "</b></td></tr>";
    page += "<tr><td align=right>Days Played (total):</td><td><b>" + std::string(dayTotal) + "</b></td></tr>";
    page += "<tr><td align=right>Days Played (this run):</td><td><b>" + std::string(dayThisRun) +
            "</b></td></tr>";
    page += "<tr><td align=right>Sign:</td><td><b>The Wombat</b></td></tr>";
    page += "</table></body></html>";
    return page;
}

}  // namespace qg::test
