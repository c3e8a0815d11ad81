/*
 * Reduces the records of a detailed log to lines that say which turns were spent where. A table of
 * places is first gathered from the last adventure named in each record. Neighbouring records with
 * the same turn count then form a turn, one page is picked to stand for it, and that page's URL
 * and parameters are looked up in the table. Neighbouring turns with an equal result share one
 * line. The input is taken in the order given, so records of one turn must stand together.
 */
#include "logs/turn_summary.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <set>
#include <string_view>

#include "base/console.h"
#include "base/failure.h"
#include "base/literal.h"

namespace qg {
namespace {

// Pages that never stand for a turn. The comparison is on the whole path, so a query does not
// matter.
constexpr std::array<std::string_view, 8> bookkeepingPages = {
    "/charpane.php",  "/api.php",    "/fight.php",     "/choice.php",
    "/actionbar.php", "/skills.php", "/inv_equip.php", "/store.php",
};

bool isBookkeepingPage(const Uri& url) {
    return std::find(bookkeepingPages.begin(), bookkeepingPages.end(), url.path) != bookkeepingPages.end();
}

Uri pathOnly(std::string path) {
    Uri uri;
    uri.path = std::move(path);
    return uri;
}

Uri resolvedLink(const std::string& link) {
    // Resolving against "/" gives a relative link such as "adventure.php?adv=1" the path
    // "/adventure.php", which can be compared with the paths of requested URLs.
    static const Uri root = pathOnly("/");
    auto reference = Uri::parseReference(link);
    if (!reference) throw Failure("the last adventure's link " + printed(link) + " is not a URI reference");
    return resolveReference(root, *reference);
}

// With repeated names the first one wins. The pointer leads into params and holds only as long as
// that list is unchanged.
const std::string* firstValueOf(const FormParams& params, std::string_view name) {
    auto found =
        std::find_if(params.begin(), params.end(), [&](const FormParam& p) { return p.first == name; });
    return found == params.end() ? nullptr : &found->second;
}

// The whole number that the text begins with, after white space, in decimal
// whatever zeros lead it.
std::optional<BigInt> leadingWholeNumber(std::string_view text) {
    auto isSpace = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    // For " -5x", start is 1, digits 2 and end 3, so "-5" is read. A lone "-" leaves end equal to
    // digits and gives nothing.
    std::size_t start = std::find_if_not(text.begin(), text.end(), isSpace) - text.begin();
    std::size_t digits = start < text.size() && text[start] == '-' ? start + 1 : start;
    std::size_t end =
        std::find_if_not(text.begin() + static_cast<std::ptrdiff_t>(digits), text.end(), isDigit) -
        text.begin();
    if (end == digits) return std::nullopt;
    return readAsMaybe<BigInt>(text.substr(start, end - start));
}

// The count is of turns already used, so a record with 0 shows as turn 1.
std::string turnNumber(const LogRecord& record) { return BigInt(record.turnsThisRun + 1).str(); }

std::string summaryLine(const LogRecord& first, const LogRecord& last, const PlaceResult& place) {
    // Comparing addresses suffices, because a group of one turn passes the same record twice.
    // Counts 4 to 6 show as "[5-7]".
    std::string turns = &first == &last ? turnNumber(first) : turnNumber(first) + "-" + turnNumber(last);
    return "[" + turns + "] " + place.text + (place.found ? "" : " -- ???");
}

}  // namespace

PlaceTable buildPlaceTable(std::span<const LogRecord> records,
                           const std::function<void(const Place&)>& added) {
    PlaceTable table;
    std::set<std::pair<std::string, std::string>> seen;
    auto add = [&](Place place) {
        // Only a repeat of both URL and name is skipped. A URL seen under two names stays in
        // twice, and a lookup then finds the earlier one.
        if (!seen.emplace(place.url.toString(), place.name).second) return;
        if (added) added(place);
        table.push_back(std::move(place));
    };
    for (const LogRecord& record : records) {
        const auto& [name, link] = record.lastAdventure;
        add({resolvedLink(link), name});
    }
    // Appended after the repeats are gone, so it stands last even when a record named it too.
    Place hiddenCity{pathOnly("/hiddencity.php"), "The Hidden City"};
    if (added) added(hiddenCity);
    table.push_back(std::move(hiddenCity));
    return table;
}

const LogRecord* pickTurnPage(std::span<const LogRecord> turn) {
    // Searches from the end, so the last suitable record is taken; a turn made up only of
    // bookkeeping pages gives null.
    auto newest = std::find_if(turn.rbegin(), turn.rend(),
                               [](const LogRecord& r) { return !isBookkeepingPage(r.requestedUrl); });
    return newest == turn.rend() ? nullptr : &*newest;
}

PlaceResult placeNameFor(const PlaceTable& table, const Uri& url,
                         const std::optional<FormParams>& parameters) {
    auto matches = [&]() -> std::function<bool(const Place&)> {
        if (url.path == "/adventure.php") {
            auto id = adventureIdOf(url, parameters.value_or(FormParams{}));
            // Adventure areas share one path, so the id has to tell them apart. The request's id
            // may come from its form, a table entry's only from its link.
            if (!id) return {};
            return [id](const Place& place) {
                return place.url.path == "/adventure.php" && adventureIdOf(place.url, {}) == id;
            };
        }
        if (url.path == "/main.php") return {};
        return [&url](const Place& place) { return place.url.path == url.path; };
    }();
    if (matches) {
        auto found = std::find_if(table.begin(), table.end(), matches);
        if (found != table.end()) return {found->name, true};
    }
    return {printed(url) + " ???    " + printed(parameters), false};
}

std::optional<BigInt> adventureIdOf(const Uri& url, const FormParams& extra) {
    FormParams params = getUriQueryParams(url).value_or(FormParams{});
    // Query parameters go first, so they win over form fields of the same name. A "snarfblat" in
    // either place still goes before any "adv", and one without a leading number gives nothing
    // instead of falling back to "adv".
    params.insert(params.end(), extra.begin(), extra.end());
    const std::string* value = firstValueOf(params, "snarfblat");
    if (!value) value = firstValueOf(params, "adv");
    if (!value) return std::nullopt;
    return leadingWholeNumber(*value);
}

std::vector<std::string> summarizeTurns(std::span<const LogRecord> records) {
    consoleLine("lastadvstuff:");
    PlaceTable table = buildPlaceTable(records, [](const Place& place) {
        consoleLine("  (" + printed(place.url) + "," + printed(place.name) + ")");
    });

    // The record standing for each turn but the last, with its place.
    std::vector<std::pair<const LogRecord*, PlaceResult>> turns;
    for (std::size_t start = 0; start < records.size();) {
        std::size_t end = start + 1;
        while (end < records.size() && records[end].turnsThisRun == records[start].turnsThisRun) ++end;
        // The group that reaches the end of the records is the last turn and is left out. Counts
        // 3, 3, 4, 5, 5 give turns for 3 and 4; a log with a single turn gives no lines.
        if (end == records.size()) break;
        // A turn without a suitable page is skipped, so its neighbours become adjacent. If they
        // share a place, the printed range runs across the skipped turn.
        if (const LogRecord* page = pickTurnPage(records.subspan(start, end - start))) {
            turns.emplace_back(page, placeNameFor(table, page->requestedUrl, page->parameters));
        }
        start = end;
    }

    std::vector<std::string> lines;
    for (std::size_t start = 0; start < turns.size();) {
        // Unknown places merge as well when their fallback texts are equal.
        std::size_t end = start + 1;
        while (end < turns.size() && turns[end].second == turns[start].second) ++end;
        lines.push_back(summaryLine(*turns[start].first, *turns[end - 1].first, turns[start].second));
        start = end;
    }
    return lines;
}

}  // namespace qg
