// Starting the program, its loading answer, and how it ends.
#include <signal.h>

#include "end_to_end/proxy_fixture.h"
#include "http/tcp_stream.h"
#include "support/stand_in_data_files.h"

namespace qg::test {
namespace {

using StartAndStop = ProxyTest;

TEST_F(StartAndStop, ServesTheGamesPagesThroughTheScripts) {
    playTheKingdom();
    startProxy();
    BrowserAnswer answer = get("/main.php");
    EXPECT_EQ(answer.statusLine, "HTTP/1.1 200 ");
    EXPECT_EQ(answer.body, StandInKingdom::mainPage());
    // The headers are compared as a whole list, so order and repeats count: Content-Type has to
    // arrive twice, and before Cache-Control.
    Headers expected{{"Content-Type", "text/html; charset=UTF-8"},
                     {"Content-Type", "text/html; charset=UTF-8"},
                     {"Cache-Control", "no-cache"}};
    EXPECT_EQ(answer.headers, expected);
    EXPECT_TRUE(program->waitForConsole("Starting...\n"));
}

TEST_F(StartAndStop, APortThatIsNoPortEndsTheProgramWithAFailure) {
    // The values fail in different ways: no number, nothing at all, a number with a blank after
    // it, and numbers just outside 1 to 65535 on either side.
    for (const std::string text : {"abc", "", "8080 ", "0", "65536", "-1"}) {
        SCOPED_TRACE("QUILLGATE_PORT=\"" + text + "\"");
        startProxy({{"QUILLGATE_PORT", text}}, false);
        EXPECT_EQ(program->waitForExit(), 1);
        std::string shown = console();
        // The search for the closing line starts at the failure, so a "Done!" printed before it
        // would not count.
        auto failure = shown.find("mainError: ");
        ASSERT_NE(failure, std::string::npos) << shown;
        EXPECT_NE(shown.find("\nDone! (main finished)\n", failure), std::string::npos) << shown;
    }
}

TEST_F(StartAndStop, APortInUseEndsTheProgramWithAFailure) {
    // The listener holds the port until the test ends, so the program finds it taken for its whole
    // run.
    TcpListener taken(port);
    startProxy({}, false);
    EXPECT_EQ(program->waitForExit(), 1);
    EXPECT_NE(console().find("mainError: "), std::string::npos) << console();
    EXPECT_NE(console().find("Done! (main finished)"), std::string::npos) << console();
}

// A folder of that name is no page script either.
TEST_F(StartAndStop, WarnsWithoutThePageScriptAndStartsAllTheSame) {
    std::filesystem::remove(path("scripts/process-page.lua"));
    // The order matters: the first round runs with the script removed, the second puts a folder
    // under the same name, and nothing clears that folder away afterwards.
    for (bool folderInItsPlace : {false, true}) {
        SCOPED_TRACE(folderInItsPlace ? "a folder in its place" : "no file");
        if (folderInItsPlace) std::filesystem::create_directory(path("scripts/process-page.lua"));
        startProxy();
        EXPECT_TRUE(program->waitForConsole(
            "WARNING: Trying to start without required files in the \"scripts\" directory.\n"
            "         Did you unzip the files correctly?\n"));
        // The warning takes the place of the usual "Starting..." line, so both together would be
        // wrong.
        EXPECT_EQ(console().find("Starting..."), std::string::npos) << console();
        program->sendSignal(SIGINT);
        EXPECT_EQ(program->waitForExit(), 130);
    }
}

TEST_F(StartAndStop, AnInterruptionEndsTheProgramAfterItsMainErrorLine) {
    // A program killed outright by SIGTERM would give 128 + 15 = 143, so 130 for both signals
    // shows that it caught the signal and ended by itself. For SIGINT the number is the same
    // either way (128 + 2), and only the console lines below tell the two apart.
    for (int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        startProxy();
        program->sendSignal(signal);
        EXPECT_EQ(program->waitForExit(), 130);
        EXPECT_NE(console().find("mainError: interrupted\nDone! (main finished)\n"), std::string::npos)
            << console();
    }
}

TEST_F(StartAndStop, AnswersLoadingUntilTheStartUpDataUpdateIsDone) {
    Gate& gate = newGate();
    serveStandInDataFiles(game);
    Reply mirrored =
        answer(200, {{"Content-Type", "text/plain"}}, std::string(standInDataFiles().front().text));
    // Set after serveStandInDataFiles so that this answer stands for the first file. The handler
    // holds its own copy of the reply, since it may outlive this scope's variables, and keeps the
    // download waiting until the gate opens.
    game.on("/data-mirror/" + std::string(standInDataFiles().front().name),
            [&gate, mirrored](const SeenRequest&) {
                gate.wait();
                return mirrored;
            });
    std::map<std::string, std::optional<std::string>> settings;
    for (const auto& [name, value] : standInDataSettings(game.address())) settings[name] = value;
    startProxy(settings, false);
    ASSERT_TRUE(program->waitForConsole("Downloading data files...")) << console();
    ASSERT_TRUE(game.waitForRequests(1));

    BrowserAnswer loading = get("/main.php");
    EXPECT_EQ(loading.statusLine, "HTTP/1.1 503 ");
    Headers expected{{"Content-Type", "text/plain; charset=UTF-8"}, {"Cache-Control", "no-cache"}};
    EXPECT_EQ(loading.headers, expected);
    EXPECT_EQ(loading.body, "Error: Quillgate is still loading data files. Try again in a minute.");

    gate.open();
    EXPECT_TRUE(program->waitForConsole("Data files updated.")) << console();
    EXPECT_TRUE(program->waitForConsole("stand-in browser: ")) << console();
    BrowserAnswer served = get("/town.php");
    EXPECT_EQ(served.status, 200);
    // The kingdom is not set up in this test, so the "Not found" text is enough to show that the
    // request got past the loading answer.
    EXPECT_NE(served.body.find("Not found: /town.php"), std::string::npos) << served.body;
}

// A download writes nothing that a stop could lose, so the stop cuts it short
// instead of waiting for it, and says nothing of it.
TEST_F(StartAndStop, AnInterruptionDuringTheStartUpDataUpdateEndsTheDownloadAtOnce) {
    serveStandInDataFiles(game);
    // Four bytes of a promised hundred and then silence: the download can neither finish nor fail
    // by itself while the signal arrives.
    game.on("/data-mirror/" + std::string(standInDataFiles().front().name),
            raw("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nhalf", Reply::Then::stall));
    std::map<std::string, std::optional<std::string>> settings;
    for (const auto& [name, value] : standInDataSettings(game.address())) settings[name] = value;
    startProxy(settings, false);
    ASSERT_TRUE(program->waitForConsole("Downloading data files...\n")) << console();
    ASSERT_TRUE(game.waitForRequests(1));

    // Everything printed from here on is compared exactly, so a complaint about the broken
    // download would fail the test. The wait above includes the line feed so that no rest of that
    // line falls behind this offset.
    std::size_t before = console().size();
    program->sendSignal(SIGINT);
    EXPECT_EQ(program->waitForExit(), 130);
    EXPECT_EQ(console().substr(before), "mainError: interrupted\nDone! (main finished)\n");
    // The update that was cut short leaves its mark as failed, not as done.
    EXPECT_EQ(readFileBytes(path("cache/data/last_update")), "failed");
}

}  // namespace
}  // namespace qg::test
