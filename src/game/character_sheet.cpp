/*
 * Reads the ascension count, the day counts, the sign and the path from the sheet's HTML by
 * matching whole table rows. getCharsheetInfo fetches the text and charsheetInfoFromPage shares it
 * out among the helpers. A count that cannot be settled becomes a failed fact, while a sign or
 * path is then simply absent.
 */
#include "game/character_sheet.h"

#include "base/failure.h"
#include "base/literal.h"
#include "base/pattern.h"
#include "game/checked_pages.h"

namespace qg {
namespace {

// No ascension row: the first run.
BigInt ascensionNumber(std::string_view page) {
    static const Pattern ascensions(">Ascensions:</a></td><td><b>([0-9,]+)</b></td></tr>");
    auto rows = ascensions.matchAll(page);
    if (rows.empty()) return 1;
    if (rows.size() > 1) throw UserError("the character sheet shows more than one ascension count");
    // The row counts finished runs: "1,204" there makes the current run 1205.
    return readNumberWithCommas(rows.front().at(0)) + 1;
}

// The cell texts as matched, commas included; they become numbers only when the record's fields
// are built.
struct DayRows {
    std::string total;
    std::string thisRun;
};

// Newer sheets show the total and this run's days, older ones a single count.
DayRows dayRows(std::string_view page) {
    static const Pattern total(
        R"(<tr><td align=right>Days Played \(total\):</td><td><b>([0-9,]+)</b></td></tr>)");
    static const Pattern thisRun(
        R"(<tr><td align=right>Days Played \(this run\):</td><td><b>([0-9,]+)</b></td></tr>)");
    static const Pattern plain("<tr><td align=right>Days Played:</td><td><b>([0-9,]+)</b></td></tr>");
    auto totals = total.matchAll(page);
    auto thisRuns = thisRun.matchAll(page);
    auto plains = plain.matchAll(page);
    // The rows must fit one of the two layouts exactly. A sheet that repeats a row or mixes both
    // layouts matches neither test and ends in the throw.
    if (totals.size() == 1 && thisRuns.size() == 1 && plains.empty())
        return {totals.front().at(0), thisRuns.front().at(0)};
    // The single count serves for both fields, so an older sheet showing 57 days gives 57 as the
    // total and 57 for this run.
    if (totals.empty() && thisRuns.empty() && plains.size() == 1)
        return {plains.front().at(0), plains.front().at(0)};
    throw UserError("the character sheet shows no single count of days played");
}

std::optional<std::string> singleRow(const Pattern& pattern, std::string_view page) {
    auto rows = pattern.matchAll(page);
    // Several rows count as none here, whereas ascensionNumber throws on them.
    if (rows.size() != 1) return std::nullopt;
    return rows.front().at(0);
}

}  // namespace

CharsheetInfo charsheetInfoFromPage(std::string_view page) {
    static const Pattern sign("<tr><td align=right>Sign:</td><td><b>([^<]+)</b></td></tr>");
    static const Pattern path("<tr><td align=right>Path:</td><td><b>([^<]+)</b></td></tr>");
    // Decided once for both day fields. If dayRows throws, days.get() raises the failure inside
    // each of the two facts below, and the rest of the record is still built.
    auto days = Fact<DayRows>::from([&] { return dayRows(page); });
    return CharsheetInfo{
        .ascensionNumber = Fact<BigInt>::from([&] { return ascensionNumber(page); }),
        .dayTotal = Fact<BigInt>::from([&] { return readNumberWithCommas(days.get().total); }),
        .dayThisRun = Fact<BigInt>::from([&] { return readNumberWithCommas(days.get().thisRun); }),
        .moonSign = singleRow(sign, page),
        .path = singleRow(path, page),
    };
}

CharsheetInfo getCharsheetInfo(const RefType& ref) {
    return charsheetInfoFromPage(getPageRaw(ref, "/charsheet.php"));
}

}  // namespace qg
