#pragma once
// The turn summary of one detailed log: one line for each run of consecutive
// game turns spent at the same place, with the run's turn numbers and the
// place's name. Place names come from the game itself: every record carries the
// last adventure that the game reported before the page load, and these (link,
// name) pairs make a table of known places. A turn at no known place shows its
// requested URL and parameters and three question marks.
#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "base/big_int.h"
#include "base/form.h"
#include "base/uri.h"

namespace qg {

// One usable page load of a detailed log.
struct LogRecord {
    BigInt turnsThisRun;                                // the game's turn count before the page load
    Uri requestedUrl;                                   // what the browser asked for
    std::optional<FormParams> parameters;               // absent when the request carried none
    std::pair<std::string, std::string> lastAdventure;  // the game's last adventure: (name, link)
};

struct Place {
    Uri url;
    std::string name;
};
using PlaceTable = std::vector<Place>;

// The place of a turn: a name the table gave, or the unnamed-place text
// "<url> ???    <parameters>". A name never equals an unnamed-place text.
struct PlaceResult {
    std::string text;
    bool found = false;
    bool operator==(const PlaceResult&) const = default;
};

// Each record's last adventure, its link resolved against "/", without repeats,
// then ("/hiddencity.php", "The Hidden City") even when a record named it too.
// Each entry goes to `added` as soon as it is known. A link that is not a URI
// reference fails (Failure).
PlaceTable buildPlaceTable(std::span<const LogRecord> records,
                           const std::function<void(const Place&)>& added = {});

// The record that stands for a turn: its newest one that is no bookkeeping page
// (pane, API, fight, choice, action bar, skills, equipment, store); none when all are.
const LogRecord* pickTurnPage(std::span<const LogRecord> turn);

PlaceResult placeNameFor(const PlaceTable& table, const Uri& url,
                         const std::optional<FormParams>& parameters);

// The adventure id of an address and extra parameters: the leading whole number
// of the first "snarfblat", else of the first "adv"; none when that does not begin with one.
std::optional<BigInt> adventureIdOf(const Uri& url, const FormParams& extra);

// The summary lines, in order, the log's last turn left out. Writes the place
// table on the console ("lastadvstuff:", then one line per place).
std::vector<std::string> summarizeTurns(std::span<const LogRecord> records);

}  // namespace qg
