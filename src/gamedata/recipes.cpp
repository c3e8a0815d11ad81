/*
 * Keeps the concoction rows that describe a cocktail or a still recipe and stores each as its
 * result with a small record, in which the ingredients are printed into one text.
 */
#include "gamedata/recipes.h"

#include "base/literal.h"
#include "gamedata/cache_file.h"

namespace qg {
namespace {

TextRecord cocktail(const Row& ingredients) {
    // Positions count from 1, so the fields gin and lime become (1, gin) and (2, lime) before
    // printing.
    std::vector<std::pair<std::size_t, std::string>> numbered;
    for (std::size_t i = 0; i < ingredients.size(); ++i) numbered.emplace_back(i + 1, ingredients[i]);
    return {{"type", "cocktailcrafting"}, {"ingredients", printed(numbered)}};
}

TextRecord still(std::string_view ingredient) {
    return {{"type", "still"}, {"ingredient", printed(ingredient)}};
}

}  // namespace

std::optional<Recipe> parseConcoctionRow(const Row& row) {
    if (row.size() < 2) return std::nullopt;
    std::string result(row[0]);
    std::string_view method = row[1];
    // The size test above keeps begin() + 2 within the row. A row of exactly two fields leaves no
    // ingredients, which a cocktail accepts and a still does not.
    Row rest(row.begin() + 2, row.end());
    bool oneIngredient = rest.size() == 1;
    if (method == "ACOCK" || method == "MIX" || method == "SCOCK") return Recipe{result, cocktail(rest)};
    if ((method == "BSTILL" || method == "MSTILL") && oneIngredient) return Recipe{result, still(rest[0])};
    return std::nullopt;
}

void refreshRecipes(const DataFileSettings& settings) {
    writeCacheValue(settings, "recipes",
                    loadKolmafiaDataFile("concoctions.txt", parseConcoctionRow, settings));
}

}  // namespace qg
