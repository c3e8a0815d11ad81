#pragma once
// What the game's character pane "/charpane.php" says about the character. The
// record lives in memory only; each fact fails only the reading of its own field.
#include <string>
#include <string_view>

#include "base/big_int.h"
#include "session/fact.h"
#include "session/ref_type.h"

namespace qg {

struct CharpaneInfo {
    Fact<std::string> charName;  // as the pane's link to the character sheet shows it
    Fact<BigInt> turnsplayed;
    Fact<BigInt> turnsthisrun;
    Fact<BigInt> rollover;
};

// The facts of a pane's text.
CharpaneInfo charpaneInfoFromPage(std::string_view page);

// Fetches the pane anew with getPageRaw; a failed fetch fails the call itself.
CharpaneInfo getCharpaneInfo(const RefType& ref);

}  // namespace qg
