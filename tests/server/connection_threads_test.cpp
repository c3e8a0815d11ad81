// A connection whose thread cannot be started, for want of threads: it is
// closed and reported as a passing failure, it is not counted as running, and
// the next connection gets its thread.
#include "server/connection_threads.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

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

// Runs in a child of its own: it lowers that process's limit on threads.
[[noreturn]] void startWithoutThreadsThenWithThem() {
    becomeOrdinaryUser();
    TcpListener listener(0);
    TcpStream refused = connectTcp("127.0.0.1", listener.port());
    std::optional<TcpStream> first = listener.accept();
    if (!first) endChild("nothing accepted");

    ConnectionThreads threads;
    auto answer = [](TcpStream& stream, const std::function<void()>& requestRead) {
        requestRead();
        stream.write("served");
    };
    rlimit original{};
    ::getrlimit(RLIMIT_NPROC, &original);
    rlimit none = original;
    none.rlim_cur = 0;
    if (::setrlimit(RLIMIT_NPROC, &none) != 0) endChild("cannot lower the limit");
    std::optional<AcceptFailure> failure;
    try {
        threads.start(std::move(*first), answer);
    } catch (const AcceptFailure& e) {
        failure = e;
    }
    ::setrlimit(RLIMIT_NPROC, &original);
    if (!failure) endChild("the thread started all the same");
    if (!failure->passing()) endChild("not a passing failure: " + failure->text());
    if (threads.running() != 0) endChild("the connection counts as running");
    std::string nothing;
    refused.readToEnd(nothing);
    if (!nothing.empty()) endChild("the refused connection got " + nothing);

    TcpStream served = connectTcp("127.0.0.1", listener.port());
    threads.start(std::move(*listener.accept()), answer);
    std::string text;
    served.readToEnd(text);
    if (text != "served") endChild("the next connection got " + text);
    // Nothing left counted: the stop does not wait out its limit.
    if (!threads.finish(std::chrono::steady_clock::now() + 20s)) endChild("the stop missed its limit");
    endChild("all held");
}

TEST(ConnectionThreadsDeathTest, AThreadThatCannotStartClosesItsConnectionAndCountsForNothing) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(startWithoutThreadsThenWithThem(), ::testing::ExitedWithCode(0), "all held");
}

}  // namespace
}  // namespace qg
