/*
 * Samples a process from Linux's /proc: memory and threads come from lines of its status file,
 * descriptors from counting the entries of its fd folder.
 */
#include "process_sample.h"

#include <filesystem>
#include <fstream>
#include <string>

#include "base/failure.h"

namespace bench {
namespace {

long statusField(const std::string& text, const std::string& name) {
    // The newline ties the name to the start of a line; sampleProcess() puts one before the text
    // so that the first line can match too. For "VmRSS:\t 1234 kB" the number starts 7 characters
    // on, and stol skips the blanks and stops before "kB".
    std::size_t at = text.find("\n" + name + ":");
    if (at == std::string::npos) throw qg::Failure("no " + name + " in the process status");
    return std::stol(text.substr(at + name.size() + 2));
}

}  // namespace

ProcessSample sampleProcess(int pid) {
    const std::string folder = "/proc/" + std::to_string(pid);
    std::ifstream file(folder + "/status");
    if (!file) throw qg::Failure("process " + std::to_string(pid) + " is gone");
    std::string text = "\n" + std::string(std::istreambuf_iterator<char>(file), {});

    ProcessSample sample;
    sample.residentKilobytes = statusField(text, "VmRSS");
    sample.threads = statusField(text, "Threads");
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder + "/fd"))
        ++sample.descriptors;
    return sample;
}

}  // namespace bench
