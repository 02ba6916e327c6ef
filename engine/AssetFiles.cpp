#include "engine/AssetFiles.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <vector>

#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/World.h"

namespace engine {

std::filesystem::path AssetContentRoot() {
    if (World* world = World::current(); world && !world->contentPath().empty()) return world->contentPath();
    return Application::contentPath();
}

std::optional<nlohmann::json> ReadAssetJson(const std::filesystem::path& file) {
    std::error_code ec;
    auto size = std::filesystem::file_size(file, ec);
    if (ec) {
        Log::Error("Asset file " + file.string() + " cannot be read: " + ec.message());
        return std::nullopt;
    }
    if (size > kMaxAssetFileBytes) {
        Log::Error("Asset file " + file.string() + " is too large (" + std::to_string(size) + " bytes)");
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    if (!in && !in.eof()) {
        Log::Error("Asset file " + file.string() + " cannot be read");
        return std::nullopt;
    }
    auto json = nlohmann::json::parse(text.str(), nullptr, false);
    if (json.is_discarded()) {
        Log::Error("Asset file " + file.string() + " is not valid JSON");
        return std::nullopt;
    }
    return json;
}

void ForEachAssetJson(const std::filesystem::path& dir,
                      const std::function<void(const nlohmann::json&, const std::filesystem::path&)>& visit) {
    std::error_code ec;
    if (!std::filesystem::is_directory(dir, ec)) return;
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
        if (entry.is_regular_file() && entry.path().extension() == ".json") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    for (const auto& file : files)
        if (auto json = ReadAssetJson(file)) visit(*json, file);
}

}  // namespace engine
