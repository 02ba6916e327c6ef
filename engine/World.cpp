/*
 * Owns the game's objects and their components and moves them through their lives: created, woken,
 * started, ticked, destroyed. Step runs one frame in a fixed order, from pending Starts through
 * fixed steps, updates and late updates to EndOfFrame, where queued destroys take effect. Hooks
 * can add or queue things while a list is being walked, so lists are walked by index or as ids
 * that are looked up again. A removed component leaves a null slot behind, and Compact later
 * closes these gaps, keeping the creation order that the slots stand for.
 */
#include "engine/World.h"

#include <algorithm>
#include <cassert>
#include <exception>

#include "engine/ContentLoader.h"
#include "engine/GuardedCall.h"
#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "engine/Random.h"
#include "engine/RectTransform.h"

namespace engine {

World* World::current_ = nullptr;

namespace {
// Shared by every World so an id is never reused, not even by the next test's World.
ObjectId g_nextId = 1;

// Objects and components draw from this one counter, so an id names at most one of the two.
// EndOfFrame relies on that when it looks an id up first as an object and then as a component.
ObjectId NextId() {
    return g_nextId++;
}

const char* HookName(void (Component::*hook)()) {
    if (hook == &Component::Update) return "Update";
    if (hook == &Component::FixedUpdate) return "FixedUpdate";
    if (hook == &Component::LateUpdate) return "LateUpdate";
    if (hook == &Component::Start) return "Start";
    if (hook == &Component::Awake) return "Awake";
    if (hook == &Component::OnEnable) return "OnEnable";
    if (hook == &Component::OnDisable) return "OnDisable";
    if (hook == &Component::OnDestroy) return "OnDestroy";
    return "hook";
}

std::string HookWhere(const Component& c, void (Component::*hook)()) {
    return c.typeName() + "." + HookName(hook) + " on '" + c.gameObject().name + "'";
}

// A hook that throws is logged and skipped: one faulty component must not stop the frame.
void Call(Component& c, void (Component::*hook)()) {
    GuardedCall([&] { (c.*hook)(); }, [&] { return HookWhere(c, hook); });
}
}  // namespace

void World::SeedRandom() {
    Random::InitState(seed_);
}

void World::TearDown() {
    // From here on QueueDestroy, EnableChanged and the wake at the end of RegisterComponent do
    // nothing, so hooks cannot start new work on objects about to go.
    tearingDown_ = true;
    // Hooks first, while every object still exists, so OnDestroy may look at others. Hooks may
    // still add components (never woken now), hence the index loops.
    for (std::size_t i = 0; i < components_.size(); ++i)
        if (Component* c = components_[i]; c && c->onEnabled_) {
            // The flag drops before the hook runs, so a hook that comes back to this component
            // does not cause a second OnDisable.
            c->onEnabled_ = false;
            Call(*c, &Component::OnDisable);
        }
    for (std::size_t i = 0; i < components_.size(); ++i)
        if (Component* c = components_[i]; c && c->awoken_) {
            c->awoken_ = false;
            Call(*c, &Component::OnDestroy);
            c->ReleaseInstances();
        }
    // Hooks above may have started routines or invocations, so these are stopped only after the
    // last hook.
    for (std::size_t i = 0; i < components_.size(); ++i)
        if (Component* c = components_[i]) {
            routines_.StopAll(c->id_);
            invoker_.CancelAll(c->id_);
        }
    pendingLoads_.clear();
    templates_.clear();
    components_.clear();
    classLists_.clear();
    classListOf_.clear();
    classSearches_.clear();
    for (auto& list : tickers_) list.clear();
    componentsById_.clear();
    objectsById_.clear();
    // Parents may go before their children: unlink first so no destructor follows a dead pointer.
    for (auto& o : objects_)
        if (o) {
            o->transform_.parent_ = nullptr;
            o->transform_.children_.clear();
        }
    objects_.clear();
    systemLookups_.clear();
    // Systems go last, so they still exist while hooks run and objects are destroyed.
    systems_.clear();
}

// --- the frame -------------------------------------------------------------------------------------

void World::Step(double realSeconds) {
    assert(current_ == this && "only the current World can step");
    assert(!inFrame_ && "Step is not reentrant");
    if (realSeconds < 0) realSeconds = 0;
    inFrame_ = true;
    clock_.unscaledDeltaTime = realSeconds;
    clock_.unscaledTime += realSeconds;
    // The cap comes before the scale: with a cap of 0.1 and a timeScale of 2, a stall of 0.5 s
    // moves game time by 0.2 s, while unscaledTime gains the full 0.5.
    clock_.deltaTime = std::min(realSeconds, clock_.maximumDeltaTime) * clock_.timeScale;
    clock_.time += clock_.deltaTime;
    ++clock_.frameCount;
    routines_.BeginFrame(clock_.time, clock_.unscaledTime);

    ActivateLoads();
    RunStarts();
    FixedSteps();
    // Components woken during the fixed steps start here; without this second round they would
    // miss this frame's Update.
    RunStarts();
    RunPass(kUpdatePass);
    invoker_.Run(clock_.time);
    routines_.ResumeFrame(clock_.time, clock_.unscaledTime);
    for (std::size_t i = 0; i < systems_.size(); ++i)
        systems_[i]->OnFrame(static_cast<float>(clock_.deltaTime));
    RunPass(kLatePass);
    EndOfFrame();
    inFrame_ = false;
}

void World::RunPass(TickPass pass) {
    // Components added during the pass wait for the next one; slots only empty at compaction.
    const std::vector<Component*>& list = tickers_[pass];
    const std::size_t count = list.size();
    // The hook is a constant in each loop, so every tick is a plain virtual call.
    auto tick = [&]<void (Component::*hook)()>() {
        for (std::size_t i = 0; i < count; ++i) {
            Component* c = list[i];
            // Checked right before each tick, since a component ticked earlier in the pass may
            // have disabled, deactivated or destroyed this one.
            if (!c || !c->started_ || !c->enabled_ || c->destroying_) continue;
            const GameObject& o = *c->owner_;
            if (!o.activeInHierarchy_ || o.destroying_) continue;
            GuardedCall([c] { (c->*hook)(); }, [c] { return HookWhere(*c, hook); });
        }
    };
    switch (pass) {
        case kFixedPass:
            return tick.operator()<&Component::FixedUpdate>();
        case kUpdatePass:
            return tick.operator()<&Component::Update>();
        case kLatePass:
            return tick.operator()<&Component::LateUpdate>();
        case kTickPasses:
            break;
    }
}

void World::RunStarts() {
    if (pendingStart_.empty()) return;
    std::vector<ObjectId> pending;
    // The list is swapped out first: a Start that wakes further components adds to the fresh
    // pendingStart_, and those wait for the next RunStarts.
    pending.swap(pendingStart_);
    for (ObjectId id : pending) {
        Component* c = FindComponent(id);
        // Ones disabled meanwhile come back through OnEnable.
        if (!c || c->started_ || !c->onEnabled_ || c->destroying_) continue;
        // Set before the hook, so an id queued twice, by disabling and enabling again before
        // Start, starts once.
        c->started_ = true;
        ListTicks(*c);
        Call(*c, &Component::Start);
    }
}

void World::FixedSteps() {
    constexpr double kSlack = 1e-9;  // 1/60 steps summed in binary must still add up to 0.02 steps
    clock_.accumulator += clock_.deltaTime;
    // With a fixedDeltaTime of 0.02, a frame of 0.05 runs two steps and leaves 0.01 in the
    // accumulator for the next frame; a short frame may run none.
    while (clock_.accumulator + kSlack >= clock_.fixedDeltaTime) {
        // kSlack may let a step run a hair early, which would leave a tiny negative rest; that is
        // cut to zero.
        clock_.accumulator = std::max(0.0, clock_.accumulator - clock_.fixedDeltaTime);
        clock_.fixedTime += clock_.fixedDeltaTime;
        clock_.inFixedStep = true;
        // Systems step after the FixedUpdate hooks, so what those hooks set counts in the same
        // step; routines waiting for a fixed step resume last and see its outcome.
        RunPass(kFixedPass);
        for (std::size_t i = 0; i < systems_.size(); ++i)
            systems_[i]->OnFixedStep(static_cast<float>(clock_.fixedDeltaTime));
        routines_.ResumeFixed(clock_.fixedTime);
        clock_.inFixedStep = false;
    }
}

void World::EndOfFrame() {
    // Delayed destroys are kept sorted by due time, ties in request order.
    // Delays arrive as float seconds: a little slack keeps 0.1f from missing the frame at 0.1 s.
    constexpr double kSlack = 1e-6;
    std::size_t due = 0;
    while (due < delayedDestroys_.size() && delayedDestroys_[due].due <= clock_.time + kSlack) ++due;
    for (std::size_t i = 0; i < due; ++i) destroyQueue_.push_back(delayedDestroys_[i].id);
    delayedDestroys_.erase(delayedDestroys_.begin(),
                           delayedDestroys_.begin() + static_cast<std::ptrdiff_t>(due));

    // Hooks may destroy or unload more: loop until nothing is left.
    while (!destroyQueue_.empty() || !unloading_.empty()) {
        while (!destroyQueue_.empty()) {
            std::vector<ObjectId> batch;
            // Swapped out because hooks run by the destroys may queue more; the inner loop then
            // takes those as a new batch.
            batch.swap(destroyQueue_);
            for (ObjectId id : batch) {
                if (GameObject* o = FindObject(id))
                    DestroyNow(*o);
                else if (Component* c = FindComponent(id))
                    DestroyComponentNow(*c);
            }
        }
        if (!unloading_.empty()) {
            // Moved out and erased before UnloadNow, since a hook may ask for another unload and
            // so move the elements of unloading_.
            Unloading next = std::move(unloading_.front());
            unloading_.erase(unloading_.begin());
            UnloadNow(next);
        }
    }
    // Passes step over empty slots cheaply; closing them walks everything, so wait until a
    // quarter of the slots are empty.
    if (holes_ * 4 > objects_.size() + components_.size()) Compact();
    if (quitRequested_) Quit();
}

// --- objects and components ------------------------------------------------------------------------

GameObject* World::FindObject(ObjectId id) const {
    return objectsById_.find(id);
}

Component* World::FindComponent(ObjectId id) const {
    return componentsById_.find(id);
}

GameObject& World::CreateObject(std::string name, Scene* scene, bool asTemplate) {
    ObjectId id = NextId();
    std::unique_ptr<GameObject> object(new GameObject(*this, id, std::move(name)));
    object->scene_ = asTemplate ? nullptr : scene;
    object->template_ = asTemplate;
    object->slot_ = objects_.size();
    GameObject& ref = *object;
    objectsById_.insert(id, &ref);
    objects_.push_back(std::move(object));
    return ref;
}

// Enters a component, whose owner_ must be set already, into the World's lists, then decides when
// it wakes. In a batch it waits in pendingWake_ for EndBatch; on an active object it wakes at
// once; on an inactive one it sleeps until ActivateChanged reaches it. Components of templates are
// listed but not woken.
void World::RegisterComponent(Component& c) {
    // Class lists, and what ClassIsA keeps for them, go by the class the component was made as.
    assert(std::type_index(typeid(c)) == c.type_ && "a component made without ComponentRegistry::SetCloner");
    c.id_ = NextId();
    c.slot_ = components_.size();
    components_.push_back(&c);
    ListClass(c);
    componentsById_.insert(c.id_, &c);
    c.owner_->transform_.Reshaped();  // which rigid body carries a collider may change with it
    if (c.owner_->template_ || tearingDown_) return;
    if (batchDepth_ > 0) {
        pendingWake_.push_back(c.id_);
    } else if (c.owner_->activeInHierarchy_) {
        Wake(c);
    }
}

// Pass i is bit i of Component::ticks_. Starts happen between passes, never inside one, so a list
// may take a component in its middle.
void World::ListTicks(Component& c) {
    for (int pass = 0; pass < kTickPasses; ++pass)
        if (c.ticks_ & (1u << pass)) InsertTicker(pass, c);
    c.listedTicks_ = c.ticks_;
}

void World::InsertTicker(int pass, Component& c) {
    // Nearly every component starts soon after it is made and goes at the end; one started late
    // (woken when its object is first shown) goes in front of those made after it.
    std::vector<Component*>& list = tickers_[pass];
    // With slots 3, 7 and 9 listed, slot 5 walks back past 9 and 7 and goes in at index 1. Empty
    // slots are passed over as well. Everything from there on has moved one place, so its
    // tickSlot_ is written again.
    std::size_t at = list.size();
    while (at > 0 && (!list[at - 1] || list[at - 1]->slot_ > c.slot_)) --at;
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), &c);
    for (std::size_t i = at; i < list.size(); ++i)
        if (list[i]) list[i]->tickSlot_[pass] = i;
}

// Files the component under its exact class. Lists are added but not removed until TearDown, so an
// index into classLists_ stays valid and classSearches_ can keep it. A new component goes at the
// end, which keeps each list in creation order.
void World::ListClass(Component& c) {
    auto [it, added] = classListOf_.try_emplace(c.type_, static_cast<std::uint32_t>(classLists_.size()));
    if (added) classLists_.push_back(std::make_unique<ClassList>(ClassList{c.type_, {}}));
    std::vector<Component*>& members = classLists_[it->second]->members;
    c.classList_ = it->second;
    c.classSlot_ = members.size();
    members.push_back(&c);
}

// Appends the live components for which isA holds, testing each class once instead of each
// component. verdicts holds -1 for a class not yet judged, 0 for no and 1 for yes; lists keeps the
// indices of the yes ones. The answers are remembered under type, so a given type must come with
// the same isA each time.
void World::ComponentsOfClass(std::type_index type, bool (*isA)(const Component&),
                              std::vector<Component*>& out) {
    ClassSearch& search = classSearches_[type];
    search.verdicts.resize(classLists_.size(), -1);
    for (std::uint32_t i = 0; i < search.verdicts.size(); ++i) {
        if (search.verdicts[i] >= 0) continue;
        const std::vector<Component*>& members = classLists_[i]->members;
        const auto live = std::find_if(members.begin(), members.end(), [](Component* c) { return c; });
        // isA needs an instance to look at, so a class whose members are all gone stays unjudged
        // until a later search.
        if (live == members.end()) continue;
        search.verdicts[i] = isA(**live) ? 1 : 0;
        if (search.verdicts[i]) search.lists.push_back(i);
    }
    const std::size_t first = out.size();
    for (std::uint32_t i : search.lists)
        for (Component* c : classLists_[i]->members)
            if (c) out.push_back(c);
    // Several classes: back into the one creation order of the World's list.
    if (search.lists.size() > 1)
        std::sort(out.begin() + static_cast<std::ptrdiff_t>(first), out.end(),
                  [](const Component* a, const Component* b) { return a->slot_ < b->slot_; });
}

// Answers isA(c) from a small cache kept per class, so the check itself runs once per class and
// key. The key stands for the question asked: two different isA functions must not share one.
bool World::ClassIsA(const Component& c, const void* key, bool (*isA)(const Component&)) {
    if (c.classList_ >= classLists_.size()) return isA(c);  // the World is being torn down
    std::vector<std::pair<const void*, bool>>& known = classLists_[c.classList_]->isA;
    for (std::size_t i = 0; i < known.size(); ++i) {
        if (known[i].first != key) continue;
        const bool answer = known[i].second;
        // One step to the front per hit, so the classes asked about most are found first.
        if (i > 0) std::swap(known[i], known[i - 1]);
        return answer;
    }
    const bool answer = isA(c);
    known.emplace_back(key, answer);
    return answer;
}

// Off the creation-order list, its class's list and the tick passes' lists; the slots go at
// compaction.
void World::Unlist(Component& c) {
    components_[c.slot_] = nullptr;
    classLists_[c.classList_]->members[c.classSlot_] = nullptr;
    for (int pass = 0; pass < kTickPasses; ++pass)
        if (c.listedTicks_ & (1u << pass)) tickers_[pass][c.tickSlot_[pass]] = nullptr;
    c.listedTicks_ = 0;
}

// Gives a component its one Awake, then OnEnable if it is enabled and its object active. Start is
// not called here but queued, so it runs from the next RunStarts.
void World::Wake(Component& c) {
    if (c.destroying_ || c.owner_->template_) return;
    if (!c.awoken_) {
        c.awoken_ = true;
        Call(c, &Component::Awake);
    }
    // Awake may have deactivated, disabled or destroyed it.
    if (c.enabled_ && !c.onEnabled_ && !c.destroying_ && c.owner_->activeInHierarchy_) {
        c.onEnabled_ = true;
        Call(c, &Component::OnEnable);
        if (!c.started_) pendingStart_.push_back(c.id_);
    }
}

void World::Disable(Component& c) {
    if (!c.onEnabled_) return;
    c.onEnabled_ = false;
    Call(c, &Component::OnDisable);
}

// Only the outermost batch wakes anything, so nested Clone calls stay asleep until the whole is
// built. The list is swapped out because waking may open and close batches of its own. Ids whose
// component has gone or whose object is inactive are dropped; ActivateChanged wakes the latter
// when the object becomes active.
void World::EndBatch() {
    assert(batchDepth_ > 0);
    if (--batchDepth_ > 0) return;
    std::vector<ObjectId> pending;
    pending.swap(pendingWake_);
    for (ObjectId id : pending)
        if (Component* c = FindComponent(id); c && c->owner_->activeInHierarchy_) Wake(*c);
}

// Follows a change of enabled_. A component not yet awoken needs nothing here, since Wake reads
// enabled_ itself when its time comes. Turning one off runs OnDisable but, unlike deactivating the
// object, does not stop its routines here.
void World::EnableChanged(Component& c) {
    if (c.owner_->template_ || !c.awoken_ || tearingDown_) return;
    if (c.enabled_) {
        if (c.owner_->activeInHierarchy_ && !c.destroying_ && !c.onEnabled_) {
            c.onEnabled_ = true;
            Call(c, &Component::OnEnable);
            if (!c.started_) pendingStart_.push_back(c.id_);
        }
    } else {
        Disable(c);
    }
}

// All activity flags below root are brought up to date before the enable and disable hooks run, so
// those see the finished state. Only objects whose combined activity flipped get them: a child
// switched off by its own activeSelf_ stays asleep when its parent is shown.
void World::ActivateChanged(GameObject& root) {
    // A new parent or a change of activity may move a UI element: its canvas lays it out again.
    if (RectTransform* rt = RectTransformOf(root)) rt->MarkLayoutDirty();
    // Recompute activity below `root`, remembering who flipped, then run hooks on a stable list.
    std::vector<GameObject*> woke, slept;
    auto refresh = [&](auto& self, GameObject& o, bool parentActive) -> void {
        bool now = parentActive && o.activeSelf_;
        if (now != o.activeInHierarchy_) {
            o.activeInHierarchy_ = now;
            (now ? woke : slept).push_back(&o);
        }
        for (Transform* child : o.transform_.children_) self(self, child->gameObject(), now);
    };
    Transform* parent = root.transform_.parent_;
    refresh(refresh, root, parent ? parent->owner_->activeInHierarchy_ : true);
    if (root.template_ || tearingDown_) return;

    // Ids instead of pointers, because a hook may add or remove components before the list is
    // done.
    std::vector<ObjectId> ids;
    for (GameObject* o : slept)
        for (const auto& c : o->components_) ids.push_back(c->id_);
    for (ObjectId id : ids)
        if (Component* c = FindComponent(id)) {
            Disable(*c);
            routines_.StopAll(id);
        }
    ids.clear();
    for (GameObject* o : woke)
        for (const auto& c : o->components_) ids.push_back(c->id_);
    // In a batch the disabling above has already happened; only waking waits for EndBatch.
    if (batchDepth_ > 0) {
        pendingWake_.insert(pendingWake_.end(), ids.begin(), ids.end());
        return;
    }
    for (ObjectId id : ids)
        if (Component* c = FindComponent(id); c && c->owner_->activeInHierarchy_) Wake(*c);
}

void World::QueueDestroy(GameObject& object, double delay) {
    if (tearingDown_ || object.destroying_) return;
    if (delay > 0) {
        // destroying_ stays false until the time comes, so the object keeps ticking and an earlier
        // destroy is still accepted. Requests due at 5, 7 and 5 end up as 5, 5, 7, the equal ones
        // sorted by their order number.
        DelayedDestroy entry{gameTime() + delay, object.id_, delayedOrder_++};
        auto at = std::upper_bound(delayedDestroys_.begin(), delayedDestroys_.end(), entry,
                                   [](const DelayedDestroy& a, const DelayedDestroy& b) {
                                       return a.due < b.due || (a.due == b.due && a.order < b.order);
                                   });
        delayedDestroys_.insert(at, entry);
        return;
    }
    // The tree stops ticking now and goes at the end of the frame.
    auto mark = [](auto& self, GameObject& o) -> void {
        o.destroying_ = true;
        for (Transform* child : o.transform_.children_) self(self, child->gameObject());
    };
    mark(mark, object);
    destroyQueue_.push_back(object.id_);
}

void World::QueueDestroy(Component& component, double delay) {
    if (tearingDown_ || component.destroying_) return;
    if (delay > 0) {
        DelayedDestroy entry{gameTime() + delay, component.id_, delayedOrder_++};
        auto at = std::upper_bound(delayedDestroys_.begin(), delayedDestroys_.end(), entry,
                                   [](const DelayedDestroy& a, const DelayedDestroy& b) {
                                       return a.due < b.due || (a.due == b.due && a.order < b.order);
                                   });
        delayedDestroys_.insert(at, entry);
        return;
    }
    component.destroying_ = true;
    destroyQueue_.push_back(component.id_);
}

// Destroys a whole tree: in each round OnDisable for the components found, then OnDestroy; after
// the last round removal from the lists, then the memory. Keeping hooks ahead of removal lets them
// still find and use the dying objects.
void World::DestroyNow(GameObject& root) {
    // Pre-order list of the tree. Hooks may add children (Instantiate under a dying parent), so the
    // tree is walked again until no new object turns up.
    std::vector<GameObject*> done;
    auto collect = [](auto& self, GameObject& o, std::vector<GameObject*>& out) -> void {
        out.push_back(&o);
        for (Transform* child : o.transform_.children_) self(self, child->gameObject(), out);
    };
    for (;;) {
        std::vector<GameObject*> tree;
        collect(collect, root, tree);
        std::vector<GameObject*> fresh;
        for (GameObject* o : tree)
            if (std::find(done.begin(), done.end(), o) == done.end()) fresh.push_back(o);
        // If an OnDestroy puts X under root, the next round collects the tree again, finds only X
        // fresh and runs its hooks; the round after finds nothing new and stops.
        if (fresh.empty()) break;
        for (GameObject* o : fresh) o->destroying_ = true;
        std::vector<ObjectId> ids;
        for (GameObject* o : fresh)
            for (const auto& c : o->components_) ids.push_back(c->id_);
        for (ObjectId id : ids)
            if (Component* c = FindComponent(id)) {
                c->destroying_ = true;
                Disable(*c);
            }
        for (ObjectId id : ids)
            if (Component* c = FindComponent(id); c && c->awoken_) {
                c->awoken_ = false;
                Call(*c, &Component::OnDestroy);
                c->ReleaseInstances();
            }
        done.insert(done.end(), fresh.begin(), fresh.end());
    }
    for (GameObject* o : done)
        for (const auto& c : o->components_) {
            routines_.StopAll(c->id_);
            invoker_.CancelAll(c->id_);
        }
    for (GameObject* o : done)
        for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->OnObjectDestroyed(*o);

    // Only root has a parent outside the dying tree; leaving its list now keeps that parent from
    // holding a pointer to a freed transform.
    if (Transform* parent = root.transform_.parent_) {
        auto& siblings = parent->children_;
        siblings.erase(std::find(siblings.begin(), siblings.end(), &root.transform_));
        root.transform_.parent_ = nullptr;
    }
    if (root.template_)
        for (auto it = templates_.begin(); it != templates_.end(); ++it)
            if (it->second == &root) {
                // With the entry gone, the name is free again and GetTemplate will turn to the
                // ContentLoader for it.
                templates_.erase(it);
                break;
            }
    for (GameObject* o : done) {
        for (const auto& c : o->components_) {
            componentsById_.erase(c->id_);
            Unlist(*c);
        }
        holes_ += 1 + o->components_.size();
        objectsById_.erase(o->id_);
        o->transform_.parent_ = nullptr;
        o->transform_.children_.clear();
    }
    // Children first, though no destructor looks at another object.
    for (auto it = done.rbegin(); it != done.rend(); ++it) objects_[(*it)->slot_].reset();
}

// The same order as DestroyNow for a single component: hooks, routines, lookups, memory. The owner
// stays and is told of the change through Reshaped.
void World::DestroyComponentNow(Component& c) {
    c.destroying_ = true;
    Disable(c);
    if (c.awoken_) {
        c.awoken_ = false;
        Call(c, &Component::OnDestroy);
        c.ReleaseInstances();
    }
    routines_.StopAll(c.id_);
    invoker_.CancelAll(c.id_);
    componentsById_.erase(c.id_);
    Unlist(c);
    GameObject& owner = *c.owner_;  // the erase below destroys c
    auto& list = owner.components_;
    list.erase(std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == &c; }));
    owner.transform_.Reshaped();
    ++holes_;
}

// Moves live entries forward over the empty slots and writes each one's new index back. Their
// order stays, because slot_ doubles as creation order for InsertTicker and ComponentsOfClass. A,
// empty, B becomes A, B, with B's slot going from 2 to 1. It must not run while a loop walks one
// of these lists by index.
void World::Compact() {
    holes_ = 0;
    std::size_t n = 0;
    for (auto& o : objects_)
        if (o) {
            o->slot_ = n;
            // Before the first hole an entry moves onto itself, which unique_ptr survives.
            objects_[n++] = std::move(o);
        }
    objects_.resize(n);
    n = 0;
    for (Component* c : components_)
        if (c) {
            c->slot_ = n;
            components_[n++] = c;
        }
    components_.resize(n);
    for (auto& list : classLists_) {
        n = 0;
        for (Component* c : list->members)
            if (c) {
                c->classSlot_ = n;
                list->members[n++] = c;
            }
        list->members.resize(n);
    }
    for (int pass = 0; pass < kTickPasses; ++pass) {
        std::vector<Component*>& list = tickers_[pass];
        n = 0;
        for (Component* c : list)
            if (c) {
                c->tickSlot_[pass] = n;
                list[n++] = c;
            }
        list.resize(n);
    }
}

void World::SetSceneRecursive(GameObject& object, Scene* scene) {
    if (object.template_) return;
    object.scene_ = scene;
    for (Transform* child : object.transform_.children_) SetSceneRecursive(child->gameObject(), scene);
}

void World::MoveToKeepAlive(GameObject& object) {
    // The whole tree moves, not just the object asked for, so a child does not end up in another
    // scene than its root.
    GameObject& root = object.transform_.root().gameObject();
    if (root.template_) {
        Log::Warning("DontDestroyOnLoad ignored for template '" + root.name + "'");
        return;
    }
    if (!keepAlive_) keepAlive_ = std::make_unique<Scene>("DontDestroyOnLoad", -1, nextSceneHandle_++);
    SetSceneRecursive(root, keepAlive_.get());
}

// --- templates -------------------------------------------------------------------------------------

GameObject* World::GetTemplate(std::string_view name) {
    if (auto it = templates_.find(name); it != templates_.end()) return it->second;
    return ContentLoader::LoadTemplate(*this, name);
}

GameObject& World::CreateTemplate(std::string name) {
    // A taken name logs an error and hands back the existing template, so the caller gets a valid
    // reference either way.
    if (auto it = templates_.find(name); it != templates_.end()) {
        Log::Error("Template '" + name + "' exists already");
        return *it->second;
    }
    GameObject& object = CreateObject(name, nullptr, true);
    templates_.emplace(std::move(name), &object);
    return object;
}

// Copies a tree in three stages inside one batch: objects and components, then the references
// between them, then activity. map gains an entry from each copied id to its copy's id. The batch
// holds back Awake and OnEnable, so these do not see a half-built copy or references still
// pointing into the original.
GameObject& World::Clone(const GameObject& original, Transform* parent, Scene* scene, bool asTemplate,
                         std::unordered_map<ObjectId, ObjectId>& map) {
    std::vector<Component*> made;
    auto copyTree = [&](auto& self, const GameObject& from, Transform* under) -> GameObject& {
        GameObject& to = CreateObject(from.name, scene, asTemplate);
        map.emplace(from.id_, to.id_);
        to.tag = from.tag;
        to.layer_ = from.layer_;
        to.isStatic_ = from.isStatic_;
        to.activeSelf_ = from.activeSelf_;
        to.transform_.SetLocalPositionAndRotation(from.transform_.localPosition(),
                                                  from.transform_.localRotation());
        to.transform_.SetLocalScale(from.transform_.localScale());
        if (under) {
            to.transform_.parent_ = under;
            under->children_.push_back(&to.transform_);
        }
        for (const auto& c : from.components_) {
            if (!c->cloner_) {
                Log::Error("Component " + c->typeName() + " on '" + from.name +
                           "' cannot be copied (no copy constructor); the copy goes without it");
                continue;
            }
            Component& copy = to.Attach(c->cloner_(*c));
            map.emplace(c->id_, copy.id_);
            made.push_back(&copy);
        }
        for (const Transform* child : from.transform_.children_)
            self(self, child->gameObject(), &to.transform_);
        return to;
    };
    BeginBatch();
    GameObject& copy = copyTree(copyTree, original, parent);

    struct MapRemap : RefRemap {
        const std::unordered_map<ObjectId, ObjectId>& map;
        explicit MapRemap(const std::unordered_map<ObjectId, ObjectId>& m) : map(m) {}
        ObjectId Map(ObjectId id) const override {
            auto it = map.find(id);
            // An id outside the copied tree maps to itself: with 10 copied as 50, a reference to
            // 10 becomes 50, while one to an outside object 7 stays 7.
            return it == map.end() ? id : it->second;
        }
    } remap(map);
    // References can point forward to parts copied later, so remapping waits until map is
    // complete.
    for (Component* c : made) {
        FieldVisitor v = FieldVisitor::ForRemap(remap);
        GuardedHook(*c, "Fields", [&] { c->Fields(v); });
    }
    // Activity of the copy follows its new place; the batch wakes it once complete.
    auto setActivity = [](auto& self, GameObject& o, bool parentActive) -> void {
        // Flags are set directly, without ActivateChanged, as nothing in the copy has been woken
        // yet and EndBatch does the waking.
        o.activeInHierarchy_ = parentActive && o.activeSelf_;
        for (Transform* child : o.transform_.children_) self(self, child->gameObject(), o.activeInHierarchy_);
    };
    setActivity(setActivity, copy, parent ? parent->owner_->activeInHierarchy_ : true);
    EndBatch();
    return copy;
}

// --- application -----------------------------------------------------------------------------------

void World::NotifyPause(bool paused) {
    paused_ = paused;
    // The count is taken first, so components added by a hook are left out of this round; indexing
    // stays right if the list grows.
    const std::size_t count = components_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Component* c = components_[i];
        // Disabled components are told too, as long as their object is active.
        if (!c || !c->awoken_ || c->destroying_ || !c->owner_->activeInHierarchy_) continue;
        GuardedHook(*c, "OnApplicationPause", [&] { c->OnApplicationPause(paused); });
    }
    // A paused game may be ended by the system without another word: what it saved goes to disk now.
    if (paused) PlayerPrefs::Flush();
}

void World::RequestQuit() {
    quitRequested_ = true;
    if (!inFrame_) Quit();  // otherwise at the end of this frame
}

// Tells components about the end once, however often it is called. Unlike NotifyPause it also
// reaches awoken components on inactive objects.
void World::Quit() {
    if (quitting_) return;
    quitting_ = true;
    const std::size_t count = components_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Component* c = components_[i];
        if (!c || !c->awoken_ || c->destroying_) continue;
        GuardedHook(*c, "OnApplicationQuit", [&] { c->OnApplicationQuit(); });
    }
}

}  // namespace engine
