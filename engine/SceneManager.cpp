/*
 * Forwards scene requests to the current World, which holds the scene list, the registrations and
 * the callbacks; nothing is stored here. What this code adds is the translation of build indices
 * to names, range-checked and by-name lookup among loaded scenes, and the search for a scene's
 * root objects.
 */
#include "engine/SceneManager.h"

#include <cassert>

#include "engine/Log.h"
#include "engine/World.h"

namespace engine {

// Scans the World's whole object list, so the cost grows with all objects and not just this
// scene's. Empty slots are skipped, and without a World the result is empty.
std::vector<GameObject*> Scene::GetRootGameObjects() const {
    std::vector<GameObject*> roots;
    World* world = World::current();
    if (!world) return roots;
    for (const auto& o : world->objects())
        if (o && o->scene() == this && !o->transform().parent()) roots.push_back(o.get());
    return roots;
}

namespace SceneManager {

namespace {
// Needs a current World. GetRootGameObjects and RemoveCallback read World::current() themselves
// because they accept having none.
World& TheWorld() {
    World* world = World::current();
    assert(world && "SceneManager needs a World");
    return *world;
}

// Logs an index without a scene, which the public SceneNameAt does not do here.
std::string NameAt(int buildIndex) {
    std::string name = TheWorld().SceneNameAt(buildIndex);
    if (name.empty()) Log::Error("No scene at build index " + std::to_string(buildIndex));
    return name;
}
}  // namespace

void RegisterScene(std::string name, std::function<void(Scene&)> build, int buildIndex) {
    TheWorld().RegisterScene(std::move(name), std::move(build), buildIndex);
}
bool IsRegistered(std::string_view name) {
    return TheWorld().IsSceneRegistered(name);
}
std::string SceneNameAt(int buildIndex) {
    return TheWorld().SceneNameAt(buildIndex);
}

Scene* LoadScene(std::string_view name, LoadSceneMode mode) {
    return TheWorld().LoadSceneNow(name, mode);
}
Scene* LoadScene(int buildIndex, LoadSceneMode mode) {
    std::string name = NameAt(buildIndex);
    // Stops at the empty name, so the index error is not followed by a second lookup.
    return name.empty() ? nullptr : LoadScene(name, mode);
}

AsyncOperationPtr LoadSceneAsync(std::string_view name, LoadSceneMode mode) {
    return TheWorld().LoadSceneAsync(name, mode);
}
AsyncOperationPtr LoadSceneAsync(int buildIndex, LoadSceneMode mode) {
    // With no scene at the index the empty name is unknown too: a failed operation comes back.
    return LoadSceneAsync(NameAt(buildIndex), mode);
}
AsyncOperationPtr UnloadSceneAsync(std::string_view name) {
    return TheWorld().UnloadSceneAsync(name);
}

Scene& GetActiveScene() {
    return TheWorld().activeScene();
}
bool SetActiveScene(Scene& scene) {
    return TheWorld().SetActiveScene(scene);
}
int sceneCount() {
    return static_cast<int>(TheWorld().loadedScenes().size());
}
Scene* GetSceneAt(int index) {
    const auto& scenes = TheWorld().loadedScenes();
    // With two scenes loaded, 0 and 1 are valid while -1 and 2 give nullptr. The negative test
    // must come before the cast to an unsigned index.
    if (index < 0 || index >= static_cast<int>(scenes.size())) return nullptr;
    return scenes[static_cast<std::size_t>(index)].get();
}
// When the same scene is loaded twice, the first match in the list is returned; GetSceneAt can
// reach the other.
Scene* GetSceneByName(std::string_view name) {
    for (const auto& s : TheWorld().loadedScenes())
        if (s->name() == name) return s.get();
    return nullptr;
}

int AddSceneLoaded(SceneLoadedCallback callback) {
    return TheWorld().AddSceneLoaded(std::move(callback));
}
int AddSceneUnloaded(SceneUnloadedCallback callback) {
    return TheWorld().AddSceneUnloaded(std::move(callback));
}
// Takes tokens from both Add functions, and does nothing once there is no World.
void RemoveCallback(int token) {
    if (World* world = World::current()) world->RemoveCallback(token);
}

}  // namespace SceneManager
}  // namespace engine
