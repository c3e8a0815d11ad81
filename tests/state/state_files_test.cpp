/*
 * Pins down the text form of a state file and how one is read, written and named. Most tests write
 * bytes or a map into a scratch folder and compare what comes back, down to the line end. Reading
 * is lenient about blanks and line ends after the map but refuses damaged or doubled maps, while
 * writing has one exact form and leaves a file alone that already has it.
 */
#include "state/state_files.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>

#include "base/failure.h"
#include "state_fixture.h"

namespace qg {
namespace {

using test::ScratchFolder;

// A missing file is an ordinary case, as for a new session: the reader notes it on the console and
// gives an empty map instead of throwing.
TEST(StateFiles, MissingFileGivesEmptyMapAfterItsNoteAndIsNotCreated) {
    ScratchFolder scratch;
    testing::internal::CaptureStdout();
    EXPECT_TRUE(readStateFile("char-Bob.state").empty());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "State file char-Bob.state does not already exist.\n");
    EXPECT_FALSE(scratch.hasStateFile("char-Bob.state"));
}

TEST(StateFiles, ReadsOneMapAsAnEditorMayLeaveIt) {
    // The raw string holds a backslash before the inner quote, as the file does. Once read, the
    // value is the three characters x"y.
    const std::string map = R"(fromList [("a","1"),("b","x\"y")])";
    const StateMap entries{{"a", "1"}, {"b", "x\"y"}};
    // An empty "reads" means that the bytes must be refused with UserError. That differs from
    // StateMap{}, which is the valid empty map.
    struct Case {
        std::string bytes;
        std::optional<StateMap> reads;
    } cases[] = {
        {map + "\r\n", entries},
        {map + "\n", entries},
        {map, entries},
        {"fromList []\r\n", StateMap{}},
        // An editor's empty last line, trailing blanks, a byte-order mark.
        {map + "\r\n\r\n", entries},
        {map + "\n\n", entries},
        {map + " \t\r\n", entries},
        {"\xef\xbb\xbf" + map + "\r\n", entries},
        {"\r\n", std::nullopt},
        {"", std::nullopt},
        {"\xef\xbb\xbf\r\n", std::nullopt},
        {map + "\r\n" + map + "\r\n", std::nullopt},
        {map + "\r\nx", std::nullopt},
        {map.substr(0, map.size() - 1) + "\r\n", std::nullopt},
    };
    // Each case gets a folder of its own, so no case can see the file of the one before it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        ScratchFolder scratch;
        scratch.writeStateBytes("day-Bob-1-1.state", c.bytes);
        if (c.reads)
            EXPECT_EQ(readStateFile("day-Bob-1-1.state"), *c.reads);
        else
            EXPECT_THROW(readStateFile("day-Bob-1-1.state"), UserError);
    }
}

TEST(StateFiles, WrittenMapReadsBackEqualAndEndsInOneCrLf) {
    ScratchFolder scratch;
    // The literal is split because a hex escape takes every hex digit that follows: "\xc85" would
    // be one escape. The explicit length 5 keeps the final zero byte, at which a plain C string
    // would end.
    StateMap entries{{"quote\"and\\slash", "line\nbreak"},
                     {"bytes", std::string("\xc8"
                                           "5\x0e"
                                           "H\x00",
                                           5)},
                     {"", ""}};
    writeStateFile("char-Bob.state", entries);
    std::string bytes = scratch.readStateBytes("char-Bob.state");
    EXPECT_TRUE(bytes.ends_with("\r\n"));
    // One value contains a newline. The first newline byte in the file is nevertheless its last
    // byte, so the value's own must have been written as an escape.
    EXPECT_EQ(bytes.find('\n'), bytes.size() - 1);  // the map itself stays on one line
    EXPECT_EQ(readStateFile("char-Bob.state"), entries);

    // An empty map is written out as a file and does not remove the old one.
    writeStateFile("char-Bob.state", {});
    EXPECT_EQ(scratch.readStateBytes("char-Bob.state"), "fromList []\r\n");
    EXPECT_EQ(scratch.stateFiles(), std::vector<std::string>{"char-Bob.state"});  // no temporary file left
}

TEST(StateFiles, AFileThatAlreadyHoldsTheBytesIsNotRewritten) {
    ScratchFolder scratch;
    StateMap entries{{"a", "1"}};
    writeStateFile("char-Bob.state", entries);
    auto path = scratch.stateFile("char-Bob.state");
    // A time one day back makes any rewrite visible, however coarse the file system's clock is.
    auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(24);
    std::filesystem::last_write_time(path, old);

    writeStateFile("char-Bob.state", entries);
    EXPECT_EQ(std::filesystem::last_write_time(path), old);

    writeStateFile("char-Bob.state", {{"a", "2"}});
    EXPECT_NE(std::filesystem::last_write_time(path), old);
    EXPECT_EQ(readStateFile("char-Bob.state"), (StateMap{{"a", "2"}}));

    // A file written without the final CR is rewritten into the program's own form.
    scratch.writeStateBytes("char-Bob.state", "fromList [(\"a\",\"2\")]\n");
    // The map is equal to the one in the file, but the bytes differ by the CR. The choice to skip
    // a write therefore rests on the bytes, not on the entries.
    writeStateFile("char-Bob.state", {{"a", "2"}});
    EXPECT_EQ(scratch.readStateBytes("char-Bob.state"), "fromList [(\"a\",\"2\")]\r\n");
}

// A folder stands where the file should be, so the path exists but cannot be read as a file. This
// must not pass for a missing file: an empty map here would hide the trouble, hence the check that
// no note was printed.
TEST(StateFiles, AFailureToReadOtherThanAMissingFilePassesOn) {
    ScratchFolder scratch;
    std::filesystem::create_directories(scratch.stateFile("char-Bob.state"));
    testing::internal::CaptureStdout();
    EXPECT_THROW(readStateFile("char-Bob.state"), Failure);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

// The ascension "012" keeps its zero and a name keeps its space, so two spellings of one number
// name two files. The day map's name takes its last two parts as numbers.
TEST(StateFiles, NamesPutTheirPartsInUnchanged) {
    EXPECT_EQ(sessionStateFileName("abc"), "session-abc.state");
    EXPECT_EQ(characterStateFileName("Bob Two"), "char-Bob Two.state");
    EXPECT_EQ(ascensionStateFileName("Bob", "012"), "ascension-Bob-012.state");
    EXPECT_EQ(dayStateFileName("Bob", "12", "3"), "day-Bob-12-3.state");
    EXPECT_EQ(dayMapFileName("Bob", 1000, 1234), "daymap-Bob-1000-1234.state");
}

}  // namespace
}  // namespace qg
