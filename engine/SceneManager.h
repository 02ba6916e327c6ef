// Loading and unloading scenes of the current World.
//
// Scenes come from content (content/scenes/<Name>.json; build indices from content/scenes/build.json)
// or from code (RegisterScene). A load is asynchronous: requested in frame F, it is read at the start of
// frame F+1 (progress 0.9) and, when allowSceneActivation is true, activated in that same step: its
// objects are created and woken, progress becomes 1 and isDone() true. With activation held, progress
// stays at 0.9 and the objects do not exist until activation is allowed. A Single load also unloads
// every other loaded scene (not the keep-alive scene of DontDestroyOnLoad objects); their objects are
// destroyed at the end of that frame.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Scene.h"

namespace engine {

enum class LoadSceneMode { Single, Additive };

// Progress of one load or unload. Shared between the World and whoever polls it.
class AsyncOperation {
public:
    // While false, a finished load waits at progress 0.9 without creating its objects.
    bool allowSceneActivation = true;

    float progress() const { return progress_; }
    bool isDone() const { return done_; }
    // Done without effect: unknown scene, unreadable file, or nothing to unload.
    bool failed() const { return failed_; }

private:
    friend class World;
    float progress_ = 0;
    bool done_ = false;
    bool failed_ = false;
};

using AsyncOperationPtr = std::shared_ptr<AsyncOperation>;

namespace SceneManager {

// Registers a scene built by code: `build` creates its objects (GameObject::Create puts them in the
// scene being built); they are woken once `build` returns. A buildIndex >= 0 also lists it by index.
void RegisterScene(std::string name, std::function<void(Scene&)> build, int buildIndex = -1);
bool IsRegistered(std::string_view name);
// Name of the scene at a build index; empty when none.
std::string SceneNameAt(int buildIndex);

// Loads at once (objects exist when it returns). An unknown scene logs an error and returns nullptr.
Scene* LoadScene(std::string_view name, LoadSceneMode mode = LoadSceneMode::Single);
Scene* LoadScene(int buildIndex, LoadSceneMode mode = LoadSceneMode::Single);
AsyncOperationPtr LoadSceneAsync(std::string_view name, LoadSceneMode mode = LoadSceneMode::Single);
AsyncOperationPtr LoadSceneAsync(int buildIndex, LoadSceneMode mode = LoadSceneMode::Single);
// Unloads the first loaded scene of that name; its objects are destroyed at the end of the frame.
AsyncOperationPtr UnloadSceneAsync(std::string_view name);

// The scene that GameObject::Create and Instantiate without a parent put objects in. When it is
// unloaded, the earliest loaded scene left takes over.
Scene& GetActiveScene();
bool SetActiveScene(Scene& scene);
// Loaded scenes, in load order (the keep-alive scene is not counted).
int sceneCount();
Scene* GetSceneAt(int index);
Scene* GetSceneByName(std::string_view name);

// Called after a scene was loaded and its objects woken / after it was unloaded. Returns a token.
using SceneLoadedCallback = std::function<void(Scene&, LoadSceneMode)>;
using SceneUnloadedCallback = std::function<void(Scene&)>;
int AddSceneLoaded(SceneLoadedCallback callback);
int AddSceneUnloaded(SceneUnloadedCallback callback);
void RemoveCallback(int token);

}  // namespace SceneManager
}  // namespace engine
