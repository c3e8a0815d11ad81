#pragma once
// The command line of quillgate_bench: a command word, then "--name value"
// pairs and plain values in any order. A missing or malformed option is a
// Failure that names it.
#include <map>
#include <string>
#include <vector>

namespace bench {

struct Arguments {
    std::map<std::string, std::string> options;
    std::vector<std::string> values;

    std::string text(const std::string& name) const;
    std::string text(const std::string& name, const std::string& fallback) const;
    long number(const std::string& name) const;
    long number(const std::string& name, long fallback) const;
    // A list option, its items separated by commas: "--pid 12,34".
    std::vector<long> numbers(const std::string& name) const;
};

// The arguments after the command word.
Arguments parseArguments(int argc, char** argv);

}  // namespace bench
