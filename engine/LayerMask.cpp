/*
 * Maps layer numbers to names through one process-wide table and builds bit masks from those
 * names. Lookups and SetLayerName go through Table(), which loads the content folder's file on
 * first use. LoadNames rebuilds the table from the built-ins each time, so names set earlier by
 * code are lost.
 */
#include "engine/LayerMask.h"

#include <array>

#include "engine/Application.h"
#include "engine/ContentLoader.h"
#include "engine/Log.h"

namespace engine {

namespace {
struct LayerNames {
    std::array<std::string, LayerMask::kLayerCount> names;
    bool loaded = false;
};

void SetBuiltIns(LayerNames& table) {
    // Empties all the slots first; layers left without a name hold an empty string.
    table.names = {};
    table.names[0] = "Default";
    table.names[1] = "TransparentFX";
    table.names[2] = "Ignore Raycast";
    table.names[4] = "Water";
    table.names[5] = "UI";
}

// Gives the table without triggering a load. LoadNames needs this, because Table() would call it
// again.
LayerNames& RawTable() {
    static LayerNames table;
    return table;
}

// The names, read from the content folder's layers file on first use.
LayerNames& Table() {
    LayerNames& table = RawTable();
    if (!table.loaded)
        LayerMask::LoadNames(std::filesystem::path(Application::contentPath()) / "layers.json");
    return table;
}
}  // namespace

void LayerMask::LoadNames(const std::filesystem::path& layersFile) {
    LayerNames& table = RawTable();
    // Set before reading, so a missing or malformed file isn't tried again on every lookup.
    table.loaded = true;
    SetBuiltIns(table);
    std::error_code ec;
    // With the error_code overload a failed check reads as false instead of throwing, and the
    // built-ins stand.
    if (!std::filesystem::exists(layersFile, ec)) return;
    std::optional<nlohmann::json> doc = ContentLoader::ReadJson(layersFile);
    if (!doc) return;
    if (!doc->is_object()) {
        Log::Error(layersFile.string() + ": expected {\"8\": \"Name\", ...}");
        return;
    }
    for (const auto& [key, value] : doc->items()) {
        int layer = -1;
        try {
            std::size_t used = 0;
            layer = std::stoi(key, &used);
            // stoi stops at the first non-digit: "8abc" yields 8 with used = 1, which this
            // comparison rejects. Text without a number, or one too large for int, throws instead.
            if (used != key.size()) layer = -1;
        } catch (const std::exception&) {
            layer = -1;
        }
        if (layer < 0 || layer >= kLayerCount || !value.is_string()) {
            Log::Error(layersFile.string() + ": entry '" + key + "' must map a layer 0..31 to a name");
            continue;
        }
        table.names[static_cast<std::size_t>(layer)] = value.get<std::string>();
    }
}

int LayerMask::NameToLayer(std::string_view name) {
    const LayerNames& table = Table();
    // Unnamed layers are stored as empty strings, so an empty name would otherwise match the first
    // of them. When layers share a name, the lowest number wins.
    if (name.empty()) return -1;
    for (int i = 0; i < kLayerCount; ++i)
        if (table.names[static_cast<std::size_t>(i)] == name) return i;
    return -1;
}

std::string LayerMask::LayerToName(int layer) {
    if (layer < 0 || layer >= kLayerCount) return {};
    return Table().names[static_cast<std::size_t>(layer)];
}

int LayerMask::GetMask(std::initializer_list<std::string_view> names) {
    int mask = 0;
    for (std::string_view name : names) {
        int layer = NameToLayer(name);
        if (layer < 0) {
            Log::Warning("LayerMask::GetMask: no layer named '" + std::string(name) + "'");
            continue;
        }
        // With the built-in names, "Default" and "UI" give 1 | 32 = 33.
        mask |= 1 << layer;
    }
    return mask;
}

void LayerMask::SetLayerName(int layer, std::string name) {
    if (layer < 0 || layer >= kLayerCount) {
        Log::Error("SetLayerName: layer " + std::to_string(layer) + " is out of range 0..31");
        return;
    }
    // Table() loads the file first, so that a later first lookup can't overwrite this name.
    Table().names[static_cast<std::size_t>(layer)] = std::move(name);
}

}  // namespace engine
