/*
 * Sets up a game in which every page served leaves a countable trace, so that a test can tell
 * after a fault whether pages were lost. The page script raises a number in Bob's state, and the
 * printer script writes that number into the page. Tests then read it back from the answer or
 * straight from the state file, and compare the two or watch it grow.
 */
#include "faults/fault_fixture.h"

#include <atomic>
#include <cstdlib>
#include <filesystem>

#include "faults/folder_checks.h"
#include "http/tcp_stream.h"

namespace qg::test {

namespace {

// Without a stored number the count starts from 0, so the first page stores 1. The text passes
// through unchanged.
constexpr const char* countingScript =
    "local pages = tonumber(get_state('ascension', 'pages')) or 0\n"
    "set_state('ascension', 'pages', tostring(pages + 1))\n"
    "return text\n";
constexpr const char* showingScript =
    "return text .. '<!-- pages ' .. get_state('ascension', 'pages') .. ' -->'\n";
constexpr std::string_view shownMark = "<!-- pages ";

}  // namespace

bool fullFaultRuns() {
    // Only the exact value "1" counts; unset, empty or "true" all mean the short run.
    const char* full = std::getenv("QUILLGATE_TEST_FULL_FAULTS");
    return full && std::string_view(full) == "1";
}

void serveBobsLogins(StandInGame& game) {
    static std::atomic<int> logins{0};  // each session is new to every folder of the test program
    game.on("/login.php", [](const SeenRequest& seen) {
        // Anything but a POST gets the form and uses up no session number.
        if (seen.request.method != "POST") return page(StandInKingdom::loginPage());
        std::string cookie = "PHPSESSID=standinbob" + std::to_string(++logins);
        return redirect("/game.php", 302, {{"Set-Cookie", cookie + "; path=/"}});
    });
}

void expectSaysWhatWentWrong(const BrowserAnswer& answer, const std::string& named) {
    bool errorPage = answer.status == 500 && answer.body.starts_with("Error:\n\n");
    bool redBox = answer.status == 200 && answer.body.find("<pre style=\"color: red\">") != std::string::npos;
    EXPECT_TRUE(errorPage || redBox) << answer.body;
    EXPECT_NE(answer.body.find(named), std::string::npos) << answer.body;
}

FaultTest::FaultTest() {
    playTheKingdom();
    writeScript("process-page.lua", countingScript);
    writeScript("printer.lua", showingScript);
    serveBobsLogins(game);
}

BrowserAnswer FaultTest::visitPatiently(const std::string& target) {
    TcpStream stream = connectTcp("127.0.0.1", port, StreamLimits{.silence = 5min});
    stream.write("GET " + target + " HTTP/1.1\r\nHost: localhost\r\nCookie: " + bobsCookie + "\r\n\r\n");
    std::string answer;
    stream.readToEnd(answer);
    return parseAnswer(answer);
}

std::optional<long> FaultTest::shownCount(const BrowserAnswer& answer) {
    // The last mark is taken because the printer script appends its own at the very end of the
    // text.
    std::size_t mark = answer.body.rfind(shownMark);
    if (answer.status != 200 || mark == std::string::npos) return std::nullopt;
    try {
        // stol stops at the blank after the digits, so "<!-- pages 7 -->" gives 7; a mark without
        // a number throws and counts as no count.
        return std::stol(answer.body.substr(mark + shownMark.size()));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<long> FaultTest::storedCount() const {
    const std::string name = "ascension-Bob-12.state";
    if (!std::filesystem::exists(folder / ("state/" + name))) return std::nullopt;
    StateMap set = stateFile(folder.path(), name);
    auto pages = set.find("pages");
    if (pages == set.end()) return std::nullopt;
    return std::stol(pages->second);
}

}  // namespace qg::test
