/*
 * Checks the named sets that hold a request's state: reading, writing and removing entries,
 * resetting the fight entries, and copying a single set. The state sits in a shared holder that
 * may be empty. Operations on an empty holder or an unknown set name must throw and leave
 * everything as it was, so the tests compare the whole state with a freshly built one.
 */
#include "session/state_sets.h"

#include <gtest/gtest.h>

#include <functional>

#include "base/failure.h"

namespace qg {
namespace {

StateRef loadedState() {
    StateSets sets;
    sets.session = {{"character", "Bob"}};
    // Two near misses stand beside the real fight entry: one without the dot and one with a
    // capital.
    sets.day = {{"fight.round", "3"}, {"fightcount", "2"}, {"Fight.x", "1"}};
    return std::make_shared<StateHolder>(sets);
}

TEST(StateSets, SetGetAndUnsetAnEntryOfEachSet) {
    StateRef ref = loadedState();
    for (const char* set : {"request", "session", "character", "ascension", "day"}) {
        SCOPED_TRACE(set);
        setStateValue(ref, set, "k", "1");
        // A second write to the same name replaces the value.
        setStateValue(ref, set, "k", "2");
        EXPECT_EQ(getStateValue(ref, set, "k"), "2");
        unsetStateValue(ref, set, "k");
        EXPECT_EQ(getStateValue(ref, set, "k"), std::nullopt);
        unsetStateValue(ref, set, "k");  // absent already: no change, no failure
    }
    // The first star reaches the holder, the second the sets inside it. Equality here shows that
    // the entries were removed, not left behind with empty values.
    EXPECT_EQ(**ref, **loadedState());
}

TEST(StateSets, EntriesLandInTheirOwnSetOnly) {
    StateRef ref = loadedState();
    setStateValue(ref, "ascension", "x", "1");
    // A full copy with one expected change, so a stray write to another set would fail the
    // comparison.
    StateSets expected = **loadedState();
    expected.ascension["x"] = "1";
    EXPECT_EQ(**ref, expected);
    EXPECT_EQ(getStateValue(ref, "session", "Character"), std::nullopt);  // names compared exactly
}

TEST(StateSets, UnknownSetOrUnloadedHolderFailsAndChangesNothing) {
    using Op = std::function<void(const StateRef&, const char* set)>;
    const std::vector<Op> operations = {
        [](const StateRef& r, const char* set) { getStateValue(r, set, "character"); },
        [](const StateRef& r, const char* set) { setStateValue(r, set, "character", "x"); },
        [](const StateRef& r, const char* set) { unsetStateValue(r, set, "character"); },
    };
    for (const Op& op : operations) {
        // "Session" differs from a valid name only in case and "days" by one letter, so set names
        // must match exactly.
        for (const char* set : {"Session", "fight", "", "days"}) {
            SCOPED_TRACE(set);
            StateRef ref = loadedState();
            EXPECT_THROW(op(ref, set), Failure);
            EXPECT_EQ(**ref, **loadedState());
        }
        StateRef unloaded = std::make_shared<StateHolder>();
        EXPECT_THROW(op(unloaded, "session"), Failure);
        // A failed write must not fill the holder as a side effect, or later code would take the
        // state as loaded.
        EXPECT_FALSE(unloaded->has_value());
    }
    StateRef unloaded = std::make_shared<StateHolder>();
    EXPECT_THROW(resetFightState(unloaded), Failure);
    EXPECT_FALSE(unloaded->has_value());
}

TEST(StateSets, ResetFightStateRemovesOnlyDayEntriesStartingWithFightDot) {
    StateRef ref = loadedState();
    // Same prefix in another set; the reset must leave it alone.
    setStateValue(ref, "session", "fight.kept", "1");
    resetFightState(ref);
    EXPECT_EQ((*ref)->day, (StateMap{{"fightcount", "2"}, {"Fight.x", "1"}}));
    EXPECT_EQ(getStateValue(ref, "session", "fight.kept"), "1");
}

}  // namespace
}  // namespace qg

namespace qg {
namespace {

// A copy is a snapshot: it shares the map until one side changes, and keeps its
// entries and its printed text whatever the other does.
TEST(StateSet, ASnapshotKeepsItsEntriesAndItsPrintedTextWhileTheSetChanges) {
    StateSet never{{"n", "1"}};
    // Copied before any text was made, so the entries must stay apart without help from a printed
    // text.
    const StateSet neverSnapshot = never;  // neither was printed
    never["n"] = "2";
    never.erase("n");
    EXPECT_EQ(neverSnapshot, (StateMap{{"n", "1"}}));
    StateSet set{{"a", "1"}};
    EXPECT_EQ(set.printedText(), "fromList [(\"a\",\"1\")]");
    StateSet snapshot = set;
    // Copying alone does not duplicate the map; the write below separates the two.
    EXPECT_TRUE(snapshot.shares(set));
    set["a"] = "2";
    // Erasing an absent name is harmless and leaves the set's other entry in place.
    set.erase("missing");
    EXPECT_FALSE(snapshot.shares(set));
    EXPECT_EQ(snapshot, (StateMap{{"a", "1"}}));
    EXPECT_EQ(snapshot.printedText(), "fromList [(\"a\",\"1\")]");
    EXPECT_EQ(set.printedText(), "fromList [(\"a\",\"2\")]");
    StateSet alone{{"b", "1"}};
    // Printed here so that a text kept from this call would show up as stale after the change.
    alone.printedText();
    alone["b"] = "2";  // printed, then changed: the text follows the entries
    EXPECT_EQ(alone.printedText(), "fromList [(\"b\",\"2\")]");
}

}  // namespace
}  // namespace qg
