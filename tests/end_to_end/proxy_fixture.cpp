/*
 * Prepares a scratch folder, runs the program in it on a port of its own and exchanges single HTTP
 * requests with it. The constructor lays out the folder and startProxy launches the program,
 * trying again on a new port if the first was taken. Requests go out as plain text to the current
 * port, and parseAnswer splits the bytes that come back. TearDown ends a program that is still
 * running and searches its console for sanitizer reports.
 */
#include "end_to_end/proxy_fixture.h"

#include <signal.h>
#include <sys/stat.h>

#include <filesystem>
#include <thread>

#include "http/tcp_stream.h"

namespace qg::test {

// Bytes without a blank line after the headers give an empty answer with status 0, so a connection
// cut short fails a status check.
BrowserAnswer parseAnswer(const std::string& bytes) {
    BrowserAnswer answer;
    std::size_t headEnd = bytes.find("\r\n\r\n");
    if (headEnd == std::string::npos) return answer;
    // Keeps the line break of the last header, so every line in head ends in one and the searches
    // in the loop always find an end.
    std::string head = bytes.substr(0, headEnd + 2);
    answer.body = bytes.substr(headEnd + 4);
    std::size_t lineEnd = head.find("\r\n");
    answer.statusLine = head.substr(0, lineEnd);
    // "HTTP/1.1 " takes nine characters, so the status is at positions 9 to 11 and the line needs
    // at least 12.
    if (answer.statusLine.size() >= 12) answer.status = std::stoi(answer.statusLine.substr(9, 3));
    for (std::size_t start = lineEnd + 2; start < head.size();) {
        std::size_t end = head.find("\r\n", start);
        std::string line = head.substr(start, end - start);
        std::size_t colon = line.find(": ");
        if (colon != std::string::npos)
            answer.headers.emplace_back(line.substr(0, colon), line.substr(colon + 2));
        start = end + 2;
    }
    return answer;
}

// The listener closes on return, so the port is free but not reserved.
std::uint16_t freePort() {
    TcpListener listener(0);
    return listener.port();
}

ProxyTest::ProxyTest() : port(freePort()) {
    namespace fs = std::filesystem;
    fs::create_directories(folder / "scripts");
    fs::create_directories(folder / "cache/data");
    fs::create_directories(folder / "bin");
    for (const auto& script : fs::directory_iterator(fs::path(QUILLGATE_SOURCE_DIR) / "examples/scripts"))
        fs::copy_file(script.path(), fs::path(folder / "scripts") / script.path().filename());
    // The script writes to standard error, which RunningProgram collects as console text;
    // waitUntilServingOrLostThePort looks for this wording.
    writeFileBytes(folder / "bin/xdg-open", "#!/bin/sh\necho \"stand-in browser: $1\" >&2\n");
    ::chmod((folder / "bin/xdg-open").c_str(), 0755);
}

void ProxyTest::TearDown() {
    // Comes first, because a handler held at a gate could keep the program from finishing its
    // stop.
    for (Gate& gate : gates) gate.open();
    if (!program) return;
    if (!program->waitForExit(0ms)) {
        program->sendSignal(SIGTERM);
        EXPECT_EQ(program->waitForExit(), 130) << console();
    }
    for (const char* report : {"runtime error:", "Sanitizer"})
        EXPECT_EQ(console().find(report), std::string::npos) << console();
}

std::map<std::string, std::optional<std::string>> ProxyTest::baseSettings() const {
    const char* path = std::getenv("PATH");
    return {{"QUILLGATE_SERVER", game.address()},
            {"QUILLGATE_DIRECTORY", folder.path()},
            {"QUILLGATE_PORT", std::to_string(port)},
            {"PATH", folder / "bin" + ":" + (path ? path : "/usr/bin:/bin")}};
}

void ProxyTest::startProxy(std::map<std::string, std::optional<std::string>> settings,
                           bool waitUntilServing) {
    // A free port may be taken by another test's program between our look and
    // the program's bind: the program then ends at once, and starts again on
    // another port, a few times at most.
    for (int attempt = 1;; ++attempt) {
        // Built anew in each round, since port changes after a lost one. A given setting replaces
        // the base one of the same name, and one without a value removes the variable from the
        // program's environment.
        auto all = baseSettings();
        for (auto& [name, value] : settings) all[name] = value;
        program = std::make_unique<RunningProgram>(folder.path(), all);
        if (!waitUntilServing || waitUntilServingOrLostThePort() || attempt == 3) return;
        port = freePort();
    }
}

// True means only that another port would not help: it is also returned after a failure has been
// recorded.
bool ProxyTest::waitUntilServingOrLostThePort() {
    auto lostThePort = [&] {
        return program->waitForExit(0ms) &&
               program->console().find(": Address already in use\n") != std::string::npos;
    };
    if (testingBuiltProgram()) {
        // This wait ends early when the console closes, so a program that dies at once does not
        // use up the time limit.
        if (program->waitForConsole("stand-in browser: http://localhost:" + std::to_string(port) + "/"))
            return true;
        if (lostThePort()) return false;
        ADD_FAILURE() << program->console();
        return true;
    }
    // Another build opens the browser its own way: ask until the proxy answers other than "loading".
    for (auto deadline = std::chrono::steady_clock::now() + 60s;; std::this_thread::sleep_for(10ms)) {
        if (std::chrono::steady_clock::now() >= deadline || program->waitForExit(0ms)) {
            if (lostThePort()) return false;
            ADD_FAILURE() << program->console();
            return true;
        }
        try {
            if (get("/favicon.ico").status == 200) return true;
        } catch (const Failure&) {
            // not listening yet
        }
    }
}

BrowserAnswer ProxyTest::get(const std::string& target, const Headers& headers) {
    std::string request = "GET " + target + " HTTP/1.1\r\nHost: localhost\r\n";
    for (const auto& [name, value] : headers) request += name + ": " + value + "\r\n";
    return parseAnswer(roundTrip(port, request + "\r\n"));
}

BrowserAnswer ProxyTest::post(const std::string& target, const std::string& body, const Headers& headers) {
    std::string request = "POST " + target + " HTTP/1.1\r\nHost: localhost\r\n";
    for (const auto& [name, value] : headers) request += name + ": " + value + "\r\n";
    request +=
        "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " + std::to_string(body.size()) +
        "\r\n\r\n" + body;
    return parseAnswer(roundTrip(port, request));
}

BrowserAnswer ProxyTest::logInAsBob() {
    BrowserAnswer answer = post("/login.php", "loginname=Bob&password=&response=a1b2c3");
    // Cuts the attributes off: "PHPSESSID=standinbob; path=/" becomes "PHPSESSID=standinbob". An
    // answer without the header leaves the earlier cookie in place.
    for (const auto& [name, value] : answer.headers)
        if (name == "Set-Cookie") bobsCookie = value.substr(0, value.find(';'));
    return answer;
}

bool ProxyTest::waitForFileText(const std::string& name, const std::string& text,
                                std::chrono::milliseconds limit) const {
    auto deadline = std::chrono::steady_clock::now() + limit;
    // The file is read before the clock is checked, so even a limit of zero looks once.
    while (readFileBytes(path(name)).find(text) == std::string::npos) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

void ProxyTest::writeScript(const std::string& name, const std::string& text) const {
    writeFileBytes(folder / ("scripts/" + name), text);
}

}  // namespace qg::test
