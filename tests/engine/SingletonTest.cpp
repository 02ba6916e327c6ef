// Class-wide `instance` slots claimed through Component::ClaimInstance, and the null-safe calls.
#include <gtest/gtest.h>

#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/World.h"

using namespace engine;

namespace {

// A port a higher layer implements, with its own slot beside the class's.
struct Port : Component {
    // Static, so the slot outlives a World; the checks below rely on it being emptied when its
    // holder goes.
    static inline Port* current = nullptr;
    virtual int Value() const = 0;
};

struct Kept : Port {
    static inline Kept* instance = nullptr;
    int calls = 0;
    int Value() const override { return 7; }
    void Awake() override {
        // A refused claim returns false. Leaving here keeps a second copy from reaching the next
        // line, where a plain claim would replace the first copy in `current`.
        if (!ClaimInstance(instance, SecondCopy::DestroysItsObject)) return;
        ClaimInstance(current);
    }
    void Count(int by) { calls += by; }
};

struct Replaced : Component {
    static inline Replaced* instance = nullptr;
    void Awake() override { ClaimInstance(instance); }
};

class SingletonTest : public ::testing::Test {
protected:
    World world;
};

TEST_F(SingletonTest, SecondCopyDestroysItsObjectAndTheFirstKeepsBothSlots) {
    // AddComponent on an active object runs Awake at once, so the first copy holds both slots
    // before the second is added.
    auto& first = GameObject::Create("first").AddComponent<Kept>();
    GameObject& second = GameObject::Create("second");
    second.AddComponent<Kept>();
    // The step lets the second object's destruction take effect before Find looks for it.
    world.Step(0.02);
    EXPECT_EQ(Kept::instance, &first);
    EXPECT_EQ(Port::current, &first);
    EXPECT_EQ(GameObject::Find("second"), nullptr);
    // One component holds both slots, so its leaving must empty both, although Awake claimed them
    // in separate calls.
    Destroy(first.gameObject());
    world.Step(0.02);
    EXPECT_EQ(Kept::instance, nullptr);
    EXPECT_EQ(Port::current, nullptr);
}

TEST_F(SingletonTest, SecondCopyReplacesWithAWarningAndTheFirstLeavingClearsNothing) {
    LogCapture log;
    auto& first = GameObject::Create("first").AddComponent<Replaced>();
    auto& second = GameObject::Create("second").AddComponent<Replaced>();
    // No step has run yet: the claim and its warning happen inside the second AddComponent.
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "replaces the first as its instance"));
    EXPECT_EQ(Replaced::instance, &second);
    Destroy(first.gameObject());
    // The first copy no longer holds the slot, so its end must not null a pointer that now belongs
    // to the second.
    world.Step(0.02);
    EXPECT_EQ(Replaced::instance, &second);
    Destroy(second.gameObject());
    world.Step(0.02);
    EXPECT_EQ(Replaced::instance, nullptr);
}

TEST_F(SingletonTest, SlotIsReleasedWithItsComponentWokenOrNot) {
    auto& only = GameObject::Create("only").AddComponent<Replaced>();
    // Destroys the component and not its object, so the release cannot depend on the object going
    // away.
    Destroy(only);
    world.Step(0.02);
    EXPECT_EQ(Replaced::instance, nullptr);

    // Never woken (an inactive object), claimed by hand as a test fixture does.
    GameObject& holder = GameObject::Create("holder");
    // Must come before AddComponent: on an active object Awake would claim the slot itself and the
    // unwoken case would go untested.
    holder.SetActive(false);
    holder.AddComponent<Replaced>().ClaimInstance(Replaced::instance);
    EXPECT_NE(Replaced::instance, nullptr);
    Destroy(holder);
    world.Step(0.02);
    EXPECT_EQ(Replaced::instance, nullptr);
}

TEST_F(SingletonTest, NullSafeCallsDoNothingOrFallBackWithoutAnInstance) {
    // The fallback -1 cannot be mistaken for a real count, which starts at 0.
    EXPECT_EQ(InstanceOr(Kept::instance, &Kept::calls, -1), -1);
    // Must leave no trace: with the same call repeated after Awake, the count has to end at 2, not
    // 4.
    IfInstance(Kept::instance, &Kept::Count, 2);
    auto& kept = GameObject::Create("kept").AddComponent<Kept>();
    IfInstance(Kept::instance, &Kept::Count, 2);
    EXPECT_EQ(kept.calls, 2);
    EXPECT_EQ(InstanceOr(Kept::instance, &Kept::calls, -1), 2);
    // InstanceOr takes a const method as well as a field. The 7 comes from Kept through the slot
    // its Awake claimed second.
    EXPECT_EQ(InstanceOr(Port::current, &Port::Value, 0), 7);
}

}  // namespace
