/*
 * Runs TcpStream and TcpListener over real sockets and checks how reads end: with data, at the end
 * of input, at a limit, or by timeout, reset or interrupt. connectedPair gives two joined streams,
 * so a single thread can write on one and then read on the other; only the interrupt and
 * listener-close tests need a second thread.
 */
#include "http/tcp_stream.h"

#include <gtest/gtest.h>

#include <thread>

#include "support/stream_pair.h"
#include "unresolvable_host.h"

namespace qg {
namespace {

using test::connectedPair;
using namespace std::chrono_literals;

TEST(TcpStream, ReadsLinesCountsAndTheRestUntilTheEnd) {
    auto [client, server] = connectedPair();
    client.write("first\r\nsecond\nbody-bytes", "-and-more");
    client.close();

    // The line end is part of the returned line, so a caller can tell a finished line from one cut
    // off by the end of input.
    EXPECT_EQ(server.readLine(100), "first\r\n");
    EXPECT_EQ(server.readLine(100), "second\n");
    std::string out;
    EXPECT_EQ(server.read(4, out), 4u);
    EXPECT_EQ(out, "body");
    // Reads append to out: the "body" read before stays in front.
    server.readToEnd(out);
    EXPECT_EQ(out, "body-bytes-and-more");
    EXPECT_EQ(server.readLine(100), std::nullopt);
    EXPECT_EQ(server.read(10, out), 0u);
}

TEST(TcpStream, GivesWhatArrivedWhenTheInputEndsEarly) {
    auto [client, server] = connectedPair();
    client.write("no line end");
    client.close();
    EXPECT_EQ(server.readLine(100), "no line end");

    auto [client2, server2] = connectedPair();
    client2.write("abc");
    client2.close();
    std::string out;
    EXPECT_EQ(server2.read(1'000'000'000, out), 3u);  // no reservation of the asked-for count
    EXPECT_EQ(out, "abc");
}

TEST(TcpStream, RefusesALineLongerThanItsLimit) {
    auto [client, server] = connectedPair();
    client.write("0123456789\n");
    try {
        // The limit counts the line end too: ten digits plus the line feed are 11 bytes and fail
        // at 10, while the nine digits below make exactly 10 and pass.
        server.readLine(10);
        FAIL() << "a long line was accepted";
    } catch (const StreamFailure& failure) {
        EXPECT_EQ(failure.kind(), StreamFailure::Kind::tooLong);
    }
    auto [client2, server2] = connectedPair();
    client2.write("012345678\n");
    EXPECT_EQ(server2.readLine(10), "012345678\n");
}

TEST(TcpStream, ASilentPeerEndsInATimeout) {
    auto [client, server] = connectedPair({1'000ms, 50ms});
    try {
        server.readLine(100);
        FAIL() << "the read did not end";
    } catch (const StreamFailure& failure) {
        EXPECT_EQ(failure.kind(), StreamFailure::Kind::timeout);
        EXPECT_STREQ(failure.what(), "nothing arrived for 50 ms");
    }
}

TEST(TcpStream, TellsAResetFromAClose) {
    auto [client, server] = connectedPair();
    client.write("x");
    client.abort();
    std::string out;
    try {
        // Two reads, because the first may still deliver the "x" sent ahead of the reset; the
        // failure may come from either.
        server.read(10, out);
        server.read(10, out);
        FAIL() << "a reset went unnoticed";
    } catch (const StreamFailure& failure) {
        EXPECT_EQ(failure.kind(), StreamFailure::Kind::reset);
    }
}

TEST(TcpStream, AnInterruptFromAnotherThreadEndsAWaitingRead) {
    auto [client, server] = connectedPair();
    // The interrupt may come before the read starts or while it waits; both have to end in a
    // failure, so the outcome does not hang on timing.
    std::thread interrupter([&] { server.interrupt(); });
    EXPECT_THROW(server.readLine(100), StreamFailure);
    interrupter.join();
    EXPECT_THROW(server.readLine(100), StreamFailure);  // and every later one
}

// A loopback peer's close or bytes are in our socket by the time its call returns.
TEST(TcpStream, IsIdleOnlyWhileThePeerKeepsItOpenAndSilent) {
    auto [client, server] = connectedPair();
    EXPECT_TRUE(client.isIdle());
    server.write("unasked");
    EXPECT_FALSE(client.isIdle());

    auto [client2, server2] = connectedPair();
    server2.close();
    EXPECT_FALSE(client2.isIdle());
}

TEST(TcpStream, WritesAfterThePeerLeftFailWithoutEndingTheProgram) {
    auto [client, server] = connectedPair();
    server.close();
    // A megabyte at a time, up to 16 times: the first writes may still be taken into the socket
    // buffers, so the failure can come some rounds later.
    std::string big(1 << 20, 'x');
    EXPECT_THROW(
        {
            for (int i = 0; i < 16; ++i) client.write(big);
        },
        StreamFailure);
}

TEST(Connect, NamesTheHostThatCannotBeFoundOrTheAddressThatRefuses) {
    try {
        connectTcp(test::unresolvableHost, 80);
        FAIL();
    } catch (const Failure& failure) {
        EXPECT_EQ(failure.what(),
                  "openTCPConnection: host lookup failure for \"" + test::unresolvableHost + "\"");
    }
    std::uint16_t port = TcpListener(0).port();  // closed again at once
    try {
        connectTcp("127.0.0.1", port);
        FAIL();
    } catch (const Failure& failure) {
        // Only the start of the message is compared; whatever follows the port is left open.
        EXPECT_EQ(
            std::string(failure.what()).rfind("could not connect to 127.0.0.1:" + std::to_string(port), 0),
            0u)
            << failure.what();
    }
}

TEST(TcpListener, CloseFromAnotherThreadEndsAWaitingAccept) {
    TcpListener listener(0);
    // close() may run before accept() does; accept() must give nothing either way.
    std::thread closer([&] { listener.close(); });
    EXPECT_EQ(listener.accept(), std::nullopt);
    closer.join();
    EXPECT_EQ(listener.accept(), std::nullopt);
}

TEST(TcpListener, APortInUseIsAFailure) {
    TcpListener first(0);
    EXPECT_THROW(TcpListener second(first.port()), Failure);
}

}  // namespace
}  // namespace qg
