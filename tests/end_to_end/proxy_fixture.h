#pragma once
// An end-to-end test's world: a scratch working folder (also the data folder)
// laid out as `make run` lays it out, the stand-in game on a loopback port, the
// program under test on a free port of its own, and plain HTTP to it over
// sockets. A browser launcher of our own is first on the program's PATH: the
// program calls it once its start-up data update is done, and the line it
// prints on the program's console tells the test that the proxy is serving.
#include <gtest/gtest.h>

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "end_to_end/running_program.h"
#include "http/message.h"
#include "platform/scratch_folder.h"
#include "support/gate.h"
#include "support/stand_in_game.h"
#include "support/stand_in_kingdom.h"
#include "support/stream_pair.h"

namespace qg::test {

// An answer as the browser received it.
struct BrowserAnswer {
    int status = 0;
    std::string statusLine;
    Headers headers;
    std::string body;
};

BrowserAnswer parseAnswer(const std::string& bytes);

// A free loopback port, as the system hands one out.
std::uint16_t freePort();

class ProxyTest : public ::testing::Test {
  protected:
    ProxyTest();
    // Opens every gate, interrupts a program still running and checks that it
    // ended as it should, and that no sanitizer of a checked build found a fault in it.
    void TearDown() override;

    // A gate for the stand-in's handlers. It lives as long as the stand-in, and
    // is opened at the latest when the test ends.
    Gate& newGate() { return gates.emplace_back(); }
    // The small game of the tests on the stand-in.
    StandInKingdom& playTheKingdom() { return kingdom.emplace(game); }

    // Starts the program with QUILLGATE_SERVER at the stand-in and the given
    // further settings, and waits until it serves (unless told not to).
    void startProxy(std::map<std::string, std::optional<std::string>> settings = {},
                    bool waitUntilServing = true);
    // The settings that startProxy gives on its own.
    std::map<std::string, std::optional<std::string>> baseSettings() const;
    // Waits until the program serves; false when it ended because another
    // program took its port first. Any other end is a failure of the test.
    bool waitUntilServingOrLostThePort();

    BrowserAnswer get(const std::string& target, const Headers& headers = {});
    BrowserAnswer post(const std::string& target, const std::string& body, const Headers& headers = {});

    // Logs Bob in through the program, keeping the session cookie that the login gives.
    BrowserAnswer logInAsBob();
    // A page in the session of Bob's latest login.
    BrowserAnswer visit(const std::string& target) { return get(target, {{"Cookie", bobsCookie}}); }

    void writeScript(const std::string& name, const std::string& text) const;
    // Waits until the file in the working folder holds the text, looking again
    // every few milliseconds; false when it still does not after the limit.
    bool waitForFileText(const std::string& name, const std::string& text,
                         std::chrono::milliseconds limit = 20s) const;
    std::string path(const std::string& name) const { return folder / name; }
    std::string console() const { return program->console(); }

    ScratchFolder folder;
    // These outlive the stand-in, whose handlers use them until it has ended.
    std::list<Gate> gates;
    std::optional<StandInKingdom> kingdom;
    StandInGame game;
    std::uint16_t port;
    std::unique_ptr<RunningProgram> program;
    // The Cookie header value of Bob's latest login.
    std::string bobsCookie = bobCookie;
};

}  // namespace qg::test
