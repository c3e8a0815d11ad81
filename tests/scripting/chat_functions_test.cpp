// The chat script's own functions: the character, another player's id and the
// chat state kept in a state file per character.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "script_fixture.h"
#include "support/console_capture.h"

namespace qg::test {
namespace {

// Runs scripts of the "whenever" kind and checks their answers together with the state files and
// page requests they leave behind. The chat helper keeps the console text of its latest run in
// console_, and chatFile names the file where a character's chat state is expected. The character
// comes from the connection in the request record, so changing that name between runs switches to
// another state file.
class ChatFunctionsTest : public ScriptTest {
  protected:
    ScriptValues chat(const std::string& source) {
        ConsoleCapture console;
        ScriptValues got = values("whenever", source);
        console_ = console.text();
        return got;
    }
    std::filesystem::path chatFile(const std::string& character) const {
        return folder_ / "base" / "state" / ("chat-" + character + ".state");
    }
    std::string console_;
};

TEST_F(ChatFunctionsTest, TheCharacterNameIsTheConnections) {
    EXPECT_EQ(chat("return get_character_name()"), ScriptValues{"Bob"});
    ref_.connection.characterName.reset();
    EXPECT_EQ(chat("local function e(...) return select(2, pcall(...)) end "
                   "return e(get_character_name), e(get_chat_state, 'a'), e(set_chat_state, 'a', 'b')"),
              ScriptValues(3, "user error (the connection carries no character name)"));
}

TEST_F(ChatFunctionsTest, TheChatStateLastsBetweenRunsInAFileOfItsOwn) {
    EXPECT_EQ(chat("return get_chat_state('seen')"), ScriptValues{""});
    EXPECT_FALSE(std::filesystem::exists(chatFile("Bob"))) << "reading creates no file";
    EXPECT_EQ(console_, "State file chat-Bob.state does not already exist.\n");
    // The number 5 is stored as the text "5", and the second write to 'seen' replaces the first.
    // The function returns a single nil.
    EXPECT_EQ(chat("set_chat_state('seen', '1') set_chat_state('count', 5) return set_chat_state('seen', 2)"),
              ScriptValues{std::nullopt});
    EXPECT_EQ(chat("return get_chat_state('seen'), get_chat_state('count')"), (ScriptValues{"2", "5"}));

    ref_.connection.characterName = "Alice";
    EXPECT_EQ(chat("return get_chat_state('seen')"), ScriptValues{""});
    EXPECT_TRUE(std::filesystem::exists(chatFile("Bob")));
    EXPECT_FALSE(std::filesystem::exists(chatFile("Alice")));
}

TEST_F(ChatFunctionsTest, AnUnreadableChatStateFailsBothFunctionsAndIsKept) {
    std::filesystem::create_directories(chatFile("Bob").parent_path());
    std::ofstream(chatFile("Bob"), std::ios::binary) << "not a map";
    EXPECT_EQ(
        chat("return select(2, pcall(get_chat_state, 'a')), select(2, pcall(set_chat_state, 'a', 'b'))"),
        ScriptValues(2, "user error (state file chat-Bob.state does not hold one map)"));
    // The bytes are read back to show that the failed set_chat_state did not replace the file with
    // a fresh map.
    std::ifstream in(chatFile("Bob"), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "not a map");
}

TEST_F(ChatFunctionsTest, APlayersIdComesFromTheWhoisAnswer) {
    loadState();
    // The session's pwd value goes into the request's query. In the address checked below, the
    // name's # must appear as %23, or the rest of the name would be cut off as a fragment.
    state().session = {{"pwd", "f00d"}};
    setPage("/submitnewchat.php", "<a target=mainpane href=\"showplayer.php?who=1234\">Mr #1</a>");
    EXPECT_EQ(chat("return get_player_id('Mr #1')"), ScriptValues{"1234"});
    EXPECT_EQ(asked_,
              std::vector<std::string>{"fetchPage /submitnewchat.php?pwd=f00d&graf=%2Fwhois+Mr+%231"});

    // An answer without a player link gives the text "-1", not an error.
    setPage("/submitnewchat.php", "<font color=green>Unknown player.</font>");
    EXPECT_EQ(chat("return get_player_id('nobody')"), ScriptValues{"-1"});
    // The page is received from /login.php, and that address decides the outcome: a text without a
    // link would otherwise give "-1".
    setPage("/submitnewchat.php", "x", "/login.php");
    EXPECT_EQ(chat("return select(2, pcall(get_player_id, 'x'))"), ScriptValues{"Not logged in"});
}

}  // namespace
}  // namespace qg::test
