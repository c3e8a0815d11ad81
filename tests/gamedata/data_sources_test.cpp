/*
 * Checks how one data file is fetched: first from the mirror, then from its source, with addresses
 * taken from environment settings. The fixture points the settings at test hosts and loads through
 * a fake downloader that records each address asked. A failed mirror shows up as a console line,
 * whereas a failed source reaches the caller as an exception.
 */
#include "gamedata/data_sources.h"

#include <gtest/gtest.h>

#include "fake_downloads.h"

namespace qg {
namespace {

using test::consoleLinesOf;
using test::kolmafiaFolder;
using test::mirror;

class LoadDataFile : public testing::Test {
  protected:
    // The console lines are stored only when the load returns. If it throws, the exception passes
    // through and console keeps its earlier value.
    std::string load() {
        std::string text;
        console = consoleLinesOf(
            [&] { text = load_data_file(kolmafiaDataFile("fullness.txt"), downloads.downloader()); });
        return text;
    }

    test::DataAddresses addresses;
    test::FakeDownloads downloads;
    std::vector<std::string> console;
};

TEST_F(LoadDataFile, TakesTheMirrorsCopyAndNothingElse) {
    downloads.answer(mirror + "fullness.txt", "from the mirror");
    downloads.answer(kolmafiaFolder + "fullness.txt", "from the source");
    EXPECT_EQ(load(), "from the mirror");
    EXPECT_EQ(downloads.asked(), std::vector<std::string>{mirror + "fullness.txt"});
    EXPECT_TRUE(console.empty());
}

TEST_F(LoadDataFile, FallsBackToTheSourceWhenTheMirrorFails) {
    downloads.answer(kolmafiaFolder + "fullness.txt", "from the source");
    EXPECT_EQ(load(), "from the source");
    EXPECT_EQ(console, std::vector<std::string>{"load_data_file exception: no connection to " + mirror +
                                                "fullness.txt"});
}

// Statuses 200 to 299 count as success: 199 and 302 fail, and 299 is accepted. A redirect status
// is therefore a failed download here, not an address to follow.
TEST_F(LoadDataFile, TakesAnErrorStatusForAFailedDownload) {
    for (int status : {500, 404, 302, 199}) {
        downloads.answer(mirror + "fullness.txt", "<html>error page</html>", status);
        // The source must be answered afresh in each round, because the round before left an error
        // status at this address.
        downloads.answer(kolmafiaFolder + "fullness.txt", "from the source");
        EXPECT_EQ(load(), "from the source") << status;
        EXPECT_EQ(console,
                  std::vector<std::string>{"load_data_file exception: status " + std::to_string(status) +
                                           " from " + mirror + "fullness.txt"});
        downloads.answer(kolmafiaFolder + "fullness.txt", "<html>error page</html>", status);
        EXPECT_THROW(load(), Failure) << "an error page from the source too fails the download";
    }
    downloads.answer(mirror + "fullness.txt", "accepted", 299);
    EXPECT_EQ(load(), "accepted");
}

TEST_F(LoadDataFile, PassesOnTheSourcesFailure) {
    try {
        load();
        FAIL() << "no failure";
    } catch (const Failure& e) {
        EXPECT_EQ(std::string(e.what()), "no connection to " + kolmafiaFolder + "fullness.txt");
    }
}

TEST_F(LoadDataFile, FailsAtOnceNamingAnUnsetSetting) {
    // The mirror has no answer in this test, so both halves depend on the source. An unset setting
    // fails before the downloader is called, which is why the mirror does not appear among the
    // addresses asked.
    downloads.answer(kolmafiaFolder + "fullness.txt", "from the source");
    {
        test::ScopedEnvironment noMirror("QUILLGATE_DATA_MIRROR", std::nullopt);
        EXPECT_EQ(load(), "from the source");
        EXPECT_EQ(console,
                  std::vector<std::string>{
                      "load_data_file exception: the address setting QUILLGATE_DATA_MIRROR is not set"});
        EXPECT_EQ(downloads.asked(), std::vector<std::string>{kolmafiaFolder + "fullness.txt"});
    }
    test::ScopedEnvironment noSource("QUILLGATE_DATA_KOLMAFIA_FOLDER", std::nullopt);
    try {
        load();
        FAIL() << "no failure";
    } catch (const Failure& e) {
        EXPECT_EQ(std::string(e.what()), "the address setting QUILLGATE_DATA_KOLMAFIA_FOLDER is not set");
    }
}

TEST(DataAddress, IsTheFoldersAddressFollowedByTheFileName) {
    test::DataAddresses addresses;
    EXPECT_EQ(resolveAddress({mirrorSetting, "faxbot.xml"}).toString(), mirror + "faxbot.xml");
    // This setting holds the complete address of one file, so nothing is appended to it.
    EXPECT_EQ(resolveAddress(kolmafiaJavaFile.source).toString(), test::kolmafiaJava);
    // A path without scheme and host is refused as an address.
    test::ScopedEnvironment relative("QUILLGATE_DATA_MIRROR", "data/");
    EXPECT_THROW(resolveAddress({mirrorSetting, "faxbot.xml"}), Failure);
}

}  // namespace
}  // namespace qg
