// World: the engine's single root of state. It owns every object, scene, template, system, routine
// and scheduled call, and the clocks; the static accessors (Time::, SceneManager::, Instantiate,
// FindObjectOfType, Ref::get ...) reach the current World. One World is current at a time: the one
// most recently created that is still alive. Tests make one per fixture; destroying it tears
// everything down (OnDisable and OnDestroy for every woken component, so singletons can let go).
//
// One Step(realSeconds), the frame order:
//   1. clocks advance (game delta = min(real, maximumDeltaTime) * timeScale); frame count + 1
//   2. scene loads requested earlier are read and, when allowed, activated
//   3. Start for components not started yet
//   4. while the accumulator holds a fixed step (0.02 s of game time):
//        FixedUpdate pass -> systems' OnFixedStep (physics, contacts) -> routines waiting for it
//   5. Start for components created during the physics ticks
//   6. Update pass -> due scheduled calls -> routines resume -> systems' OnFrame (navigation)
//   7. LateUpdate pass
//   8. end of frame: due delayed destroys, the destruction queue (OnDisable, OnDestroy, children
//      too, their routines and scheduled calls cancelled), scene unloads, a requested quit
// Passes walk components in creation order; components created during a pass wait for the next one.
// Each tick pass keeps its own list of the started components whose class overrides its hook, so
// templates and components waiting to be activated cost the passes nothing.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Invoker.h"
#include "engine/Routine.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/System.h"

namespace engine {

namespace detail {
// One address per system type: the key of World::GetSystem's answers.
template <class T>
inline constexpr char kSystemKey = 0;

// Id -> address for the World's lookups: open addressing with linear probing, so a look-up is a
// multiply and, nearly always, one cache line. Erased slots become tombstones until the next
// rebuild, which keeps the table at most half full.
template <class T>
class IdIndex {
public:
    T* find(ObjectId id) const {
        if (slots_.empty()) return nullptr;
        for (std::size_t i = Home(id);; i = (i + 1) & mask_) {
            const Slot& s = slots_[i];
            if (s.id == id) return s.target;
            if (s.id == kEmpty) return nullptr;
        }
    }
    void insert(ObjectId id, T* target) {
        if ((used_ + 1) * 2 > slots_.size()) Rebuild();
        std::size_t i = Home(id);
        while (slots_[i].id != kEmpty) i = (i + 1) & mask_;
        slots_[i] = {id, target};
        ++count_;
        ++used_;
    }
    void erase(ObjectId id) {
        if (slots_.empty()) return;
        for (std::size_t i = Home(id);; i = (i + 1) & mask_) {
            Slot& s = slots_[i];
            if (s.id == kEmpty) return;
            if (s.id == id) {
                s = {kTombstone, nullptr};
                --count_;
                return;
            }
        }
    }
    void clear() {
        slots_.clear();
        count_ = used_ = 0;
        mask_ = 0;
    }
    std::size_t size() const { return count_; }

private:
    static constexpr ObjectId kEmpty = 0;  // never an id
    static constexpr ObjectId kTombstone = ~ObjectId{0};
    struct Slot {
        ObjectId id = kEmpty;
        T* target = nullptr;
    };
    std::size_t Home(ObjectId id) const {
        return static_cast<std::size_t>((id * 0x9E3779B97F4A7C15ull) >> 32) & mask_;
    }
    void Rebuild() {
        std::size_t capacity = 16;
        while (capacity < (count_ + 1) * 4) capacity *= 2;
        std::vector<Slot> old = std::exchange(slots_, std::vector<Slot>(capacity));
        mask_ = capacity - 1;
        used_ = count_;
        for (const Slot& s : old)
            if (s.id != kEmpty && s.id != kTombstone) {
                std::size_t i = Home(s.id);
                while (slots_[i].id != kEmpty) i = (i + 1) & mask_;
                slots_[i] = s;
            }
    }

    std::vector<Slot> slots_;  // a power of two in size
    std::size_t mask_ = 0;
    std::size_t count_ = 0;  // live entries
    std::size_t used_ = 0;   // live entries and tombstones
};
}  // namespace detail

// How a World's navigation mesh is made (see NavMesh.h).
struct NavigationOptions {
    // The folder where whole bakes are kept between runs (an application's cache folder); empty:
    // every run bakes afresh.
    std::string cacheDirectory;
};

struct WorldOptions {
    std::uint64_t seed = 0;   // seeds Random
    std::string contentPath;  // empty: Application::contentPath()
    NavigationOptions navigation;
};

class World {
public:
    explicit World(WorldOptions options = {});
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The current World, or nullptr.
    static World* current() { return current_; }

    // Advances one frame by `realSeconds` of real (unscaled) time.
    void Step(double realSeconds);
    // True while Step runs.
    bool inFrame() const { return inFrame_; }

    // --- services ---
    RoutineRunner& routines() { return routines_; }
    Invoker& invoker() { return invoker_; }
    const std::string& contentPath() const { return contentPath_; }
    std::uint64_t seed() const { return seed_; }
    const NavigationOptions& navigationOptions() const { return navigation_; }

    // --- systems ---
    template <class T, class... Args>
    T& AddSystem(Args&&... args) {
        auto system = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *system;
        systems_.push_back(std::move(system));
        return ref;
    }
    template <class T>
    T* GetSystem() const {
        // Systems are only ever appended, so a first match, once found, stays the first match.
        const void* key = &detail::kSystemKey<T>;
        for (const auto& [known, system] : systemLookups_)
            if (known == key) return static_cast<T*>(system);
        for (const auto& s : systems_)
            if (auto* match = dynamic_cast<T*>(s.get())) {
                systemLookups_.emplace_back(key, match);
                return match;
            }
        return nullptr;
    }
    template <class T>
    T& GetOrAddSystem() {
        if (T* found = GetSystem<T>()) return *found;
        return AddSystem<T>();
    }

    // --- counts (tests and benchmarks) ---
    std::size_t objectCount() const { return objectsById_.size(); }
    std::size_t componentCount() const { return componentsById_.size(); }

    // --- engine internals used by the object model and the static accessors ---
    struct Clock {
        double time = 0, deltaTime = 0;
        double unscaledTime = 0, unscaledDeltaTime = 0;
        double fixedTime = 0, fixedDeltaTime = 0.02;
        double timeScale = 1, maximumDeltaTime = 1.0 / 3.0;
        double accumulator = 0;
        int frameCount = 0;
        bool inFixedStep = false;
    };
    Clock& clock() { return clock_; }
    // Game time as Time::time() reports it (the physics clock during a physics tick).
    double gameTime() const { return clock_.inFixedStep ? clock_.fixedTime : clock_.time; }

    GameObject* FindObject(ObjectId id) const;
    Component* FindComponent(ObjectId id) const;
    const std::vector<Component*>& components() const { return components_; }
    // Appends to `out`, in creation order, every component whose class is `type` or one of its
    // subclasses (`isA` tells of one component), templates and inactive ones included. Only the
    // lists of the classes that qualify are visited, not every component of the World.
    void ComponentsOfClass(std::type_index type, bool (*isA)(const Component&), std::vector<Component*>& out);
    // Whether `component` is of the class `key` stands for; `isA` tells the first time a class of
    // component is asked about it, and the answer is kept for that class.
    bool ClassIsA(const Component& component, const void* key, bool (*isA)(const Component&));
    const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }
    // Transforms moved, re-parented or given other components since the physics last looked.
    TransformChanges& transformChanges() { return transformChanges_; }

    GameObject& CreateObject(std::string name, Scene* scene, bool asTemplate);
    void RegisterComponent(Component& component);
    void ActivateChanged(GameObject& root);
    void EnableChanged(Component& component);
    void QueueDestroy(GameObject& object, double delay);
    void QueueDestroy(Component& component, double delay);
    void MoveToKeepAlive(GameObject& object);
    void SetSceneRecursive(GameObject& object, Scene* scene);
    // Objects created inside a batch are woken when the outermost batch ends, in creation order.
    void BeginBatch() { ++batchDepth_; }
    void EndBatch();
    Scene* buildTarget() const { return buildTarget_; }

    // Scenes.
    Scene& activeScene();
    bool SetActiveScene(Scene& scene);
    const std::vector<std::unique_ptr<Scene>>& loadedScenes() const { return scenes_; }
    Scene* keepAliveScene() const { return keepAlive_.get(); }
    void RegisterScene(std::string name, std::function<void(Scene&)> build, int buildIndex);
    bool IsSceneRegistered(std::string_view name);
    std::string SceneNameAt(int buildIndex);
    Scene* LoadSceneNow(std::string_view name, LoadSceneMode mode);
    AsyncOperationPtr LoadSceneAsync(std::string_view name, LoadSceneMode mode);
    AsyncOperationPtr UnloadSceneAsync(std::string_view name);
    int AddSceneLoaded(SceneManager::SceneLoadedCallback callback);
    int AddSceneUnloaded(SceneManager::SceneUnloadedCallback callback);
    void RemoveCallback(int token);

    // Templates.
    GameObject* GetTemplate(std::string_view name);
    GameObject& CreateTemplate(std::string name);
    // Clones `original`; `map` receives original id -> copy id for every object and component.
    GameObject& Clone(const GameObject& original, Transform* parent, Scene* scene, bool asTemplate,
                      std::unordered_map<ObjectId, ObjectId>& map);

    // Application.
    void NotifyPause(bool paused);
    void RequestQuit();
    bool quitting() const { return quitting_; }
    bool paused() const { return paused_; }
    bool quitRequested() const { return quitRequested_; }

private:
    friend class ContentLoader;
    struct DelayedDestroy {
        double due;
        ObjectId id;
        std::uint64_t order;
    };
    struct SceneSource {
        std::string name;
        int buildIndex = -1;
        std::function<void(Scene&)> build;  // scenes made by code
        std::filesystem::path file;         // scenes from content
    };
    struct PendingLoad {
        AsyncOperationPtr op;
        SceneSource* source = nullptr;
        LoadSceneMode mode = LoadSceneMode::Single;
        bool read = false;
        std::optional<nlohmann::json> document;
    };
    struct Unloading {
        std::unique_ptr<Scene> scene;
        std::vector<AsyncOperationPtr> ops;
    };

    // The tick passes, each with the started components whose class overrides its hook, in
    // creation order.
    enum TickPass { kFixedPass, kUpdatePass, kLatePass, kTickPasses };
    void RunPass(TickPass pass);
    void ListTicks(Component& component);
    void InsertTicker(int pass, Component& component);
    void ListClass(Component& component);
    void Unlist(Component& component);
    void RunStarts();
    void FixedSteps();
    void ActivateLoads();
    void EndOfFrame();
    void DestroyNow(GameObject& object);
    void DestroyComponentNow(Component& component);
    void Wake(Component& component);
    void Disable(Component& component);
    void Compact();
    void UnloadNow(Unloading& unloading);
    void RequestUnload(Scene& scene, AsyncOperationPtr op);
    Scene* Activate(PendingLoad& load);
    void TearDown();
    void Quit();
    SceneSource* FindSceneSource(std::string_view name);
    SceneSource* FindSceneSourceRaw(std::string_view name);
    bool Read(PendingLoad& load);
    void SeedRandom();
    void LoadSceneRegistry();

    static World* current_;
    World* previous_ = nullptr;

    std::uint64_t seed_;
    NavigationOptions navigation_;
    std::string contentPath_;
    Clock clock_;
    RoutineRunner routines_;
    Invoker invoker_;
    std::vector<std::unique_ptr<System>> systems_;
    mutable std::vector<std::pair<const void*, void*>> systemLookups_;  // GetSystem's answers by type

    TransformChanges transformChanges_;                 // outlives every object's transform
    std::vector<std::unique_ptr<GameObject>> objects_;  // creation order; null slots until compaction
    std::vector<Component*> components_;                // creation order; null slots until compaction
    std::vector<Component*> tickers_[kTickPasses];      // null slots until compaction
    // Components by their own class, each list in creation order; null slots until compaction.
    struct ClassList {
        std::type_index type;
        std::vector<Component*> members;
        // ClassIsA's answers: the key of the class asked about, and whether this class is one.
        std::vector<std::pair<const void*, bool>> isA;
    };
    std::vector<std::unique_ptr<ClassList>> classLists_;
    std::unordered_map<std::type_index, std::uint32_t> classListOf_;
    // For each class searched by: which class lists are of it (1), are not (0) or are not known yet
    // (-1: a list judged only once it has a live member to ask), and the ones that are.
    struct ClassSearch {
        std::vector<signed char> verdicts;
        std::vector<std::uint32_t> lists;
    };
    std::unordered_map<std::type_index, ClassSearch> classSearches_;
    detail::IdIndex<GameObject> objectsById_;    // lookups only, never iterated
    detail::IdIndex<Component> componentsById_;  // lookups only, never iterated
    std::vector<ObjectId> pendingStart_;
    std::vector<ObjectId> pendingWake_;  // components created inside a batch
    std::vector<ObjectId> destroyQueue_;
    std::vector<DelayedDestroy> delayedDestroys_;
    std::uint64_t delayedOrder_ = 0;
    std::size_t holes_ = 0;  // empty slots in objects_ and components_
    int batchDepth_ = 0;
    bool inFrame_ = false;
    bool tearingDown_ = false;

    std::vector<std::unique_ptr<Scene>> scenes_;  // loaded, in load order
    std::unique_ptr<Scene> keepAlive_;
    std::vector<Unloading> unloading_;
    Scene* active_ = nullptr;
    Scene* buildTarget_ = nullptr;
    std::uint64_t nextSceneHandle_ = 1;
    std::vector<std::unique_ptr<SceneSource>> sceneSources_;
    bool registryLoaded_ = false;
    std::vector<std::unique_ptr<PendingLoad>> pendingLoads_;
    std::vector<std::pair<int, SceneManager::SceneLoadedCallback>> loadedCallbacks_;
    std::vector<std::pair<int, SceneManager::SceneUnloadedCallback>> unloadedCallbacks_;
    int nextCallbackToken_ = 1;

    std::map<std::string, GameObject*, std::less<>> templates_;
    std::vector<std::string> loadingTemplates_;  // cycle guard while template files load

    bool paused_ = false;
    bool quitRequested_ = false;
    bool quitting_ = false;
};

}  // namespace engine
