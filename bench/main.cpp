// quillgate_bench: the measuring half of `make bench` (bench/run_bench.py is
// the other half, which starts the servers and judges the figures). Each
// command does one measurement or one preparation and prints its numbers as
// plain lines for the driver to read.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string_view>

#include "arguments.h"
#include "base/failure.h"
#include "log_generation.h"
#include "logs/log_viewer.h"
#include "lua_passes.h"
#include "page_timing.h"
#include "platform/platform.h"
#include "process_sample.h"
#include "state_preparation.h"

namespace bench {
namespace {

std::string fileBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) throw qg::Failure("cannot read " + path);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

// A way is "COOKIE@URL"; the cookie part may be empty.
PageRequest wayRequest(const std::string& way) {
    std::size_t at = way.find('@');
    if (at == std::string::npos) throw qg::Failure("a way is COOKIE@URL: " + way);
    std::optional<std::string> cookie;
    if (at > 0) cookie = way.substr(0, at);
    return loopbackRequest(way.substr(at + 1), cookie);
}

void printTimes(std::string_view label, const std::vector<double>& times) {
    std::printf("%.*s", static_cast<int>(label.size()), label.data());
    for (double t : times) std::printf(" %.4f", t);
    std::printf("\n");
    std::fflush(stdout);
}

void prepare(const Arguments& args) {
    prepareLoggedInCharacter({args.text("cookie"), args.text("name"), args.text("server"),
                              args.text("automation") == "yes",
                              static_cast<int>(args.number("entries", 100))});
}

void timeWays(const Arguments& args) {
    TimingPlan plan;
    for (const std::string& way : args.values) plan.ways.push_back(wayRequest(way));
    plan.expectedBody = fileBytes(args.text("expect"));
    plan.warmupRounds = static_cast<int>(args.number("warmup", plan.warmupRounds));
    plan.rounds = static_cast<int>(args.number("rounds", plan.rounds));
    plan.pause = std::chrono::milliseconds(args.number("pause-ms", plan.pause.count()));
    auto times = timeInterleaved(plan);
    for (std::size_t way = 0; way < times.size(); ++way) printTimes("way " + std::to_string(way), times[way]);
}

// Pages back to back, to each way in turn; each way's process is sampled
// before its first page and every so many pages. "--pid" lists the ways'
// processes in the ways' order, separated by commas.
void soak(const Arguments& args) {
    if (args.values.empty()) throw qg::Failure("soak takes at least one way");
    std::vector<PageRequest> requests;
    for (const std::string& way : args.values) requests.push_back(wayRequest(way));
    const std::vector<long> pids = args.numbers("pid");
    if (pids.size() != requests.size()) throw qg::Failure("soak needs one --pid for each way");
    const std::string expected = fileBytes(args.text("expect"));
    const long pages = args.number("pages", 10'000);
    const long every = args.number("every", 100);
    std::vector<std::vector<double>> times(requests.size());
    for (long page = 0; page <= pages; ++page) {
        for (std::size_t way = 0; way < requests.size(); ++way) {
            if (page % every == 0) {
                ProcessSample s = sampleProcess(static_cast<int>(pids[way]));
                std::printf("sample %zu %ld %ld %ld %ld\n", way, page, s.residentKilobytes, s.threads,
                            s.descriptors);
                std::fflush(stdout);
            }
            if (page == pages) continue;
            PageAnswer answer = getPage(requests[way]);
            checkAnswer(requests[way], answer, expected);
            times[way].push_back(answer.milliseconds);
        }
    }
    for (std::size_t way = 0; way < times.size(); ++way)
        printTimes("times " + std::to_string(way), times[way]);
}

// Whether the character's state database holds every entry of its state files
// with the same value, read with the proxy's own code from QUILLGATE_DIRECTORY.
void checkState(const Arguments& args) {
    StateCheck check = checkStoredState(args.text("cookie"));
    std::printf("state %ld %ld %ld\n", check.entries, check.missing,
                check.differing);  // entries, missing, differing
}

void makeLog(const Arguments& args) {
    LogPlan plan{args.text("name"), args.text("ascension", "1"),
                 static_cast<std::uintmax_t>(args.number("megabytes", 200)) * 1'000'000};
    std::printf("entries %ld\n", writeDetailedLog(plan));
}

// The viewer's page of one log; the console's trace lines go to standard
// output, the page's size and time to standard error.
void view(const Arguments& args) {
    auto start = std::chrono::steady_clock::now();
    std::string page = qg::customLogsPage(args.text("log"));
    std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - start;
    std::fprintf(stderr, "page %zu bytes in %.1f ms\n", page.size(), elapsed.count());
}

void passes(const Arguments& args) {
    printTimes("passes", timeLuaPasses(args.text("scripts"), fileBytes(args.text("page")),
                                       static_cast<int>(args.number("rounds", 200))));
}

struct Command {
    std::string_view name;
    void (*run)(const Arguments&);
};

constexpr Command commands[] = {
    {"prepare", prepare}, {"time", timeWays},          {"soak", soak}, {"make-log", makeLog}, {"view", view},
    {"passes", passes},   {"check-state", checkState},
};

}  // namespace
}  // namespace bench

int main(int argc, char** argv) {
    // Measured with the allocator set up as the proxy sets it up.
    qg::platform::tuneAllocator();
    if (argc < 2) {
        std::fprintf(stderr,
                     "usage: quillgate_bench prepare|time|soak|make-log|view|passes|check-state [--option "
                     "value]... [way]...\n");
        return 2;
    }
    for (const bench::Command& command : bench::commands) {
        if (command.name != argv[1]) continue;
        try {
            command.run(bench::parseArguments(argc, argv));
            return 0;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "quillgate_bench %s: %s\n", argv[1], e.what());
            return 1;
        }
    }
    std::fprintf(stderr, "quillgate_bench: no command %s\n", argv[1]);
    return 2;
}
