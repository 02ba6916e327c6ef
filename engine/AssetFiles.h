// Shared plumbing of the named-asset registries (sprites, materials and
// shaders, fonts, animator controllers): JSON files under a content folder,
// read with a size cap, each damaged file or entry logged by name and skipped.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine {

// Larger asset lists are refused rather than read into memory.
inline constexpr std::uintmax_t kMaxAssetFileBytes = 8u << 20;

// The content folder assets are read from: the current World's, else the application's.
// Registries read it at their first lookup and keep what they read until Reset().
std::filesystem::path AssetContentRoot();

// Parses one JSON file; a missing, oversized or malformed file logs an error naming it and gives nullopt.
std::optional<nlohmann::json> ReadAssetJson(const std::filesystem::path& file);

// Calls `visit` for every *.json file directly in `dir`, in file-name order.
// A missing folder is no error: there is simply nothing of that kind.
void ForEachAssetJson(const std::filesystem::path& dir,
                      const std::function<void(const nlohmann::json&, const std::filesystem::path&)>& visit);

void WarnRepeated(std::string_view where, std::string_view kind, std::string_view name);
void WarnMissing(std::string_view label, std::string_view name, std::string_view list);
// A serialised field naming an asset of `kind` ("font"): null or "" is none; anything else must be a
// name `known` holds, else the field fails with "expected a <kind> name" or "<kind> '<name>' is not
// in the <kind> list". Returns the name, or nullopt for none.
std::optional<std::string> ReadAssetNameField(const nlohmann::json& j, std::string_view kind,
                                              const std::function<bool(const std::string&)>& known,
                                              bool emptyIsNone = true);

// Name -> asset map that fills itself from content on the first lookup.
// `load` is run once (again after Reset()); Clear() empties it without reloading.
template <class T>
class NamedAssets {
public:
    using Loader = std::function<void(NamedAssets&)>;
    explicit NamedAssets(Loader load) : load_(std::move(load)) {}

    const T* Find(std::string_view name) {
        EnsureLoaded();
        auto it = items_.find(name);
        return it == items_.end() ? nullptr : &it->second;
    }
    // The first registration of a name wins, so a later file cannot silently replace an asset.
    bool Add(std::string name, T value) {
        return items_.try_emplace(std::move(name), std::move(value)).second;
    }
    // Adds an asset read from content; a repeated name keeps the first, with a warning
    // "<where> repeats <kind> '<name>'; the first one is kept". Returns whether it was added.
    bool AddLoaded(std::string name, T value, std::string_view where, std::string_view kind) {
        if (Add(name, std::move(value))) return true;
        WarnRepeated(where, kind, name);
        return false;
    }
    // The asset of that name, or an empty value with the warning "<label> '<name>' is not in <list>".
    T GetOrWarn(std::string_view name, std::string_view label, std::string_view list) {
        if (const T* found = Find(name)) return *found;
        WarnMissing(label, name, list);
        return T{};
    }
    // Replaces or adds, marking the registry loaded (tests and code-made assets).
    void Put(std::string name, T value) {
        EnsureLoaded();
        items_.insert_or_assign(std::move(name), std::move(value));
    }
    std::size_t size() {
        EnsureLoaded();
        return items_.size();
    }
    void Clear() {
        items_.clear();
        loaded_ = true;
    }
    void Reset() {
        items_.clear();
        loaded_ = false;
    }

private:
    void EnsureLoaded() {
        if (loaded_) return;
        loaded_ = true;
        if (load_) load_(*this);
    }

    Loader load_;
    std::map<std::string, T, std::less<>> items_;
    bool loaded_ = false;
};

}  // namespace engine
