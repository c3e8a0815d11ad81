/*
 * Calls the text-log functions with a clock that the test controls, ends the runner with drain(),
 * and compares the files with exact text. Timed calls take an action, and the tests advance the
 * clock inside it, so the durations are known in advance. Most calls also leave a line in the
 * debug log, which is checked along with the log they are meant for. The last two tests use a
 * RefType of their own, one without a channel and one whose channel nobody empties.
 */
#include "logs/text_log.h"

#include <gtest/gtest.h>

#include <thread>

#include "base/failure.h"
#include "text_log_fixture.h"

namespace qg {
namespace {

using namespace std::chrono_literals;
using ::testing::internal::CaptureStdout;
using ::testing::internal::GetCapturedStdout;

using TextLog = testing::TextLogTest;
using Lines = std::vector<std::string>;

// The starting time of a TestClock as the logs print it.
const std::string start = "2011-06-05 14:03:27.5 UTC";

TEST_F(TextLog, DebugLinePadsTheTimeToThirtyFiveCharacters) {
    struct Case {
        std::chrono::nanoseconds offset;
        std::string message;
        std::string line;
    };
    // The first time has 25 characters and gets 10 spaces. Half a second later the fraction is
    // zero and is left out, so 23 characters get 12 spaces; with nine decimals there are 33 and 2.
    const Case cases[] = {
        {0ns, "runproxyserver", "[2011-06-05 14:03:27.5 UTC          ] runproxyserver"},
        {500ms, "", "[2011-06-05 14:03:28 UTC            ] "},
        {500ms + 123456789ns, "100% done", "[2011-06-05 14:03:28.123456789 UTC  ] 100% done"},
    };
    for (const Case& c : cases) {
        // A new clock per case keeps the offsets from adding up.
        testing::TestClock clock;
        clock.advance(c.offset);
        log_debug_msg(ref_, c.message, clock.clock());
    }
    drain();
    Lines expected;
    for (const Case& c : cases) expected.push_back(c.line);
    EXPECT_EQ(linesOf("debug-log.txt"), expected);
}

TEST_F(TextLog, LineBreaksInsideALineEndInCarriageReturnAndLineFeedToo) {
    log_debug_msg(ref_, "first\nsecond", time_.clock());
    drain();
    // The bare "\n" in the message becomes CR LF as well, and the second line gets no time of its
    // own.
    EXPECT_EQ(bytesOf("debug-log.txt"), "[" + start + "          ] first\r\nsecond\r\n");
}

TEST_F(TextLog, TimedIntervalGoesToDebugAndTimingLogsWithItsStartTime) {
    int result = logTimeInterval(
        ref_, "fetchpage: /main.php",
        [&] {
            // 12340 us is 12.34 ms and prints as "   12.3". The timing line names the start, 27.5
            // s, while the debug line is written after the action and so shows 27.51234 s.
            time_.advance(12340us);
            return 42;
        },
        time_.clock());
    EXPECT_EQ(result, 42);
    logTime(ref_, "request", uriFromString("/main.php"), time_.clock());
    drain();
    EXPECT_EQ(linesOf("timing-log.txt"),
              (Lines{"  [   12.3ms] fetchpage: /main.php @ " + start, "request: /main.php"}));
    EXPECT_EQ(
        linesOf("debug-log.txt"),
        (Lines{"[2011-06-05 14:03:27.51234 UTC      ] logtime interval: fetchpage: /main.php [   12.3ms]",
               "[2011-06-05 14:03:27.51234 UTC      ] logtime url: /main.php"}));
}

TEST_F(TextLog, DurationsRoundTheirShortestDigitsAndWidenTheField) {
    struct Case {
        std::chrono::nanoseconds duration;
        std::string seven;  // "%7.1f"
        std::string eight;  // "%8.1f"
    };
    // Rounding works on the decimal digits, with halves going up: 0.25 gives 0.3 and 1.45 gives
    // 1.5, where printf would give 0.2 and 1.4 from the binary values. The last value needs nine
    // characters, so it widens both fields instead of being cut.
    const Case cases[] = {
        {40us, "    0.0", "     0.0"},
        {250us, "    0.3", "     0.3"},
        {1450us, "    1.5", "     1.5"},
        {1234567890us, "1234567.9", "1234567.9"},
    };
    Lines timing, lua;
    for (const Case& c : cases) {
        auto take = [&] { time_.advance(c.duration); };
        // The expected line is built before the call, because the action moves the clock and the
        // log must show the time from before it.
        timing.push_back("  [" + c.seven + "ms] t @ " + printUtcTime(time_.now));
        logTimeInterval(ref_, "t", take, time_.clock());
        lua_log_line(ref_, "l", take, time_.clock());
        lua.push_back("[" + c.eight + "ms] l");
    }
    drain();
    EXPECT_EQ(linesOf("timing-log.txt"), timing);
    EXPECT_EQ(linesOf("lua-log.txt"), lua);
}

TEST_F(TextLog, LuaLineAlsoGoesToTheDebugLog) {
    std::string text = lua_log_line(
        ref_, "run process-page.lua",
        [&] {
            time_.advance(5ms);
            return std::string("page");
        },
        time_.clock());
    EXPECT_EQ(text, "page");
    drain();
    EXPECT_EQ(linesOf("lua-log.txt"), Lines{"[     5.0ms] run process-page.lua"});
    // The debug copy repeats the whole Lua line after its own time, which is 5 ms past the start
    // because it is written once the action is done.
    EXPECT_EQ(linesOf("debug-log.txt"),
              Lines{"[2011-06-05 14:03:27.505 UTC        ] lua-log: [     5.0ms] run process-page.lua"});
}

TEST_F(TextLog, HttpRetrievalShowsTheMaskedUriAndRequestParameters) {
    Uri uri = uriFromString("/inventory.php?which=2&pwd=0123abcd");
    FormParams params = {{"password", "hunter2"}, {"a", "1"}};
    logHttpRetrieval(
        ref_, uri, params, [&] { time_.advance(5ms); }, time_.clock());
    logHttpRetrieval(
        ref_, uriFromString("/main.php"), std::nullopt, [] {}, time_.clock());
    drain();
    // The form follows the URI with no separator, and a request without a form shows the URI
    // alone. Unlike the page-load log, this one masks pwd too.
    const std::string url = "/inventory.php?which=2&pwd=***[(\"password\",\"***\"),(\"a\",\"1\")]";
    EXPECT_EQ(linesOf("http-log.txt"), (Lines{"[     5.0ms load] " + url, "[     0.0ms load] /main.php"}));
    Lines debug = linesOf("debug-log.txt");
    // Two retrievals leave two debug lines each, one before the action and one after it; the times
    // 27.5 s and 27.505 s below show this.
    ASSERT_EQ(debug.size(), 4u);
    EXPECT_EQ(debug[0], "[2011-06-05 14:03:27.5 UTC          ] log-retrieval/start: " + url);
    EXPECT_EQ(debug[1], "[2011-06-05 14:03:27.505 UTC        ] log-retrieval/done: [     5.0ms load] " + url);
    EXPECT_EQ(bytesOf("http-log.txt").find("hunter2"), std::string::npos);
    EXPECT_EQ(bytesOf("debug-log.txt").find("0123abcd"), std::string::npos);
}

TEST_F(TextLog, RetrievedFileLinePrintsBothValues) {
    logRetrievedFile(ref_, "proxy:/main.php", std::optional<FormParams>(), time_.clock());
    logRetrievedFile(ref_, uriFromString("/main.php"), std::optional<FormParams>(), time_.clock());
    logRetrievedFile(ref_, uriFromString("/login.php"),
                     std::optional<FormParams>(FormParams{{"loginname", "Bob"}, {"password", "x"}}),
                     time_.clock());
    drain();
    // A string prints in quotes and a Uri without them. Only the password is masked; the login
    // name stays readable.
    EXPECT_EQ(linesOf("files-downloaded.txt"),
              (Lines{"\"proxy:/main.php\"  Nothing", "/main.php  Nothing",
                     "/login.php  Just [(\"loginname\",\"Bob\"),(\"password\",\"***\")]"}));
    EXPECT_EQ(linesOf("debug-log.txt").at(0), "[" + start + "          ] retrieve file: \"proxy:/main.php\"");
}

TEST_F(TextLog, FailingTimedActionLeavesNoTimingLineAndPassesItsFailure) {
    // The return type must be written out, since a lambda that only throws would otherwise return
    // void.
    auto fail = []() -> int { throw Failure("no connection"); };
    EXPECT_THROW(logTimeInterval(ref_, "t", fail, time_.clock()), Failure);
    EXPECT_THROW(lua_log_line(ref_, "l", fail, time_.clock()), Failure);
    EXPECT_THROW(logHttpRetrieval(ref_, uriFromString("/main.php"), std::nullopt, fail, time_.clock()),
                 Failure);
    drain();
    EXPECT_EQ(bytesOf("timing-log.txt"), "");
    EXPECT_EQ(bytesOf("lua-log.txt"), "");
    EXPECT_EQ(bytesOf("http-log.txt"), "");
    // Just the retrieval's start line remains, because it is written before the action runs; the
    // other two calls log only after success.
    EXPECT_EQ(linesOf("debug-log.txt"), Lines{"[" + start + "          ] log-retrieval/start: /main.php"});
}

TEST_F(TextLog, UnwritableLogsArePrintedAndTheOtherLogsStillWritten) {
    // A directory in the file's place makes opening it for writing fail, whatever rights the user
    // has.
    for (const char* file : {"debug-log.txt", "lua-log.txt", "timing-log.txt"})
        std::filesystem::create_directory(folder_ / file);
    CaptureStdout();
    log_debug_msg(ref_, "a", time_.clock());
    lua_log_line(
        ref_, "l", [] {}, time_.clock());
    appendTimingLine(ref_, "d", "t", time_.clock());
    drain();
    std::string console = GetCapturedStdout();
    std::istringstream lines(console);
    std::vector<std::string> labels;
    // Keeps the text up to and including the first colon, leaving out the path and the system's
    // message; a line without a colon would give an empty label.
    for (std::string line; std::getline(lines, line);) labels.push_back(line.substr(0, line.find(':') + 1));
    // The debug message gives the first label. The Lua call fails on its debug copy and then on
    // its own log, and so does the timing line, whose own label is "writelog error:".
    EXPECT_EQ(labels,
              (std::vector<std::string>{"log_debug_msg error:", "log_debug_msg error:", "lua_log_line error:",
                                        "log_debug_msg error:", "writelog error:"}))
        << console;
    EXPECT_NE(console.find("log_debug_msg error:" + (folder_ / "debug-log.txt").string() + ": "),
              std::string::npos);
}

TEST_F(TextLog, LinesOfConcurrentCallersStayWhole) {
    constexpr int threads = 4, perThread = 200;
    std::vector<std::thread> callers;
    for (int t = 0; t < threads; ++t)
        callers.emplace_back([&, t] {
            for (int i = 0; i < perThread; ++i)
                logTime(ref_, "thread " + std::to_string(t), std::string(100, 'x'));
        });
    for (auto& c : callers) c.join();
    drain();
    Lines lines = linesOf("timing-log.txt");
    // Four threads with 200 lines each must give 800 lines. The order between threads is left
    // open; only the wholeness of the lines counts.
    EXPECT_EQ(lines.size(), std::size_t{threads * perThread});
    for (const auto& line : lines) EXPECT_TRUE(line.ends_with(": \"" + std::string(100, 'x') + "\"")) << line;
}

TEST(TextLogWithoutChannel, LogsNothingAndStillRunsTheAction) {
    RefType ref;
    log_debug_msg(ref, "nowhere");
    // Without a channel the action must still run and its result, 3, come back.
    EXPECT_EQ(logTimeInterval(ref, "t", [] { return 3; }), 3);
}

}  // namespace
}  // namespace qg

namespace qg {
namespace {

// With the runner far behind, long lines hold their producer back by the text
// they carry, not by their count: a few lines of a megabyte fill the channel.
TEST(TextLogWeights, LongLinesFillTheLogChannelByTheirSize) {
    RefType ref;
    ref.logChannel = std::make_shared<Channel<LogAction>>(logChannelBudget);  // no runner takes
    std::atomic<int> queued{0};
    std::thread producer([&] {
        for (int i = 0; i < 100; ++i) {
            // Each message has 1,048,576 characters, so its size far outweighs the single unit
            // counted for the line itself.
            log_debug_msg(ref, std::string(1 << 20, 'x'));
            ++queued;
        }
    });
    while (ref.logChannel->heldBack() == 0 && queued < 100) std::this_thread::yield();
    // A line weighs 1 unit plus its bytes divided by logUnitBytes, and the budget divided by that
    // weight is the number that fits. The producer raises the counter only after its call returns,
    // so the line being held back is not counted.
    EXPECT_EQ(queued, static_cast<int>(logChannelBudget / (1 + (1 << 20) / logUnitBytes)));
    // Nobody empties this channel, so closing it is what releases the producer; without that,
    // join() would not return.
    ref.logChannel->close();
    producer.join();
}

}  // namespace
}  // namespace qg
