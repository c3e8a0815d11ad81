// Everything the program does at once, for ThreadSanitizer above all: pages
// whose scripts read the cached game data, chat polls, a data-file update that
// rewrites that cache meanwhile, the page-load logs and the compression of an
// old log, and then a stop. The sanitizer of a checked build must find nothing.
#include <signal.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "faults/fault_fixture.h"
#include "support/stand_in_data_files.h"

namespace qg::test {
namespace {

namespace fs = std::filesystem;

class AllAtOnce : public FaultTest {
  protected:
    AllAtOnce() {
        writeScript("process-page.lua",
                    "pcall(get_item_data_by_name, 'basic stick')\n"
                    "local pages = tonumber(get_state('ascension', 'pages')) or 0\n"
                    "set_state('ascension', 'pages', tostring(pages + 1))\n"
                    "return text\n");
        fs::create_directories(folder / "logs/detailed");
        writeFileBytes(folder / "logs/detailed/Bob-11-detailed.txt", std::string(200'000, 'x'));
    }
};

TEST_F(AllAtOnce, PagesChatUpdateLogsAndCompressionRunTogether) {
    serveStandInDataFiles(game);
    // The second update waits in its first download until the pages are under way.
    const StandInDataFile& first = standInDataFiles().front();
    Reply mirrored = answer(200, {{"Content-Type", "text/plain"}}, std::string(first.text));
    Gate& pagesUnderWay = newGate();
    std::atomic<int> downloads{0};
    game.on("/data-mirror/" + std::string(first.name), [&](const SeenRequest&) {
        if (++downloads == 2) pagesUnderWay.wait();
        return mirrored;
    });
    std::map<std::string, std::optional<std::string>> settings;
    for (const auto& [name, value] : standInDataSettings(game.address())) settings[name] = value;
    startProxy(settings);
    ASSERT_TRUE(program->waitForConsole("Data files updated.")) << console();
    ASSERT_EQ(logInAsBob().status, 302) << console();

    // As if a day had passed: the next page starts an update beside the others.
    fs::remove(folder / "cache/data/last_update");
    fs::remove(folder / "cache/data/last_attempt");
    std::atomic<bool> stop{false};
    std::atomic<int> pages{0}, chats{0};
    std::vector<std::thread> browsers;
    for (int b = 0; b < 3; ++b)
        browsers.emplace_back([&] {
            while (!stop && pages < 300)
                if (shownCount(visit("/town.php"))) ++pages;
        });
    browsers.emplace_back([&] {
        while (!stop && chats < 300)
            if (visit("/newchatmessages.php?lasttime=0").status == 200) ++chats;
    });
    EXPECT_TRUE(game.waitUntil([&] { return downloads >= 2; })) << console();
    pagesUnderWay.open();
    std::size_t firstUpdate = console().find("Data files updated.");
    EXPECT_TRUE(program->waitForConsole("compression ok")) << console();
    bool updated = program->waitForConsoleAfter(firstUpdate + 1, "Data files updated.");
    stop = true;
    for (auto& browser : browsers) browser.join();
    EXPECT_TRUE(updated) << console();
    EXPECT_GT(pages, 0);
    EXPECT_GT(chats, 0);

    program->sendSignal(SIGTERM);
    EXPECT_EQ(program->waitForExit(), 130) << console();
}

}  // namespace
}  // namespace qg::test
