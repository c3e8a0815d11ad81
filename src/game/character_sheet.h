#pragma once
// What the game's character sheet "/charsheet.php" says about the current run.
// The record lives in memory only; each fact fails only the reading of its own
// field, except that the two day counts come from one decision and fail together.
#include <optional>
#include <string>
#include <string_view>

#include "base/big_int.h"
#include "session/fact.h"
#include "session/ref_type.h"

namespace qg {

struct CharsheetInfo {
    Fact<BigInt> ascensionNumber;  // the sheet's ascension count plus 1: the current run
    Fact<BigInt> dayTotal;
    Fact<BigInt> dayThisRun;
    std::optional<std::string> moonSign;  // absent unless the sheet has exactly one such row
    std::optional<std::string> path;
};

// The facts of a sheet's text.
CharsheetInfo charsheetInfoFromPage(std::string_view page);

// Fetches the sheet anew with getPageRaw; a failed fetch fails the call itself.
CharsheetInfo getCharsheetInfo(const RefType& ref);

}  // namespace qg
