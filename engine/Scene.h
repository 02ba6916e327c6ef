// Scene: a named set of root objects loaded together. Scenes are owned by the World; objects that
// belong to a scene vanish with it when it is unloaded.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class GameObject;

class Scene {
public:
    const std::string& name() const { return name_; }
    // Position in the build list (content/scenes/build.json), -1 when not listed.
    int buildIndex() const { return buildIndex_; }
    // Unique per load: loading the same scene twice gives two handles.
    std::uint64_t handle() const { return handle_; }
    // False once an unload of it has been requested.
    bool isLoaded() const { return loaded_; }
    // Root objects, in creation order.
    std::vector<GameObject*> GetRootGameObjects() const;

    Scene(std::string name, int buildIndex, std::uint64_t handle)
        : name_(std::move(name)), buildIndex_(buildIndex), handle_(handle) {}
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

private:
    friend class World;
    std::string name_;
    int buildIndex_;
    std::uint64_t handle_;
    bool loaded_ = true;
};

}  // namespace engine
