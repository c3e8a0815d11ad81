#pragma once
// The cocktail and still recipes of KoLmafia's concoctions.txt as the cache
// file "recipes": (result, recipe) pairs in file order.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "gamedata/data_sources.h"
#include "gamedata/text_record.h"

namespace qg {

// A recipe is either [("type","cocktailcrafting"), ("ingredients", printed
// [(1,first),(2,second),...])] or [("type","still"), ("ingredient", printed
// text)]: the values are themselves printed values inside texts.
using Recipe = std::pair<std::string, TextRecord>;

// The recipe of a row (result, method, ingredients...): ACOCK, MIX and SCOCK
// make cocktails of all further fields, BSTILL and MSTILL stills of exactly one;
// any other row gives nothing.
std::optional<Recipe> parseConcoctionRow(const Row& row);

// Downloads concoctions.txt and writes "recipes", whatever the list's length.
void refreshRecipes(const DataFileSettings& settings);

}  // namespace qg
