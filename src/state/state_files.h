#pragma once
// The state files: each holds one ordered map in the printed literal form and a
// line break, in the "state" folder. Names are bare file names; the folder is
// added here. A file is always replaced whole, so a reader sees one complete map.
#include <string>
#include <string_view>

#include "base/big_int.h"
#include "session/state_sets.h"

namespace qg {

// The map the file holds. A file that does not exist yet gives the empty map
// after the console note "State file <name> does not already exist.", and is not
// created. A file that holds anything but one map is a UserError; a UTF-8
// byte-order mark before the map and white space after it, as an editor may
// leave them, are allowed. Any other failure to read passes to the caller.
StateMap readStateFile(std::string_view name);

// Replaces the file in one step: a reader sees the old map or the new one, never
// a mix. A file that already holds exactly these bytes is left as it is.
void writeStateFile(std::string_view name, const StateMap& entries);
// The same with the map's printed text, for a caller that has printed it already.
void writeStateText(std::string_view name, const std::string& text);

// The names of the state files. The parts are inserted unchanged.
std::string sessionStateFileName(std::string_view sessionId);
std::string characterStateFileName(std::string_view character);
std::string ascensionStateFileName(std::string_view character, std::string_view ascension);
std::string dayStateFileName(std::string_view character, std::string_view ascension, std::string_view day);
// One game day of one run: the turns played before the run began and the pane's rollover value.
std::string dayMapFileName(std::string_view character, const BigInt& turnsBeforeRun, const BigInt& rollover);

}  // namespace qg
