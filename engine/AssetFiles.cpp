/*
 * Turns JSON files into parsed values for the asset registries and words the warnings they share.
 * ForEachAssetJson lists a folder and passes each file through ReadAssetJson to the visitor; a
 * file that fails is logged there and skipped, so the others still load. File trouble ends in a
 * log line and nullopt, while a bad name in a field goes to detail::ThrowFieldError.
 */
#include "engine/AssetFiles.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <vector>

#include "engine/Application.h"
#include "engine/Fields.h"
#include "engine/Log.h"
#include "engine/World.h"

namespace engine {

std::filesystem::path AssetContentRoot() {
    if (World* world = World::current(); world && !world->contentPath().empty()) return world->contentPath();
    return Application::contentPath();
}

std::optional<nlohmann::json> ReadAssetJson(const std::filesystem::path& file) {
    std::error_code ec;
    // Taking the size first lets the cap apply before any content is in memory. The error_code
    // form also reports a missing file without throwing.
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
    // A file that cannot be opened stops here. An empty one sets the fail bit on `text`, not on
    // `in`, so it goes on and is reported as invalid JSON.
    if (!in && !in.eof()) {
        Log::Error("Asset file " + file.string() + " cannot be read");
        return std::nullopt;
    }
    // The last argument turns parse exceptions off; a syntax error comes back as a discarded value
    // instead.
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
    // Directory iteration has no fixed order. Sorting makes "the first one is kept" pick the same
    // file on every machine.
    std::sort(files.begin(), files.end());
    for (const auto& file : files)
        if (auto json = ReadAssetJson(file)) visit(*json, file);
}

void WarnRepeated(std::string_view where, std::string_view kind, std::string_view name) {
    Log::Warning(std::string(where) + " repeats " + std::string(kind) + " '" + std::string(name) +
                 "'; the first one is kept");
}

void WarnMissing(std::string_view label, std::string_view name, std::string_view list) {
    Log::Warning(std::string(label) + " '" + std::string(name) + "' is not in " + std::string(list));
}

std::optional<std::string> ReadAssetNameField(const nlohmann::json& j, std::string_view kind,
                                              const std::function<bool(const std::string&)>& known,
                                              bool emptyIsNone) {
    if (j.is_null()) return std::nullopt;
    if (!j.is_string()) detail::ThrowFieldError("expected a " + std::string(kind) + " name");
    std::string name = j.get<std::string>();
    // With emptyIsNone false, "" is checked against `known` like any other name.
    if (name.empty() && emptyIsNone) return std::nullopt;
    if (!known(name))
        detail::ThrowFieldError(std::string(kind) + " '" + name + "' is not in the " + std::string(kind) +
                                " list");
    return name;
}

}  // namespace engine
