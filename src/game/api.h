#pragma once
// The client of the game's JSON API "/api.php": the status document (status and
// inventory together, loaded at most once per page fetch through the record's
// getApiStatus) and the document of one item. Nothing is kept between calls.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "base/json.h"
#include "session/fact.h"
#include "session/ref_type.h"

namespace qg {

// "/api.php?what=status,inventory&for=quillgate+<version>+by+Ostrel&format=json"
std::string apiStatusAddress();

// The status text, through getPageRawDirect; an answer that is not a JSON object
// is shown on the console and raised as an ApiPageException.
std::string loadApiStatus(const RefType& ref);

// The item's document, any JSON value; otherwise as loadApiStatus.
JsonDocument loadApiItemInfo(std::int64_t itemId, const RefType& ref);

// Members of the record's status text: "status" (any JSON value) and
// "inventory" (a JSON object). A missing member or one of the wrong kind fails.
JsonDocument getApiStatusInfo(const RefType& ref);
JsonDocument getApiInventory(const RefType& ref);

struct InventoryCount {
    std::int64_t itemId;
    std::int64_t count;
    bool operator==(const InventoryCount&) const = default;
};
// The inventory's (item id, count) pairs in document order.
std::vector<InventoryCount> getApiInventoryCounts(const RefType& ref);

// The character's facts from the status; each fails only when it is read.
struct CharacterInfo {
    Fact<std::string> name;
    Fact<std::int64_t> ascension;  // "ascensions" + 1: the run the character is in
    Fact<std::int64_t> rollover;
};
CharacterInfo getApiCharacterInfo(const RefType& ref);

}  // namespace qg
