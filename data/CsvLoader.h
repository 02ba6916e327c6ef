// Reader of the balance tables: plain separated text with no quoting.
//
// Splitting is deliberately literal: lines end at every "\n" (nothing is
// trimmed, so a text ending in "\n" has an empty last line) and fields end at
// every separator (empty fields are kept). Numbers are read per cell with the
// usual invariant conversion: optional sign, "." as the decimal point, white
// space around the number (such as the "\r" of CR LF files) ignored; anything
// else reads as 0.
#pragma once

#include <charconv>
#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "services/TextAsset.h"

class CsvLoader {
public:
    // The lines of a text, split at every line feed.
    static std::vector<std::string> SplitLines(std::string_view text);
    static std::vector<std::string> SplitLines(const TextAsset& asset) { return SplitLines(asset.text); }

    // The fields of one line, split at every separator.
    static std::vector<std::string_view> SplitFields(std::string_view line, char separator);

    // Fills an existing grid: cell [a][b] = field b of line a. Cells the grid
    // has no room for are skipped, with a warning naming the asset when they
    // hold anything (one line per asset); grid cells without a field are left
    // as they are.
    template <class T>
    static void SplitText(const TextAsset& asset, char separator, std::vector<std::vector<T>>& grid);

    // One value per line: element a = field 1 (the second field) of line a.
    // Blank lines at the end of the text (a final line feed) add no element; a
    // line without a second field reads as 0, with a warning naming the asset.
    template <class T>
    static void SplitText(const TextAsset& asset, char separator, std::vector<T>& values);

    // Converts `text` to a T. On success sets `value` and returns true;
    // otherwise, or when T has no number conversion, sets `value` = T{} and
    // returns false.
    template <class T>
    static bool CustomTryParse(std::string_view text, T& value);

private:
    static std::string_view TrimNumber(std::string_view text);
    static bool IsIntegerText(std::string_view text);
    static bool IsRealText(std::string_view text);
    static void WarnSkippedCells(const TextAsset& asset, std::size_t count);
    static void WarnMissingField(const TextAsset& asset, std::size_t line);
};

template <class T>
bool CsvLoader::CustomTryParse(std::string_view text, T& value) {
    value = T{};
    if constexpr (std::is_same_v<T, bool> || !std::is_arithmetic_v<T>) {
        return false;
    } else {
        std::string_view number = TrimNumber(text);
        if constexpr (std::is_integral_v<T>) {
            if (!IsIntegerText(number)) return false;
        } else {
            if (!IsRealText(number)) return false;
        }
        // from_chars takes "-" but not "+".
        if (!number.empty() && number.front() == '+') number.remove_prefix(1);
        T parsed{};
        const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), parsed);
        if (error != std::errc() || end != number.data() + number.size()) return false;
        value = parsed;
        return true;
    }
}

template <class T>
void CsvLoader::SplitText(const TextAsset& asset, char separator, std::vector<std::vector<T>>& grid) {
    const std::vector<std::string> lines = SplitLines(asset);
    std::size_t skipped = 0;
    for (std::size_t a = 0; a < lines.size(); ++a) {
        const std::vector<std::string_view> fields = SplitFields(lines[a], separator);
        for (std::size_t b = 0; b < fields.size(); ++b) {
            if (a >= grid.size() || b >= grid[a].size()) {
                if (!TrimNumber(fields[b]).empty()) ++skipped;
                continue;
            }
            CustomTryParse(fields[b], grid[a][b]);
        }
    }
    if (skipped > 0) WarnSkippedCells(asset, skipped);
}

template <class T>
void CsvLoader::SplitText(const TextAsset& asset, char separator, std::vector<T>& values) {
    std::vector<std::string> lines = SplitLines(asset);
    while (!lines.empty() && TrimNumber(lines.back()).empty()) lines.pop_back();
    values.assign(lines.size(), T{});
    for (std::size_t a = 0; a < lines.size(); ++a) {
        const std::vector<std::string_view> fields = SplitFields(lines[a], separator);
        if (fields.size() < 2) {
            WarnMissingField(asset, a);
            continue;
        }
        CustomTryParse(fields[1], values[a]);
    }
}
