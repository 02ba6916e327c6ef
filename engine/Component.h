// Component: the base of every behaviour attached to a game object.
//
// Lifecycle, driven by the World (see World.h for the frame order):
//   Awake()       once, when the component exists on an object active in the hierarchy (at creation,
//                 or when its object is first activated); after the whole created tree is wired up.
//   OnEnable()    each time it becomes enabled and active in the hierarchy (right after Awake too).
//   Start()       once, before its first FixedUpdate/Update, in the frame it is first enabled or the next.
//   FixedUpdate() every physics tick (0.02 s of game time; none while the time scale is 0).
//   Update()      every frame; LateUpdate() every frame after all Updates.
//   OnDisable()   when it stops being enabled and active, and before OnDestroy.
//   OnDestroy()   at the end of the frame it was destroyed in (children and sibling components too).
//   OnApplicationPause(paused), OnApplicationQuit(): platform notifications.
//   OnTriggerEnter/Stay/Exit(Collider&), OnCollisionEnter(const Collision&): physics contacts.
// Hooks are only called on components that have been woken; a disabled component gets no ticks.
// The World's FixedUpdate, Update and LateUpdate passes visit only classes that override the hook
// (learned when the component is made); Component's own hooks are empty, so an override never needs
// to call them.
//
// Singletons keep `static inline T* instance` and claim it in Awake with ClaimInstance, which also
// releases it right after the component's OnDestroy (or when it is freed unwoken), so no `instance`
// outlives its object. A second live copy either destroys its own object or takes the slot over
// with a warning. IfInstance / InstanceOr (below) are the null-safe calls through such a slot.
//
// Routines and scheduled calls belong to the component: destroying it ends them; deactivating its
// object stops its routines (not its scheduled calls); disabling the component stops neither.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "engine/Fields.h"
#include "engine/Ref.h"
#include "engine/Routine.h"

namespace engine {

class GameObject;
class Transform;
class Collider;
struct Collision;
class World;

class Component {
public:
    virtual ~Component() { ReleaseInstances(); }

    // --- lifecycle hooks (called by the World; see above) ---
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationQuit() {}

    // --- physics contacts (called by the physics system after its step) ---
    virtual void OnTriggerEnter(Collider& /*other*/) {}
    virtual void OnTriggerStay(Collider& /*other*/) {}
    virtual void OnTriggerExit(Collider& /*other*/) {}
    virtual void OnCollisionEnter(const Collision& /*collision*/) {}
    // Which of the contact hooks its class overrides; the physics calls only those.
    enum ContactHooks : std::uint8_t {
        kHearsTriggerEnter = 1,
        kHearsTriggerStay = 2,
        kHearsTriggerExit = 4,
        kHearsCollision = 8,
        kHearsAll = 15
    };
    bool Hears(ContactHooks hook) const { return (hears_ & hook) != 0; }

    // --- serialised fields (content loading and template cloning; see Fields.h) ---
    virtual void Fields(FieldVisitor& /*v*/) {}

    // --- owner and state ---
    GameObject& gameObject() const { return *owner_; }
    Transform& transform() const;
    ObjectId id() const { return id_; }
    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Enabled, on an object active in the hierarchy, and not a template.
    bool isActiveAndEnabled() const;
    // The registered type name ("ZombieHuman"), or the compiler's name of an unregistered class.
    std::string typeName() const;

    // --- siblings and children (see GameObject) ---
    template <class T>
    T* GetComponent() const;
    template <class T>
    std::vector<T*> GetComponents() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;

    // --- routines (see Routine.h) ---
    // On an object inactive in the hierarchy nothing starts: a warning and an empty handle.
    RoutineHandle StartCoroutine(Routine routine);
    // Started under a name so StopCoroutine(name) can stop it; use a named constant.
    RoutineHandle StartCoroutine(std::string_view name, Routine routine);
    void StopCoroutine(RoutineHandle handle);
    void StopCoroutine(std::string_view name);
    void StopAllCoroutines();

    // --- scheduled calls by name (see Invoker.h); delays and rates in game seconds ---
    //   Invoke(kSpawnCall, &WavesManager::Spawn, 2.0f);
    template <class C>
    void Invoke(std::string_view name, void (C::*method)(), float delay) {
        Schedule(name, delay, 0.0f, Bind(method));
    }
    template <class C>
    void InvokeRepeating(std::string_view name, void (C::*method)(), float delay, float rate) {
        Schedule(name, delay, rate, Bind(method));
    }
    void Invoke(std::string_view name, std::function<void()> call, float delay) {
        Schedule(name, delay, 0.0f, std::move(call));
    }
    void CancelInvoke(std::string_view name);
    void CancelInvoke();
    bool IsInvoking(std::string_view name) const;
    bool IsInvoking() const;

    // What a second live copy of a singleton does (see ClaimInstance).
    enum class SecondCopy { DestroysItsObject, Replaces };
    // Claims the class-wide slot for this component until it is destroyed. When another live
    // component holds it: DestroysItsObject destroys this component's object and returns false;
    // Replaces logs a warning and takes the slot. A component may claim several slots (a class's own
    // and an interface's).
    template <class T>
    bool ClaimInstance(T*& slot, SecondCopy rule = SecondCopy::Replaces) {
        T* self = dynamic_cast<T*>(this);
        if (!self) FailClaim(typeid(T).name());
        if (slot && slot != self) {
            if (rule == SecondCopy::DestroysItsObject) {
                DestroyOwnObject();
                return false;
            }
            WarnReplaced();
        }
        slot = self;
        claims_.push_back({&slot, static_cast<void*>(self), [](void* slotAddress, const void* claimant) {
                               T*& claimed = *static_cast<T**>(slotAddress);
                               if (static_cast<const void*>(claimed) == claimant) claimed = nullptr;
                           }});
        return true;
    }

protected:
    Component() = default;
    // Clones copy the settings of a component, never its identity or lifecycle state.
    Component(const Component& other)
        : ticks_(other.ticks_), hears_(other.hears_), enabled_(other.enabled_) {}
    Component& operator=(const Component&) = delete;

private:
    friend class World;
    friend class GameObject;
    friend class ComponentRegistry;
    using Cloner = std::unique_ptr<Component> (*)(const Component&);
    // Which tick passes visit this component (bit i: the World's pass i); all until its class is known.
    enum TickBits : std::uint8_t { kTicksFixed = 1, kTicksUpdate = 2, kTicksLate = 4, kTicksAll = 7 };

    template <class C>
    std::function<void()> Bind(void (C::*method)()) {
        static_assert(std::is_base_of_v<Component, C>, "Invoke takes a method of a component class");
        C* self = static_cast<C*>(this);
        return [self, method] { (self->*method)(); };
    }
    void Schedule(std::string_view name, float delay, float rate, std::function<void()> call);
    // Whether this component is of the class `key` stands for (see GameObject::GetComponent): asked
    // once per class of component and class asked for, then remembered by the World.
    bool IsOfClass(const void* key, bool (*isA)(const Component&)) const;
    [[noreturn]] void FailClaim(const char* slotType) const;
    void DestroyOwnObject();
    void WarnReplaced() const;
    // Clears every slot this component still holds; run after OnDestroy and on destruction.
    void ReleaseInstances() noexcept;

    struct Claim {
        void* slot;
        const void* claimant;
        void (*release)(void* slot, const void* claimant);
    };
    std::vector<Claim> claims_;

    GameObject* owner_ = nullptr;
    ObjectId id_ = 0;
    Cloner cloner_ = nullptr;  // copies the concrete class; null when it cannot be copied
    std::type_index type_{typeid(Component)};
    std::size_t slot_ = 0;                 // index in the World's creation-order list
    std::size_t tickSlot_[3] = {0, 0, 0};  // index in each tick pass's list it is on (see ticks_)
    std::uint32_t classList_ = 0;          // the World's list of the components of its class
    std::size_t classSlot_ = 0;            // index in that list
    std::uint8_t ticks_ = kTicksAll;
    std::uint8_t listedTicks_ = 0;    // the tick passes' lists it is on: those of ticks_ once started
    std::uint8_t hears_ = kHearsAll;  // all until its class is known
    bool enabled_ = true;
    bool awoken_ = false;      // Awake has run
    bool onEnabled_ = false;   // OnEnable ran and OnDisable has not since
    bool started_ = false;     // Start has run
    bool destroying_ = false;  // Destroy was called; gone at the end of the frame
};

// Null-safe calls through a class-wide `instance` slot: nothing, or the fallback, when it is empty.
//   engine::IfInstance(SpawnManager::instance, &SpawnManager::Reset);
//   const int world = engine::InstanceOr(GameManager::instance, &GameManager::currentWorldNumber, 1);
template <class T, class Member, class... Args>
void IfInstance(T* instance, Member member, Args&&... args) {
    if (instance) std::invoke(member, *instance, std::forward<Args>(args)...);
}
template <class T, class Member, class Fallback>
auto InstanceOr(T* instance, Member member, Fallback fallback) {
    using Result = std::decay_t<std::invoke_result_t<Member, T&>>;
    return instance ? static_cast<Result>(std::invoke(member, *instance)) : static_cast<Result>(fallback);
}

// Component classes by registered name: lets content create components and name their types.
class ComponentRegistry {
public:
    struct Entry {
        std::string name;
        std::type_index type;
        std::unique_ptr<Component> (*create)();
    };

    template <class T>
    static bool Register(std::string name) {
        static_assert(std::is_base_of_v<Component, T>, "only components can be registered");
        static_assert(std::is_default_constructible_v<T>,
                      "a registered component needs a default constructor");
        return Add(Entry{std::move(name), std::type_index(typeid(T)), [] {
                             auto c = std::make_unique<T>();
                             SetCloner<T>(*c);
                             return std::unique_ptr<Component>(std::move(c));
                         }});
    }
    static const Entry* Find(std::string_view name);
    static const Entry* Find(std::type_index type);

    // Gives a freshly made component of class T its copy function for template cloning, its type
    // name and the tick passes it takes part in.
    template <class T>
    static void SetCloner(T& component) {
        if constexpr (std::is_copy_constructible_v<T>) {
            component.cloner_ = [](const Component& original) -> std::unique_ptr<Component> {
                auto copy = std::make_unique<T>(static_cast<const T&>(original));
                SetCloner<T>(*copy);
                return copy;
            };
        }
        component.type_ = std::type_index(typeid(T));
        component.ticks_ = TicksOf<T>();
        component.hears_ = HearsOf<T>();
    }

private:
    static bool Add(Entry entry);

    // A hook T inherits from Component is empty and its pass can skip T. A hook that cannot be
    // named from here (declared private or protected) counts as overridden.
    template <class T>
    static constexpr std::uint8_t TicksOf() {
        using Hook = void (Component::*)();
        constexpr bool inheritsFixed = requires {
            requires std::is_same_v<decltype(&T::FixedUpdate), Hook>;
        };
        constexpr bool inheritsUpdate = requires {
            requires std::is_same_v<decltype(&T::Update), Hook>;
        };
        constexpr bool inheritsLate = requires {
            requires std::is_same_v<decltype(&T::LateUpdate), Hook>;
        };
        return static_cast<std::uint8_t>((inheritsFixed ? 0 : Component::kTicksFixed) |
                                         (inheritsUpdate ? 0 : Component::kTicksUpdate) |
                                         (inheritsLate ? 0 : Component::kTicksLate));
    }
    // The same for the contact hooks.
    template <class T>
    static constexpr std::uint8_t HearsOf() {
        using TriggerHook = void (Component::*)(Collider&);
        using CollisionHook = void (Component::*)(const Collision&);
        constexpr bool inheritsEnter = requires {
            requires std::is_same_v<decltype(&T::OnTriggerEnter), TriggerHook>;
        };
        constexpr bool inheritsStay = requires {
            requires std::is_same_v<decltype(&T::OnTriggerStay), TriggerHook>;
        };
        constexpr bool inheritsExit = requires {
            requires std::is_same_v<decltype(&T::OnTriggerExit), TriggerHook>;
        };
        constexpr bool inheritsCollision = requires {
            requires std::is_same_v<decltype(&T::OnCollisionEnter), CollisionHook>;
        };
        return static_cast<std::uint8_t>((inheritsEnter ? 0 : Component::kHearsTriggerEnter) |
                                         (inheritsStay ? 0 : Component::kHearsTriggerStay) |
                                         (inheritsExit ? 0 : Component::kHearsTriggerExit) |
                                         (inheritsCollision ? 0 : Component::kHearsCollision));
    }
};

}  // namespace engine

// The member templates above are defined with GameObject.
#include "engine/GameObject.h"  // IWYU pragma: export
