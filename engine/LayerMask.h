// Layers 0..31 with names, and masks of layers. The built-in names are those of layers 0, 1, 2, 4 and
// 5; the game names its own layers in content/layers.json (read on first use) or with SetLayerName.
#pragma once

#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>

namespace engine {

struct LayerMask {
    int value = 0;  // bit n set: layer n is in the mask

    constexpr LayerMask() = default;
    constexpr LayerMask(int bits) : value(bits) {}
    constexpr operator int() const { return value; }
    constexpr bool Contains(int layer) const { return layer >= 0 && layer < 32 && (value >> layer) & 1; }

    static constexpr int kLayerCount = 32;
    static constexpr int kEverything = -1;

    // Index of the named layer, or -1 when no layer has that name.
    static int NameToLayer(std::string_view name);
    // Name of a layer, empty when unnamed or out of range.
    static std::string LayerToName(int layer);
    // Mask of the named layers; unknown names are skipped with a warning.
    static int GetMask(std::initializer_list<std::string_view> names);
    static void SetLayerName(int layer, std::string name);
    // Replaces the layer names with the built-ins plus those of a layers file (missing file: built-ins).
    static void LoadNames(const std::filesystem::path& layersFile);
};

}  // namespace engine
