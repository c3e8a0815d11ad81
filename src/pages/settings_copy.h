#pragma once
// The copy of the character's settings that the program keeps on the game
// server, as the member "quillgate state" of the game's action-bar object
// ("/actionbar.php"). Storing rewrites the whole object with the program's
// member last and every other member sent back exactly as it came (numbers
// keep their digits); loading applies the first such member to the state.
#include <optional>
#include <string>

#include "base/json.h"
#include "session/ref_type.h"

namespace qg {

// Stores the copy of the request's state and gives the JSON text sent as "bar".
// A fetch that does not give the action-bar page, an answer that is no JSON
// object, and a post answered from another page all fail.
std::string storeSettingsOnServer(const RefType& ref);

// Applies the stored copy to the request's state, saves the state, and gives
// the printed list of what was restored; nothing, and no change, when the
// game holds no copy.
std::optional<std::string> loadSettingsFromServer(const RefType& ref);

// The action-bar object's JSON text with its members named "quillgate state"
// left out and the given member of that name added last; the other members'
// text is kept value for value. Fails unless the text is one JSON object.
std::string actionBarWithSettings(std::string_view actionBarText, const JsonValue& settings);

}  // namespace qg
