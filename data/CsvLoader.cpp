/*
 * Cuts text into lines and fields and decides by hand whether a cell is written as a whole or a
 * real number, which the templates in the header ask before they convert it. The number checks
 * share a cursor: SkipSign and ReadDigits move `at` forward, and a cell passes if at least one
 * digit was read and the cursor stops exactly at the end of the text. Lines are copies; fields are
 * views.
 */
#include "data/CsvLoader.h"

#include "engine/Log.h"

namespace {

// The white space the invariant number conversion skips around a number.
bool IsNumberSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Skips an optional sign and then digits; returns how many digits were read.
std::size_t ReadDigits(std::string_view text, std::size_t& at) {
    const std::size_t start = at;
    while (at < text.size() && IsDigit(text[at])) ++at;
    return at - start;
}

void SkipSign(std::string_view text, std::size_t& at) {
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
}

}  // namespace

// An empty text gives one empty line, not an empty list.
std::vector<std::string> CsvLoader::SplitLines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            lines.emplace_back(text.substr(start));
            return lines;
        }
        lines.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
}

// The fields point into the characters of `line`, so the line has to outlive them.
std::vector<std::string_view> CsvLoader::SplitFields(std::string_view line, char separator) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = line.find(separator, start);
        if (end == std::string_view::npos) {
            fields.push_back(line.substr(start));
            return fields;
        }
        fields.push_back(line.substr(start, end - start));
        start = end + 1;
    }
}

std::string_view CsvLoader::TrimNumber(std::string_view text) {
    while (!text.empty() && IsNumberSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsNumberSpace(text.back())) text.remove_suffix(1);
    return text;
}

bool CsvLoader::IsIntegerText(std::string_view text) {
    std::size_t at = 0;
    SkipSign(text, at);
    // "-12" passes with the cursor at 3, its size; "1.5" stops at the point and fails, and a lone
    // "+" has no digits.
    return ReadDigits(text, at) > 0 && at == text.size();
}

// [sign] digits [. digits] [e [sign] digits], with a digit on at least one
// side of the point. Words such as "Infinity" or "NaN" are not numbers here.
bool CsvLoader::IsRealText(std::string_view text) {
    std::size_t at = 0;
    SkipSign(text, at);
    std::size_t digits = ReadDigits(text, at);
    if (at < text.size() && text[at] == '.') {
        ++at;
        digits += ReadDigits(text, at);
    }
    // The digits of both sides are summed, so "5." and ".5" pass while "." does not.
    if (digits == 0) return false;
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        ++at;
        SkipSign(text, at);
        // An exponent letter without digits, as in "2e" or "2e+", rejects the cell.
        if (ReadDigits(text, at) == 0) return false;
    }
    return at == text.size();
}

void CsvLoader::WarnSkippedCells(const TextAsset& asset, std::size_t count) {
    engine::Log::Warning("Table " + asset.name + ": " + std::to_string(count) +
                         " cells lie outside the table and are ignored");
}

void CsvLoader::WarnMissingField(const TextAsset& asset, std::size_t line) {
    // `line` counts from 0, while the message counts from 1.
    engine::Log::Warning("Table " + asset.name + ": line " + std::to_string(line + 1) +
                         " has no second field and reads as 0");
}
