#include <gtest/gtest.h>

#include <deque>

#include "base/version.h"
#include "fake_downloads.h"
#include "gamedata/data_update.h"
#include "gamedata/version_check.h"
#include "http/message.h"
#include "stand_in_cache.h"
#include "support/stand_in_data_files.h"

namespace qg {
namespace {

// The data files fetched over real HTTP from the stand-in game.
class StandInDownload : public testing::Test {
  protected:
    StandInDownload() {
        test::serveStandInDataFiles(game);
        for (const auto& [name, value] : test::standInDataSettings(game.address()))
            addresses.emplace_back(name, value);
        settings.folder = folder.path();
    }

    test::StandInGame game;
    std::deque<test::ScopedEnvironment> addresses;
    test::ScratchFolder folder;
    DataFileSettings settings;
};

TEST_F(StandInDownload, FillsTheCacheFallingBackFromAnErrorPage) {
    std::string mirrorCopy = game.address() + "data-mirror/faxbot.xml";
    game.on("/data-mirror/faxbot.xml", test::answer(503, {}, "<html>Service Unavailable</html>"));
    std::vector<std::string> console =
        test::consoleLinesOf([&] { updateDataFiles(settings, [] { return UtcTime{}; }); });
    EXPECT_EQ(console, (std::vector<std::string>{"Downloading data files...",
                                                 "load_data_file exception: status 503 from " + mirrorCopy,
                                                 "Data files updated."}));
    for (const auto& [name, text] : test::standInCache)
        EXPECT_EQ(test::readFileBytes(folder / name), text) << name;

    std::vector<test::SeenRequest> seen = game.requests();
    ASSERT_EQ(seen.size(), 9u);
    EXPECT_EQ(seen.back().request.target.path, test::standInSourcePath("faxbot.xml"));
    for (const test::SeenRequest& request : seen) {
        EXPECT_EQ(request.request.method, "GET");
        EXPECT_EQ(findHeaderNoCase(request.request.headers, "User-Agent"), std::string(programUserAgent));
        EXPECT_EQ(findHeaderNoCase(request.request.headers, "Cookie"), std::nullopt);
    }
}

TEST_F(StandInDownload, GivesTheLatestVersion) {
    EXPECT_EQ(getLatestVersion(), "v2.21b-testing-pellam-3");
    game.on("/quillgate/latest-version", test::answer(404, {}, "<html>Not Found</html>"));
    EXPECT_EQ(getLatestVersion(), "?");
}

}  // namespace
}  // namespace qg
