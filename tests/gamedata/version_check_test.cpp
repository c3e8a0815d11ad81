#include "gamedata/version_check.h"

#include <gtest/gtest.h>

#include "base/failure.h"
#include "platform/scratch_folder.h"

namespace qg {
namespace {

TEST(VersionCheck, AcceptsOnlyAVersionNameWithoutItsWhiteSpace) {
    struct Case {
        std::string text, version;
    } cases[] = {
        {"v2.22\r\n", "v2.22"},
        {"v 2.22-beta", "v2.22-beta"},
        {"\t v2.\n22 \xA0\xC2\xA0\xE2\x80\x83\xE3\x80\x80", "v2.22"},
        {"2.22", "?"},
        {"V2.22", "?"},
        {"v", "?"},
        {"v2_22", "?"},
        {"<html>503 Service Unavailable</html>", "?"},
        {"v" + std::string(99, '1'), "v" + std::string(99, '1')},
        {"v" + std::string(100, '1'), "?"},
    };
    for (const Case& c : cases) EXPECT_EQ(acceptedVersion(c.text), c.version) << c.text;
}

TEST(VersionCheck, DownloadsFromTheLatestVersionSetting) {
    test::ScopedEnvironment address("QUILLGATE_LATEST_VERSION", "http://maker.test/latest");
    std::vector<std::string> asked;
    auto answer = [&](int status, std::string body) {
        return [&asked, status, body](const Uri& uri) {
            asked.push_back(uri.toString());
            return DownloadAnswer{status, body};
        };
    };
    EXPECT_EQ(getLatestVersion(answer(200, "v3.0\n")), "v3.0");
    EXPECT_EQ(getLatestVersion(answer(500, "v3.0")), "v3.0") << "the status does not matter";
    EXPECT_EQ(getLatestVersion(answer(404, "Not Found")), "?");
    EXPECT_EQ(asked, std::vector<std::string>(3, "http://maker.test/latest"));
    EXPECT_THROW(getLatestVersion([](const Uri&) -> DownloadAnswer { throw Failure("no connection"); }),
                 Failure);
}

TEST(VersionCheck, FailsNamingAnUnsetSetting) {
    test::ScopedEnvironment address("QUILLGATE_LATEST_VERSION", std::nullopt);
    try {
        getLatestVersion([](const Uri&) { return DownloadAnswer{200, "v1"}; });
        FAIL() << "no failure";
    } catch (const Failure& e) {
        EXPECT_EQ(std::string(e.what()), "the address setting QUILLGATE_LATEST_VERSION is not set");
    }
    EXPECT_EQ(getCurrentVersion(), "v2.21b-testing-pellam-3");
}

}  // namespace
}  // namespace qg
