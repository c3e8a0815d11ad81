#include "http/page_fetch.h"

#include <gtest/gtest.h>

#include "base/literal.h"
#include "support/console_capture.h"
#include "support/stand_in_game.h"

namespace qg {
namespace {

using test::StandInGame;

using Fetch = FetchResult (*)(const Uri&, const std::optional<FormParams>&, const FetchConnection&,
                              const FetchLimits&);

struct Fetcher {
    const char* name;
    Fetch fetch;
    const char* cookieLine;
};
const Fetcher single{"single", httpRequestSingle, "set-cookie_single: "};
const Fetcher pipe{"pipe", httpRequestPipe, "set-cookie_pipe: "};
const Fetcher both[] = {single, pipe};

// A stand-in game and a channel to it, with a session cookie of "PHPSESSID=old".
struct Game {
    // Members are initialised in the order they stand, and channel and connection both read
    // server, so server must come first; it is also destroyed last, after the channel connected to
    // it.
    StandInGame server;
    ConnectionChannelPtr channel = openConnectionChannel(server.address());
    FetchConnection connection{"PHPSESSID=old", "ua", server.uri(), channel};

    FetchResult fetch(const Fetcher& f, const std::string& address,
                      const std::optional<FormParams>& params = std::nullopt) {
        return f.fetch(uriFromString(address), params, connection, {});
    }
    std::optional<std::string> cookieOf(std::size_t request) {
        return findHeader(server.requests().at(request).request.headers, "Cookie");
    }
    // The server's address already ends in a slash, so the path's own is dropped: "/c.php" is
    // appended as "c.php".
    std::string at(const std::string& path) { return server.address() + path.substr(1); }
};

TEST(PageFetch, AnAnswerWithoutRedirectGivesItsBodyAddressAndHeaders) {
    for (const Fetcher& f : both) {
        Game game;
        game.server.on("/main.php", test::answer(200, {{"X-Game", "1"}}, "<html>main</html>"));
        test::ConsoleCapture console;
        FetchResult result = game.fetch(f, "/main.php?x=1");
        EXPECT_EQ(result.text, "<html>main</html>") << f.name;
        EXPECT_EQ(result.uri, uriFromString(game.at("/main.php?x=1"))) << f.name;
        EXPECT_EQ(result.headers, (Headers{{"X-Game", "1"}, {"Content-Length", "17"}})) << f.name;
        EXPECT_EQ(console.text(), "") << f.name;
        EXPECT_EQ(game.cookieOf(0), "PHPSESSID=old") << f.name;
    }
}

TEST(PageFetch, ARedirectCarriesTheCookieItSetsIntoTheRequestThatFollows) {
    for (const Fetcher& f : both) {
        Game game;
        // Two cookies are set, but the follow-up carries only "PHPSESSID=new1": the attributes
        // after the first semicolon are cut, and "other=2" is neither sent nor printed, though
        // both headers stay in the result in full.
        game.server.on("/login.php", test::redirect("/main.php", 302,
                                                    {{"Set-Cookie", "PHPSESSID=new1; path=/; httponly"},
                                                     {"Set-Cookie", "other=2"}}));
        game.server.on("/main.php", test::page("main"));
        test::ConsoleCapture console;
        FetchResult result = game.fetch(f, "/login.php", FormParams{{"loginname", "bob"}});
        EXPECT_EQ(console.text(), std::string(f.cookieLine) + "PHPSESSID=***\n") << f.name;
        EXPECT_EQ(game.cookieOf(1), "PHPSESSID=new1") << f.name;
        EXPECT_EQ(result.text, "main");
        EXPECT_EQ(result.uri, uriFromString(game.at("/main.php")));

        Headers redirectPairs = {{"Set-Cookie", "PHPSESSID=new1; path=/; httponly"},
                                 {"Set-Cookie", "other=2"}};
        // The two fetchers differ here: the channel one also keeps each redirect's Location pair,
        // while the single one keeps just the Set-Cookie pairs.
        if (f.fetch == httpRequestPipe) redirectPairs.emplace_back("Location", "/main.php");
        Headers expected = redirectPairs;
        expected.insert(expected.end(),
                        {{"Content-Type", "text/html; charset=UTF-8"}, {"Content-Length", "4"}});
        EXPECT_EQ(printed(result.headers), printed(expected)) << f.name;
    }
}

// A lone carriage return stays inside a header value as read; a redirecting
// host must not get it into a header line of the request that follows.
TEST(PageFetch, ACookieSetWithALineBreakIsCutThere) {
    for (const Fetcher& f : both) {
        Game game;
        // Cutting at the semicolon alone would leave the X-Injected text in the cookie, so the cut
        // has to come at the carriage return, which stands first.
        game.server.on("/a.php",
                       test::raw("HTTP/1.1 302 Found\r\nLocation: /b.php\r\n"
                                 "Set-Cookie: s=1\rX-Injected: yes; path=/\r\nContent-Length: 0\r\n\r\n"));
        game.server.on("/b.php", test::page("b"));
        test::ConsoleCapture console;
        EXPECT_EQ(game.fetch(f, "/a.php").text, "b") << f.name;
        EXPECT_EQ(console.text(), std::string(f.cookieLine) + "s=***\n") << f.name;
        EXPECT_EQ(game.cookieOf(1), "s=1") << f.name;
        EXPECT_EQ(game.server.requests().at(1).raw.find("X-Injected"), std::string::npos) << f.name;
    }
}

TEST(PageFetch, FollowsRedirectsAsGetsOnTheServerWithTheCookieItHas) {
    for (const Fetcher& f : both) {
        Game game;
        game.server.on("/dir/act.php", test::redirect("next.php"));  // relative to the server, not to /dir/
        game.server.on("/next.php", test::page("next"));
        FetchResult result = game.fetch(f, "/dir/act.php", FormParams{{"action", "x y"}});
        auto requests = game.server.requests();
        ASSERT_EQ(requests.size(), 2u) << f.name;
        EXPECT_EQ(requests[0].request.method, "POST");
        EXPECT_EQ(requests[0].request.body, "action=x+y");
        // Comparing the whole raw request shows that nothing of the POST survives the redirect: no
        // body, no Content-Length and no Content-Type, just the cookie the connection began with.
        EXPECT_EQ(requests[1].raw,
                  "GET /next.php HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(game.server.port()) +
                      "\r\nUser-Agent: ua\r\nCookie: PHPSESSID=old\r\n\r\n")
            << f.name;
        EXPECT_EQ(result.uri, uriFromString(game.at("/next.php"))) << f.name;
    }
}

TEST(PageFetch, KeepsTheLocationAndCookiePairsOfEachRedirectThroughTheChannel) {
    Game game;
    game.server.on("/a.php", test::redirect("/b.php", 301, {{"Set-Cookie", "s=1"}, {"X-Dropped", "1"}}));
    game.server.on("/b.php", test::redirect("/c.php", 303));
    game.server.on("/c.php", test::answer(200, {{"set-cookie", "s=3"}}, "c"));
    FetchResult result = game.fetch(pipe, "/a.php");
    EXPECT_EQ(printed(result.headers), R"([("Set-Cookie","s=1"),("Location","/b.php"),("Location","/c.php"),)"
                                       R"(("Set-Cookie","s=3"),("Content-Length","1")])");
    EXPECT_EQ(game.cookieOf(1), "s=1");
    // The second redirect sets no cookie, so the one from the first is still sent. The "s=3" of
    // the last answer appears in the result but has no further request to go into.
    EXPECT_EQ(game.cookieOf(2), "s=1");
}

TEST(PageFetch, AnAbsoluteRedirectLeavesTheChannelAndItsPairsBehind) {
    Game game;
    game.server.on("/a.php", test::redirect("/b.php", 302, {{"Set-Cookie", "s=1"}}));
    // This address is a full one, even though it names the same server, and from here on pairs are
    // gathered the way the single fetcher does it. The result keeps "s=1" and "/b.php" from
    // before, loses this redirect's "s=2", and of the next redirect keeps "s=3" without its
    // Location.
    game.server.on("/b.php", test::redirect(game.at("/c.php"), 302, {{"Set-Cookie", "s=2"}}));
    game.server.on("/c.php", test::redirect("/d.php", 302, {{"Set-Cookie", "s=3"}}));
    game.server.on("/d.php", test::page("d"));
    FetchResult result = game.fetch(pipe, "/a.php");
    EXPECT_EQ(printed(result.headers),
              R"([("Set-Cookie","s=1"),("Location","/b.php"),("Set-Cookie","s=3"),)"
              R"(("Content-Type","text/html; charset=UTF-8"),("Content-Length","1")])");
    EXPECT_EQ(game.cookieOf(3), "s=3");
}

TEST(PageFetch, FailsOnARedirectWithoutAnAddress) {
    for (const Fetcher& f : both) {
        Game game;
        // A 304 has a 3xx status but brings no Location here, so it ends in a Failure and not in
        // an empty page.
        game.server.on("/cached.php", test::answer(304, {}, ""));
        game.server.on("/nowhere.php",
                       test::raw("HTTP/1.1 302 Found\r\nLocation: http://[::1\r\nContent-Length: 0\r\n\r\n"));
        EXPECT_THROW(game.fetch(f, "/cached.php"), Failure) << f.name;
        test::ConsoleCapture console;
        EXPECT_THROW(game.fetch(f, "/nowhere.php"), Failure) << f.name;
        EXPECT_EQ(console.text(), "parseuriref fail: \"http://[::1\"\n") << f.name;
    }
}

TEST(PageFetch, ALocationWithABlankIsTriedAgainWithAPlus) {
    for (const Fetcher& f : both) {
        Game game;
        // A blank is not allowed in a URI, so the first parse fails and is reported with the pwd
        // value masked; the second try reads "/b+c.php", which is the route set below.
        game.server.on(
            "/a.php",
            test::raw("HTTP/1.1 302 Found\r\nLocation: /b c.php?pwd=abc\r\nContent-Length: 0\r\n\r\n",
                      test::Reply::Then::keepOpen));
        game.server.on("/b+c.php", test::page("found"));
        test::ConsoleCapture console;
        EXPECT_EQ(game.fetch(f, "/a.php").text, "found") << f.name;
        EXPECT_EQ(console.text(), "parseuriref fail: \"/b c.php?pwd=***\"\n") << f.name;
    }
}

TEST(PageFetch, StopsAServerThatKeepsRedirecting) {
    for (const Fetcher& f : both) {
        Game game;
        game.server.on("/loop.php", test::redirect("/loop.php"));
        try {
            game.fetch(f, "/loop.php");
            ADD_FAILURE() << f.name << " followed the loop";
        } catch (const Failure& failure) {
            EXPECT_STREQ(failure.what(), "the server redirected more than 20 times") << f.name;
        }
        // One first request plus 20 followed redirects make 21; the redirect in the 21st answer is
        // the one refused.
        EXPECT_EQ(game.server.requests().size(), 21u) << f.name;
    }
}

// An https address fails and nothing goes out for it: the cookie stays home.
TEST(PageFetch, RefusesAddressesThatAreNotHttp) {
    for (const Fetcher& f : both) {
        Game game;
        std::string secure = "https://127.0.0.1:" + std::to_string(game.server.port());
        game.server.on("/a.php", test::redirect(secure + "/b.php"));
        game.server.on("/b.php", test::page("b"));
        EXPECT_THROW(game.fetch(f, secure + "/b.php"), Failure) << f.name;
        EXPECT_THROW(game.fetch(f, "/a.php"), Failure) << f.name;
        ASSERT_EQ(game.server.requests().size(), 1u) << f.name;
        EXPECT_EQ(game.server.requests()[0].request.target.path, "/a.php") << f.name;
    }
}

TEST(PageFetch, TheSessionCookieGoesOnlyToTheGamesOwnHosts) {
    struct Case {
        const char* server;
        const char* target;
        bool mayGo;
    };
    const Case cases[] = {
        {"http://www.example.com/", "http://www.example.com/a.php", true},
        {"http://www.example.com/", "http://WWW.Example.COM:8080/a.php", true},
        {"http://www.example.com/", "http://www2.example.com/a.php", true},
        {"http://dev.example.com/", "http://images.example.com/a.php", true},
        {"http://www.example.com/", "http://example.com/a.php", false},
        {"http://www.example.com/", "http://evil.com/a.php", false},
        {"http://www.example.com/", "http://www.example.com.evil.com/", false},
        {"http://www.example.com/", "http://notexample.com/", false},
        {"http://game.example.com/", "http://www.example.com/", false},
        {"http://www.com/", "http://x.com/", false},
        {"http://127.0.0.1:8080/", "http://127.0.0.1:9090/", true},
        {"http://127.0.0.1/", "http://localhost/", false},
        {"http://127.0.0.1/", "http://127.0.0.2/", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cookieMayGoTo(uriFromString(c.server), uriFromString(c.target)), c.mayGo)
            << c.server << " -> " << c.target;

    for (const Fetcher& f : both) {
        Game game;
        std::string elsewhere = "http://localhost:" + std::to_string(game.server.port());
        game.server.on("/a.php",
                       test::redirect(elsewhere + "/b.php", 302, {{"Set-Cookie", "PHPSESSID=new"}}));
        game.server.on("/b.php", test::redirect(game.at("/c.php")));
        game.server.on("/c.php", test::page("c"));
        EXPECT_EQ(game.fetch(f, "/a.php").text, "c") << f.name;
        EXPECT_EQ(game.cookieOf(1), std::nullopt) << f.name;
        // Withholding the cookie from one hop does not forget it: the value set by the first
        // redirect goes out once the chain is back on the game's host.
        EXPECT_EQ(game.cookieOf(2), "PHPSESSID=new") << f.name;
    }
}

TEST(PageFetch, AFailedExchangeEndsTheFetchWhateverCameBefore) {
    for (const Fetcher& f : both) {
        Game game;
        game.server.on("/a.php", test::redirect("/broken.php", 302, {{"Set-Cookie", "s=1"}}));
        // The gzip transfer coding cannot be read, so this exchange fails after a redirect that
        // worked; the fetch raises and gives back nothing of the earlier part.
        game.server.on("/broken.php", test::raw("HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip\r\n\r\n"));
        EXPECT_THROW(game.fetch(f, "/a.php"), Failure) << f.name;
    }
}

}  // namespace
}  // namespace qg
