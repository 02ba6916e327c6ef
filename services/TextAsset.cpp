/*
 * Checks a content file's size before reading it whole, so an oversized one is refused without
 * being loaded.
 */
#include "services/TextAsset.h"

#include <fstream>
#include <iterator>
#include <system_error>

#include "engine/Log.h"

std::optional<TextAsset> TextAsset::Load(const std::filesystem::path& root, const std::string& name) {
    const std::filesystem::path path = root / name;
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) {
        engine::Log::Error("Text asset " + name + " not found at " + path.string());
        return std::nullopt;
    }
    if (size > kMaxBytes) {
        engine::Log::Error("Text asset " + name + " is too large (" + std::to_string(size) + " bytes)");
        return std::nullopt;
    }
    // Binary mode keeps carriage returns and every other byte as stored.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        engine::Log::Error("Text asset " + name + " cannot be read");
        return std::nullopt;
    }
    TextAsset asset{name, {}};
    asset.text.reserve(static_cast<std::size_t>(size));
    asset.text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // The file may have grown since its size was taken, so the limit is applied again to what was
    // read.
    if (asset.text.size() > kMaxBytes) asset.text.resize(kMaxBytes);
    return asset;
}
