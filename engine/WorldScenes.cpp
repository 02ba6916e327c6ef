// The World's scene bookkeeping: the registry of scenes, loads and unloads, the active scene.
#include <algorithm>

#include "engine/Application.h"
#include "engine/ContentLoader.h"
#include "engine/GuardedCall.h"
#include "engine/Log.h"
#include "engine/World.h"

namespace engine {

// Turns scene names into live scenes and retires them again. A name is resolved to a source,
// either a build function or a JSON file, and the source is read and then activated, at once
// through LoadSceneNow or from a queue that ActivateLoads works through. Unloading has two halves:
// RequestUnload takes the scene off the loaded list and marks its objects, and UnloadNow later
// destroys them and finishes the waiting operations. Both paths report to the systems first and
// the registered callbacks after.
World::World(WorldOptions options)
    : seed_(options.seed),
      navigation_(std::move(options.navigation)),
      contentPath_(options.contentPath.empty() ? Application::contentPath()
                                               : std::move(options.contentPath)) {
    previous_ = current_;
    current_ = this;
    SeedRandom();
}

World::~World() {
    // Must run while this World is still current, because the OnDisable and OnDestroy hooks it
    // triggers reach the World through the static accessors.
    TearDown();
    // Worlds nest like scopes; one that outlived a newer World leaves that one current.
    if (current_ == this) current_ = previous_;
}

// --- registry --------------------------------------------------------------------------------------

void World::LoadSceneRegistry() {
    if (registryLoaded_) return;
    // Set before any work, so a missing folder or a bad build.json also counts as loaded and the
    // disk is not searched again on later lookups.
    registryLoaded_ = true;
    const std::filesystem::path folder = std::filesystem::path(contentPath_) / "scenes";
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) return;
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        if (entry.path().extension() == ".json" && entry.path().stem() != "build")
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());  // directory order is the file system's, not ours
    for (const auto& file : files) {
        const std::string name = file.stem().string();
        // The Raw lookup is needed here, as it finds sources without asking for the registry to be
        // loaded.
        if (FindSceneSourceRaw(name)) continue;  // a scene registered by code wins
        auto source = std::make_unique<SceneSource>();
        source->name = name;
        source->file = file;
        sceneSources_.push_back(std::move(source));
    }
    const std::filesystem::path buildFile = folder / "build.json";
    if (!std::filesystem::exists(buildFile)) return;
    std::optional<nlohmann::json> build = ContentLoader::ReadJson(buildFile);
    if (!build) return;
    if (!build->is_object() || !build->contains("scenes") || !(*build)["scenes"].is_array()) {
        Log::Error(buildFile.string() + ": expected {\"scenes\": [names in build order]}");
        return;
    }
    int index = 0;
    for (const auto& entry : (*build)["scenes"]) {
        if (!entry.is_string()) {
            Log::Error(buildFile.string() + ": scene names must be texts");
        } else if (SceneSource* source = FindSceneSourceRaw(entry.get<std::string>())) {
            // The first index given to a scene stays: with ["a", "b", "a"], a keeps 0. An index
            // set by RegisterScene is kept too. Scenes not listed stay at -1 and can be loaded by
            // name only.
            if (source->buildIndex < 0) source->buildIndex = index;
        } else {
            Log::Warning(buildFile.string() + ": no scene file for '" + entry.get<std::string>() + "'");
        }
        // Counts rejected entries as well, so an index always equals the position in the array: in
        // ["a", 5, "b"], b gets 2.
        ++index;
    }
}

// The pointer stays good while sceneSources_ grows, since each source has its own allocation.
// PendingLoad relies on this between frames.
World::SceneSource* World::FindSceneSourceRaw(std::string_view name) {
    for (auto& s : sceneSources_)
        if (s->name == name) return s.get();
    return nullptr;
}

World::SceneSource* World::FindSceneSource(std::string_view name) {
    LoadSceneRegistry();
    return FindSceneSourceRaw(name);
}

// Registering a known name replaces its source in place, so a queued load that points to it picks
// up the new build function.
void World::RegisterScene(std::string name, std::function<void(Scene&)> build, int buildIndex) {
    SceneSource* source = FindSceneSourceRaw(name);
    if (!source) {
        sceneSources_.push_back(std::make_unique<SceneSource>());
        source = sceneSources_.back().get();
        source->name = std::move(name);
    }
    source->build = std::move(build);
    // With no file path, Read skips the JSON step and Activate relies on the build function alone.
    source->file.clear();
    source->buildIndex = buildIndex;
}

bool World::IsSceneRegistered(std::string_view name) {
    return FindSceneSource(name) != nullptr;
}

std::string World::SceneNameAt(int buildIndex) {
    LoadSceneRegistry();
    // Scenes without a build index hold -1, so a lookup of -1 would otherwise return the first of
    // them.
    if (buildIndex < 0) return {};
    for (const auto& s : sceneSources_)
        if (s->buildIndex == buildIndex) return s->name;
    return {};
}

// --- loading ---------------------------------------------------------------------------------------

Scene* World::LoadSceneNow(std::string_view name, LoadSceneMode mode) {
    SceneSource* source = FindSceneSource(name);
    if (!source) {
        Log::Error("Scene '" + std::string(name) + "' couldn't be loaded: it is not registered");
        return nullptr;
    }
    // Nobody outside sees this operation, but Read and Activate write their progress into it, so
    // it can't be null.
    PendingLoad load{std::make_shared<AsyncOperation>(), source, mode};
    // Reading comes before activation so that a file that can't be read leaves the loaded scenes
    // untouched, even in Single mode.
    if (!Read(load)) return nullptr;
    return Activate(load);
}

AsyncOperationPtr World::LoadSceneAsync(std::string_view name, LoadSceneMode mode) {
    auto op = std::make_shared<AsyncOperation>();
    SceneSource* source = FindSceneSource(name);
    if (!source) {
        Log::Error("Scene '" + std::string(name) + "' couldn't be loaded: it is not registered");
        // Marked done as well as failed, so code that polls for completion stops waiting.
        op->done_ = op->failed_ = true;
        return op;
    }
    auto load = std::make_unique<PendingLoad>();
    load->op = op;
    load->source = source;
    load->mode = mode;
    pendingLoads_.push_back(std::move(load));
    return op;
}

bool World::Read(PendingLoad& load) {
    load.read = true;
    if (!load.source->file.empty()) {
        load.document = ContentLoader::ReadJson(load.source->file);
        if (!load.document) {
            Log::Error("Scene '" + load.source->name + "' couldn't be loaded");
            load.op->done_ = load.op->failed_ = true;
            return false;
        }
    }
    // Stays at 0.9 while activation is held back; Activate sets it to 1.
    load.op->progress_ = 0.9f;
    return true;
}

void World::ActivateLoads() {
    if (pendingLoads_.empty()) return;
    // Loads requested by the activations below wait for the next frame.
    std::vector<std::unique_ptr<PendingLoad>> batch;
    // Emptying the member first also keeps this loop valid, since a load requested during
    // activation would otherwise grow the vector being walked.
    batch.swap(pendingLoads_);
    std::vector<std::unique_ptr<PendingLoad>> waiting;
    for (auto& load : batch) {
        // A held load is read only once and keeps its document between frames. One that fails to
        // read is dropped here, its operation already marked by Read.
        if (!load->read && !Read(*load)) continue;
        if (load->op->allowSceneActivation)
            Activate(*load);
        else
            waiting.push_back(std::move(load));
    }
    // Held loads go ahead of those requested during this pass, which keeps the order of the
    // requests.
    waiting.insert(waiting.end(), std::make_move_iterator(pendingLoads_.begin()),
                   std::make_move_iterator(pendingLoads_.end()));
    pendingLoads_ = std::move(waiting);
}

Scene* World::Activate(PendingLoad& load) {
    if (load.mode == LoadSceneMode::Single) {
        // RequestUnload erases from scenes_, so the loop needs its own list of pointers.
        std::vector<Scene*> others;
        for (const auto& s : scenes_) others.push_back(s.get());
        for (Scene* s : others) RequestUnload(*s, nullptr);
    }
    scenes_.push_back(
        std::make_unique<Scene>(load.source->name, load.source->buildIndex, nextSceneHandle_++));
    Scene& scene = *scenes_.back();
    // Done before building, so build code that asks for the active scene gets the new one. An
    // additive load leaves an existing active scene alone.
    if (load.mode == LoadSceneMode::Single || !active_) active_ = &scene;

    BeginBatch();
    // Builds can nest when a build function loads another scene, so the outer target is put back
    // afterwards.
    Scene* outerTarget = buildTarget_;
    buildTarget_ = &scene;
    if (load.source->build) {
        GuardedCall([&] { load.source->build(scene); },
                    [&] { return "building scene '" + scene.name() + "'"; });
    } else if (load.document) {
        ContentLoader::BuildScene(*this, *load.document, scene, load.source->file.string());
        load.document.reset();
    }
    buildTarget_ = outerTarget;
    // Objects wake only here, with the whole scene built, or later still if an outer batch is
    // open.
    EndBatch();

    load.op->progress_ = 1.0f;
    load.op->done_ = true;
    // Walks by index because a system may add another one from its hook, which could move the
    // vector's storage.
    for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->OnSceneLoaded(scene);
    auto callbacks = loadedCallbacks_;  // callbacks may add or remove callbacks
    for (auto& entry : callbacks)
        GuardedCall([&] { entry.second(scene, load.mode); },
                    [] { return std::string("a scene-loaded callback"); });
    return &scene;
}

// --- unloading -------------------------------------------------------------------------------------

AsyncOperationPtr World::UnloadSceneAsync(std::string_view name) {
    auto op = std::make_shared<AsyncOperation>();
    for (const auto& s : scenes_)
        if (s->name() == name) {
            // Takes the first match in load order, so a scene loaded twice needs two calls. The
            // loop must end here, as the call erases from scenes_.
            RequestUnload(*s, op);
            return op;
        }
    Log::Warning("Scene '" + std::string(name) + "' is not loaded; nothing to unload");
    op->done_ = op->failed_ = true;
    return op;
}

void World::RequestUnload(Scene& scene, AsyncOperationPtr op) {
    auto it = std::find_if(scenes_.begin(), scenes_.end(), [&](const auto& s) { return s.get() == &scene; });
    if (it == scenes_.end()) return;
    scene.loaded_ = false;
    // Its objects stop ticking now and go at the end of the frame.
    for (const auto& o : objects_)
        if (o && o->scene_ == &scene) {
            o->destroying_ = true;
        }
    // Ownership moves before the erase, so the scene stays alive, and the reference to it valid,
    // until the unload is carried out.
    Unloading entry{std::move(*it), {}};
    if (op) entry.ops.push_back(std::move(op));
    scenes_.erase(it);
    unloading_.push_back(std::move(entry));
    // Falls back to the scene loaded earliest: with A, B and C loaded and A active, unloading A
    // makes B active.
    if (active_ == &scene) active_ = scenes_.empty() ? nullptr : scenes_.front().get();
    if (buildTarget_ == &scene) buildTarget_ = active_;
}

void World::UnloadNow(Unloading& unloading) {
    Scene& scene = *unloading.scene;
    for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->OnSceneUnloaded(scene);
    // Hooks of the dying may create objects in this scene: repeat until none is left.
    for (;;) {
        // Ids rather than pointers, because destroying one root may run hooks that destroy
        // another; FindObject then returns null for it.
        std::vector<ObjectId> roots;
        for (const auto& o : objects_)
            if (o && o->scene_ == &scene && !o->transform_.parent_) roots.push_back(o->id_);
        if (roots.empty()) break;
        for (ObjectId id : roots)
            if (GameObject* o = FindObject(id)) DestroyNow(*o);
    }
    auto callbacks = unloadedCallbacks_;
    for (auto& entry : callbacks)
        GuardedCall([&] { entry.second(scene); }, [] { return std::string("a scene-unloaded callback"); });
    for (auto& op : unloading.ops) {
        op->progress_ = 1.0f;
        op->done_ = true;
    }
}

// --- active scene and callbacks ----------------------------------------------------------------------

Scene& World::activeScene() {
    if (!active_) {
        // Made on demand with no build index and without any loaded callback. It joins scenes_, so
        // a Single load unloads it like the others.
        scenes_.push_back(std::make_unique<Scene>("Untitled", -1, nextSceneHandle_++));
        active_ = scenes_.back().get();
    }
    return *active_;
}

bool World::SetActiveScene(Scene& scene) {
    // A scene whose unload was requested has already left scenes_, so it is refused.
    for (const auto& s : scenes_)
        if (s.get() == &scene) {
            active_ = &scene;
            return true;
        }
    return false;
}

int World::AddSceneLoaded(SceneManager::SceneLoadedCallback callback) {
    loadedCallbacks_.emplace_back(nextCallbackToken_, std::move(callback));
    // Returns the token just stored, then advances. Both callback lists draw on this one counter,
    // so RemoveCallback can search both without hitting a wrong entry.
    return nextCallbackToken_++;
}

int World::AddSceneUnloaded(SceneManager::SceneUnloadedCallback callback) {
    unloadedCallbacks_.emplace_back(nextCallbackToken_, std::move(callback));
    return nextCallbackToken_++;
}

void World::RemoveCallback(int token) {
    std::erase_if(loadedCallbacks_, [&](const auto& e) { return e.first == token; });
    std::erase_if(unloadedCallbacks_, [&](const auto& e) { return e.first == token; });
}

}  // namespace engine
