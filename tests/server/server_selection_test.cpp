/*
 * Checks which server a request is sent to, using a sessions table in a SQLite database inside a
 * scratch folder. Most tests go through one helper that first looks up the character for the
 * request and then hands it to the choice, so both steps are judged together. The expected results
 * show the precedence: the server setting comes first, then the typed name on a login post, and
 * otherwise the address or character name in the row of the cookie's session. Without a usable row
 * the main server is taken.
 */
#include "server/server_selection.h"

#include <gtest/gtest.h>

#include "base/md5.h"
#include "platform/scratch_folder.h"
#include "server/sessions_table.h"

namespace qg {
namespace {

// Member order matters. The folder comes first because the directory setting is built from its
// path, and the database comes last so that it is destroyed before the settings and the folder it
// lies in.
class ServerSelection : public ::testing::Test {
  protected:
    ServerSelection()
        : directory("QUILLGATE_DIRECTORY", folder.path()), server("QUILLGATE_SERVER", std::nullopt) {
        db = Database::open(folder / "sessions.sqlite3");
        dbQuery(*db, createSessionsTableSql, {});
    }

    // Looks the character up from the same request that is then routed, so a test need not say
    // which name the choice was based on.
    std::string select(const std::string& target, const OptionalForm& params,
                       const std::optional<std::string>& cookie) {
        Uri uri = uriFromString(target);
        return selectServer(uri, params, cookie, lookupSessionCharacter(uri, params, cookie, *db), *db);
    }

    test::ScratchFolder folder;
    test::ScopedEnvironment directory;
    test::ScopedEnvironment server;
    std::unique_ptr<Database> db;
};

const std::string main = std::string(mainServerAddress);
const std::string development = std::string(developmentServerAddress);

TEST_F(ServerSelection, ALoginPostGoesToTheDevelopmentServerForTheDevelopmentNamesAlone) {
    struct Case {
        const char* loginName;
        const std::string& server;
    };
    // The number must be 1 to 10 and the name must match whole: 1, 7 and 10 pass in any letter
    // case, while 0, 11, a leading zero and a trailing space go to the main server.
    const Case cases[] = {
        {"ambrel7", development}, {"AMBREL10", development}, {"Ambrel1", development}, {"Ambrel11", main},
        {"Ambrel07", main},       {"Ambrel1 ", main},        {"Ambrel0", main},        {"Bob", main}};
    for (const Case& c : cases)
        EXPECT_EQ(
            select("/login.php", FormParams{{"loginname", c.loginName}, {"password", ""}}, std::nullopt),
            c.server)
            << c.loginName;
}

TEST_F(ServerSelection, LaterRequestsGoWhereTheSessionsRowSaysButALoginPostNever) {
    // The row is keyed by the hash of the id, while the cookie carries the plain "abc". Its
    // address is neither of the two known servers and its character is a development name, so
    // getting this address back proves that the row's address wins over the name.
    recordSession (*db)(md5Hex("abc"), uriFromString("http://127.0.0.1:1/"), "Ambrel3", 5);
    const std::string cookie = "PHPSESSID=abc";
    EXPECT_EQ(select("/main.php", std::nullopt, cookie), "http://127.0.0.1:1/");
    // Without form parameters the same path is no login post, so the row still decides.
    EXPECT_EQ(select("/login.php", std::nullopt, cookie), "http://127.0.0.1:1/");
    EXPECT_EQ(select("/login.php", FormParams{{"loginname", "Bob"}}, cookie), main);
    EXPECT_EQ(select("/main.php", std::nullopt, "PHPSESSID=other"), main);
    EXPECT_EQ(select("/main.php", std::nullopt, std::nullopt), main);
}

TEST_F(ServerSelection, ARowWithoutAServerLeavesTheChoiceToItsCharacterName) {
    // Written by hand because recordSession takes an address, and this row needs a NULL one.
    dbExec(*db, "INSERT INTO sessions VALUES(?, datetime('now'), NULL, ?, 1);", {md5Hex("dev"), "Ambrel2"});
    EXPECT_EQ(select("/main.php", std::nullopt, "PHPSESSID=dev"), development);
    EXPECT_EQ(storedSessionCharacter("PHPSESSID=dev", *db), "Ambrel2");
}

TEST_F(ServerSelection, TheServerSettingHoldsForEveryRequest) {
    // Replaces the fixture's empty setting for this test. The text is no address on purpose: it
    // must come back unchanged.
    test::ScopedEnvironment set("QUILLGATE_SERVER", "not even an address");
    EXPECT_EQ(select("/login.php", FormParams{{"loginname", "Ambrel1"}}, std::nullopt),
              "not even an address");
    EXPECT_EQ(select("/main.php", std::nullopt, "PHPSESSID=abc"), "not even an address");
}

TEST_F(ServerSelection, ALoginPostNamesItsTypedCharacterOnlyForTheChoice) {
    recordSession (*db)(md5Hex("abc"), uriFromString("http://127.0.0.1:1/"), "Bob", 5);
    Uri login = uriFromString("/login.php");
    // With the name given twice, the first one, Alice, is used.
    FormParams form{{"loginname", "Alice"}, {"loginname", "Carol"}};
    EXPECT_EQ(lookupSessionCharacter(login, form, "PHPSESSID=abc", *db), "Alice");
    // A login post without a name yields none; it does not fall back to Bob from the cookie's row.
    EXPECT_EQ(lookupSessionCharacter(login, FormParams{{"password", ""}}, "PHPSESSID=abc", *db),
              std::nullopt);
    EXPECT_EQ(storedSessionCharacter("PHPSESSID=abc", *db), "Bob");
}

TEST_F(ServerSelection, ASecondRowForOneSessionFailsAndLeavesTheFirst) {
    auto record = recordSession(*db);
    record(md5Hex("abc"), uriFromString("http://127.0.0.1:1/"), "Bob", 5);
    // The second insert must throw rather than overwrite, so the session stays tied to port 1.
    EXPECT_THROW(record(md5Hex("abc"), uriFromString("http://127.0.0.1:2/"), "Alice", 6), Failure);
    EXPECT_EQ(storedServerAddress(*db, md5Hex("abc")), "http://127.0.0.1:1/");
}

}  // namespace
}  // namespace qg
