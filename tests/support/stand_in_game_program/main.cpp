// The stand-in game as a program of its own, for trying the proxy without an
// account or the network: the small game of the tests and the game data files
// on a loopback port. It writes the settings that point the proxy at it to the
// file named by its first argument, one "export NAME='value'" line each, and
// serves until it is interrupted.
//
//   stand_in_game SETTINGS-FILE [PORT]
#include <pthread.h>
#include <signal.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

#include "support/stand_in_data_files.h"
#include "support/stand_in_game.h"
#include "support/stand_in_kingdom.h"

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::cerr << "usage: stand_in_game SETTINGS-FILE [PORT]\n";
        return 2;
    }
    // The signals wait for sigwait below, in this thread only.
    sigset_t stopping;
    sigemptyset(&stopping);
    sigaddset(&stopping, SIGINT);
    sigaddset(&stopping, SIGTERM);
    sigaddset(&stopping, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &stopping, nullptr);

    int port = argc == 3 ? std::stoi(argv[2]) : 0;
    qg::test::StandInGame game(static_cast<std::uint16_t>(port));
    qg::test::StandInKingdom kingdom(game);
    qg::test::serveStandInDataFiles(game);

    const std::string file = argv[1];
    {
        std::ofstream settings(file + ".tmp");
        settings << "export QUILLGATE_SERVER='" << game.address() << "'\n";
        for (const auto& [name, value] : qg::test::standInDataSettings(game.address()))
            settings << "export " << name << "='" << value << "'\n";
    }
    std::rename((file + ".tmp").c_str(), file.c_str());
    std::cout << "The stand-in game is at " << game.address() << std::endl;

    int signal = 0;
    sigwait(&stopping, &signal);
    return 0;
}
