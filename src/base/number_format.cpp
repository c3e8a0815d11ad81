// One-decimal numbers rounded on their shortest decimal digits, and padding.
#include "base/number_format.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace qg {
namespace {

// The number's digits in fixed notation, rounded half up to one decimal, without a sign.
std::string oneDecimalDigits(double magnitude) {
    // The shortest digits d1 d2 ... and exponent e such that magnitude = 0.d1d2... * 10^e.
    char buffer[64];
    auto end = std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific).ptr;
    std::string_view text(buffer, static_cast<std::size_t>(end - buffer));
    std::size_t e = text.find('e');
    std::string digits;
    for (char c : text.substr(0, e))
        if (c != '.') digits += c;
    int exponent = 0;
    std::from_chars(text.data() + e + (text[e + 1] == '+' ? 2 : 1), text.data() + text.size(), exponent);
    int pointAt = exponent + 1;

    std::string whole, fraction;
    if (pointAt > 0) {
        auto n = static_cast<std::size_t>(pointAt);
        whole = digits.substr(0, std::min(n, digits.size()));
        whole.append(n > digits.size() ? n - digits.size() : 0, '0');
        fraction = n < digits.size() ? digits.substr(n) : "";
    } else {
        whole = "0";
        fraction = std::string(static_cast<std::size_t>(-pointAt), '0') + digits;
    }

    std::string kept = whole + (fraction.empty() ? '0' : fraction[0]);
    if (fraction.size() > 1 && fraction[1] >= '5') {
        std::size_t i = kept.size();
        while (i > 0 && kept[i - 1] == '9') kept[--i] = '0';
        if (i == 0)
            kept.insert(kept.begin(), '1');
        else
            ++kept[i - 1];
    }
    kept.insert(kept.size() - 1, ".");
    return kept;
}

}  // namespace

std::string formatOneDecimal(double value, std::size_t width) {
    std::string body;
    if (std::isnan(value))
        body = "nan";
    else if (std::isinf(value))
        body = value < 0 ? "-inf" : "inf";
    else
        body = (std::signbit(value) ? "-" : "") + oneDecimalDigits(std::fabs(value));
    if (body.size() < width) body.insert(0, width - body.size(), ' ');
    return body;
}

std::string padRight(std::string_view text, std::size_t width) {
    std::string out(text);
    if (out.size() < width) out.append(width - out.size(), ' ');
    return out;
}

}  // namespace qg
