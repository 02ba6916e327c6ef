// A text file shipped as content (a balance table, a language file), read
// whole. The name is the path relative to the content folder; it is what error
// lines report, so bad content names the asset it came from.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

struct TextAsset {
    std::string name;
    std::string text;

    // Largest content text we read; anything bigger is refused as damaged.
    static constexpr std::size_t kMaxBytes = 16u * 1024u * 1024u;

    // Reads `root / name`. Logs an error naming the asset and returns nothing when
    // the file is missing, unreadable or larger than kMaxBytes.
    static std::optional<TextAsset> Load(const std::filesystem::path& root, const std::string& name);
};
