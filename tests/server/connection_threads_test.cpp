// A connection whose accepting cannot be handed on to another thread, for want
// of threads: it is closed and reported as a passing failure, it is not counted
// as running, and the next connection is served.
#include "server/connection_threads.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace qg {
namespace {

using namespace std::chrono_literals;

[[noreturn]] void endChild(const std::string& verdict) {
    std::fprintf(stderr, "%s\n", verdict.c_str());
    std::fflush(stderr);
    std::_Exit(verdict == "all held" ? 0 : 1);
}

// The limit on threads binds only a user other than root.
void becomeOrdinaryUser() {
    constexpr uid_t nobody = 65534;
    if (::geteuid() == 0 && ::setuid(nobody) != 0) endChild("cannot leave root");
}

// Runs in a child of its own. The first connection holds its thread, so that
// no idle thread is left for the next hand-over; with the accepting passed on
// to a thread of its own by then, the process's limit on threads is lowered, so
// that the second connection's accepting cannot be handed on; the report of
// that failure raises the limit again, and the third connection is served.
[[noreturn]] void startWithoutThreadsThenWithThem() {
    becomeOrdinaryUser();
    TcpListener listener(0);
    ConnectionThreads threads;
    std::promise<void> firstEntered;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<int> served = 0;
    auto answer = [&](BrowserConnection& connection) {
        connection.markRequestRead();
        if (served++ == 0) {
            firstEntered.set_value();
            released.wait();
        }
        connection.stream.write("served");
    };
    rlimit original{};
    ::getrlimit(RLIMIT_NPROC, &original);
    std::vector<std::string> reported;  // by the accepting thread, read once it has ended
    std::string verdict = "all held";
    std::thread driver([&] {
        TcpStream first = connectTcp("127.0.0.1", listener.port());
        firstEntered.get_future().wait();
        rlimit none = original;
        none.rlim_cur = 0;
        if (::setrlimit(RLIMIT_NPROC, &none) != 0) verdict = "cannot lower the limit";
        TcpStream refused = connectTcp("127.0.0.1", listener.port());
        std::string nothing;
        refused.readToEnd(nothing);
        if (!nothing.empty()) verdict = "the refused connection got " + nothing;
        if (threads.running() != 1) verdict = "the refused connection counts as running";
        TcpStream next = connectTcp("127.0.0.1", listener.port());
        std::string text;
        next.readToEnd(text);
        if (text != "served") verdict = "the next connection got " + text;
        release.set_value();
        first.readToEnd(text);
        listener.close();
    });
    try {
        threads.acceptAndServe(listener, answer, [&](const AcceptFailure& failure) {
            ::setrlimit(RLIMIT_NPROC, &original);
            reported.push_back((failure.passing() ? "passing: " : "ending: ") + failure.text());
        });
    } catch (const std::exception& e) {
        endChild(std::string("the accepting failed: ") + e.what());
    }
    driver.join();
    if (reported.size() != 1 || !reported[0].starts_with("passing: cannot start a thread for the connection"))
        endChild("reported: " + (reported.empty() ? std::string("nothing") : reported[0]));
    // Nothing left counted: the stop does not wait out its limit.
    if (!threads.finish(std::chrono::steady_clock::now() + 20s)) endChild("the stop missed its limit");
    endChild(verdict);
}

TEST(ConnectionThreadsDeathTest, AThreadThatCannotStartClosesItsConnectionAndCountsForNothing) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(startWithoutThreadsThenWithThem(), ::testing::ExitedWithCode(0), "all held");
}

}  // namespace
}  // namespace qg
