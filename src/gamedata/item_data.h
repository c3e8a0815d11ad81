#pragma once
// The item list of the cache file "items": every item of KoLmafia's
// itemdescs.txt with its id and name and, where fullness.txt or spleenhit.txt
// know it, its fullness and spleen numbers.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/big_int.h"
#include "gamedata/data_sources.h"
#include "session/item_list.h"

namespace qg {

// (id, name) of an itemdescs.txt row of at least four fields whose field 1 is
// a whole number; the name is field 4.
std::optional<std::pair<BigInt, std::string>> parseItemRow(const Row& row);

// (lower-cased name, number) of a fullness.txt or spleenhit.txt row whose
// field 2 is a whole number.
std::optional<std::pair<std::string, BigInt>> parseOrganRow(const Row& row);

// The character-by-character lower-case form, each byte taken as the Unicode
// character of that number.
std::string lowerCased(std::string_view text);

// One record per item, in order: "name", "id", then "fullness" and "spleen"
// from the first row of each list that names the item, letter case aside.
ItemRecords joinItemData(const std::vector<std::pair<BigInt, std::string>>& items,
                         const std::vector<std::pair<std::string, BigInt>>& fullness,
                         const std::vector<std::pair<std::string, BigInt>>& spleen);

// Downloads the three files and writes "items" when the list holds "Orcish
// Frat House blueprints"; otherwise prints eight lines showing the list and
// keeps the file.
void refreshItemData(const DataFileSettings& settings);

}  // namespace qg
