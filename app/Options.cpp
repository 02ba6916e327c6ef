// Checks shared by the commands' options: each refuses nonsense with a message that says what is
// wrong, before any command runs.
#include <CLI/CLI.hpp>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>

#include "app/Commands.h"

namespace {

// Shortens the six decimals of std::to_string for messages: 0.010000 becomes 0.01, and
// 10080.000000 becomes 10080, where stopping at the dot keeps the whole number's own last zero.
std::string Shown(double v) {
    std::string text = std::to_string(v);
    while (text.find('.') != std::string::npos && (text.back() == '0' || text.back() == '.')) {
        const bool dot = text.back() == '.';
        text.pop_back();
        if (dot) break;
    }
    return text;
}

}  // namespace

CLI::Validator SeedNumber() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            std::uint64_t seed = 0;
            const char* end = text.data() + text.size();
            const auto [stop, ec] = std::from_chars(text.data(), end, seed);
            // An unsigned from_chars takes no sign or leading space, so "-1" is an invalid
            // argument, while "12x" parses as 12 but stops before the end.
            if (text.empty() || ec == std::errc::invalid_argument || (ec == std::errc{} && stop != end))
                return "the seed must be a whole number from 0 to 18446744073709551615, not \"" + text + "\"";
            if (ec == std::errc::result_out_of_range)
                return "the seed " + text + " is out of range (0 to 18446744073709551615)";
            return {};
        },
        "0..2^64-1");
}

CLI::Validator FiniteBetween(double low, double high, bool zeroAllowed) {
    const std::string range = Shown(low) + " to " + Shown(high) + (zeroAllowed ? ", or 0" : "");
    // The lambda copies the limits and the range text, as the validator runs after this function
    // has returned.
    return CLI::Validator(
        [=](std::string& text) -> std::string {
            double v = 0;
            const char* end = text.data() + text.size();
            const auto [stop, ec] = std::from_chars(text.data(), end, v);
            // from_chars accepts "nan" and "inf"; without isfinite a NaN would pass, since both
            // comparisons below are false for it.
            if (ec != std::errc{} || stop != end || !std::isfinite(v))
                return "\"" + text + "\" is not a number (" + range + ")";
            // Comes before the range check: with 0.1 to 86400 or 0, "0" passes and "0.05" is
            // refused.
            if (zeroAllowed && v == 0) return {};
            if (v < low || v > high) return text + " is out of range (" + range + ")";
            return {};
        },
        range);
}
