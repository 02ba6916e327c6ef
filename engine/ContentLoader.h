// Builds objects from content JSON: scene files and template files (format in content/FORMAT.md).
// Engine-internal: game code loads scenes through SceneManager and templates through Templates.
#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class GameObject;
class Scene;
class World;

class ContentLoader {
public:
    // Content files larger than this are refused rather than read into memory.
    static constexpr std::uintmax_t kMaxFileBytes = 64u << 20;
    // Deeper object trees are refused.
    static constexpr int kMaxDepth = 64;
    // Templates containing copies of templates: deeper chains are refused.
    static constexpr std::size_t kMaxTemplateNesting = 16;

    // The parsed file, or nothing after an error line naming it.
    static std::optional<nlohmann::json> ReadJson(const std::filesystem::path& path);
    // Creates the objects of a scene document into `scene` (inside the caller's batch); `asset` names
    // the file in log lines.
    static void BuildScene(World& world, const nlohmann::json& document, Scene& scene,
                           const std::string& asset);
    // Loads content/templates/<name>.json and registers it; nullptr after an error line.
    static GameObject* LoadTemplate(World& world, std::string_view name);
    // Template and scene names: letters, digits, '_', '-', ' ', '.', with '/' between folder names.
    static bool IsSafeName(std::string_view name);
};

}  // namespace engine
