/*
 * Splits the command line into options and plain values, and converts an option's text only when a
 * command asks for it. Lookups without a fallback throw when the option is absent, and numbers()
 * hands each item to number() so that both refuse the same malformed text.
 */
#include "arguments.h"

#include <algorithm>
#include <charconv>

#include "base/failure.h"

namespace bench {

Arguments parseArguments(int argc, char** argv) {
    Arguments arguments;
    for (int i = 2; i < argc; ++i) {
        std::string word = argv[i];
        if (!word.starts_with("--")) {
            arguments.values.push_back(std::move(word));
            continue;
        }
        if (i + 1 == argc) throw qg::Failure("option " + word + " has no value");
        // The next word is the value whatever it looks like, so a value may itself begin with
        // "--". A repeated option keeps its last value.
        arguments.options[word.substr(2)] = argv[++i];
    }
    return arguments;
}

std::string Arguments::text(const std::string& name) const {
    auto it = options.find(name);
    if (it == options.end()) throw qg::Failure("option --" + name + " is missing");
    return it->second;
}

std::string Arguments::text(const std::string& name, const std::string& fallback) const {
    auto it = options.find(name);
    return it == options.end() ? fallback : it->second;
}

long Arguments::number(const std::string& name) const {
    std::string value = text(name);
    long n = 0;
    auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), n);
    // from_chars alone would read "12x" as 12; requiring the end of the text refuses it.
    if (error != std::errc() || end != value.data() + value.size())
        throw qg::Failure("option --" + name + " is not a whole number: " + value);
    return n;
}

std::vector<long> Arguments::numbers(const std::string& name) const {
    std::vector<long> list;
    const std::string all = text(name);
    // For "12,34" start goes 0, 3, 6 and stops past the size of 5. A start equal to the size still
    // reads an empty item, so "12," fails in number().
    for (std::size_t start = 0; start <= all.size();) {
        std::size_t comma = std::min(all.find(',', start), all.size());
        Arguments item;
        item.options[name] = all.substr(start, comma - start);
        list.push_back(item.number(name));
        start = comma + 1;
    }
    return list;
}

long Arguments::number(const std::string& name, long fallback) const {
    return options.contains(name) ? number(name) : fallback;
}

}  // namespace bench
