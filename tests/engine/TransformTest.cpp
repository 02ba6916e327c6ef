// World placement through parents, re-parenting, and conversions between local and world space.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>
#include <string>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/World.h"

using namespace engine;

namespace {

// For results that pass through sines and cosines, where the last digits may differ. Tests that
// need exact bits compare with memcmp instead.
void ExpectNear(Vector3 a, Vector3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

class TransformTest : public ::testing::Test {
protected:
    // Declared first because members are built in order: the World has to exist before the two
    // objects below are created in it.
    World world;
    GameObject& parent = GameObject::Create("parent");
    GameObject& child = GameObject::Create("child");
};

TEST_F(TransformTest, ChildFollowsParentTranslationRotationAndScale) {
    Transform& p = parent.transform();
    p.SetLocalPosition({10, 0, 0});
    p.SetLocalRotation(Quaternion::Euler(0, 90, 0));  // +z turns to +x
    p.SetLocalScale({2, 2, 2});
    child.transform().SetParent(&p, false);
    child.transform().SetLocalPosition({0, 0, 1});
    // The child's {0, 0, 1} is scaled to {0, 0, 2}, turned to {2, 0, 0} and moved by the parent's
    // {10, 0, 0}, which gives {12, 0, 0}.
    ExpectNear(child.transform().position(), {12, 0, 0});
    ExpectNear(child.transform().forward(), {1, 0, 0});
    ExpectNear(child.transform().lossyScale(), {2, 2, 2});
    // Only the parent is written, after the child's world position has already been read. The
    // child must notice: {2, 0, 0} plus {0, 5, 0} is {2, 5, 0}.
    p.SetLocalPosition({0, 5, 0});
    ExpectNear(child.transform().position(), {2, 5, 0});
}

// World values composed from scratch, the way the chain defines them.
struct Composed {
    // The order matters: Compose fills this struct by position in braces, so the two vectors could
    // be swapped without a compile error.
    Vector3 position, scale;
    Quaternion rotation;
};
// Recurses to the root, whose local values are its world values, then combines one level at a time
// on the way back. The rotation is normalized at each level below the root; since results are
// compared bit for bit, both the order of the operations and that rounding step are part of what
// is tested.
Composed Compose(const Transform& t) {
    if (!t.parent()) return {t.localPosition(), t.localScale(), t.localRotation()};
    Composed up = Compose(*t.parent());
    return {t.parent()->TransformPoint(t.localPosition()), Vector3::Scale(up.scale, t.localScale()),
            (up.rotation * t.localRotation()).normalized()};
}

// Builds a chain of three, parent to child to leaf, and after each change reads the world values
// of all of them. Those reads matter: they give every transform a kept value, which the next
// change higher up must then make stale.
TEST_F(TransformTest, KeptWorldValuesFollowEveryLocalWriteAndReparent) {
    auto& leaf = GameObject::Create("leaf");
    Transform& p = parent.transform();
    Transform& c = child.transform();
    Transform& l = leaf.transform();
    c.SetParent(&p, false);
    l.SetParent(&c, false);
    p.SetLocalPosition({1, 2, 3});
    c.SetLocalRotation(Quaternion::Euler(10, 20, 30));
    l.SetLocalPosition({0, 0, 2});
    // Run in order, each change building on the state the earlier ones left. The first does
    // nothing, which checks the starting state.
    const std::function<void()> changes[] = {
        [] {},
        [&] {
            p.SetLocalPosition({7, 2, 3});
        },
        [&] { p.SetLocalRotation(Quaternion::Euler(0, 45, 0)); },
        [&] {
            c.SetLocalScale({1, 3, 1});
        },
        [&] { l.SetLocalRotation(Quaternion::Euler(5, 0, 0)); },
        [&] {
            // A negative zero flattens x and carries a sign that == cannot see but the byte
            // comparison can.
            p.SetLocalScale({-0.0f, 1, 1});
        },
        [&] { l.SetParent(&p, false); },
        [&] { c.SetParent(nullptr); },
        [&] { l.SetParent(&c, true); },
    };
    for (std::size_t i = 0; i < std::size(changes); ++i) {
        changes[i]();
        for (const Transform* t : {&p, &c, &l}) {
            SCOPED_TRACE("change " + std::to_string(i) + ", " + t->gameObject().name);
            // Composed from the local values at this moment, so it shows what the world values
            // should be whatever was read before.
            const Composed want = Compose(*t);
            const Vector3 position = t->position(), scale = t->lossyScale();
            const Quaternion rotation = t->rotation();
            // Exact: a kept value must be the one composing again gives, bit for bit.
            auto same = [](const auto& a, const auto& b) { return std::memcmp(&a, &b, sizeof a) == 0; };
            EXPECT_TRUE(same(want.position, position));
            EXPECT_TRUE(same(want.scale, scale));
            EXPECT_TRUE(same(want.rotation, rotation));
        }
    }
}

// The conversions as the chain defines them, level by level, with no step skipped.
Vector3 SafeInverse(Vector3 s) {
    // A scale of zero, or closer to it than 1e-12, inverts to 0 instead of infinity: {2, 0, 1}
    // gives {0.5, 0, 1}. Points on a flattened axis thus come back as zero instead of NaN.
    auto inv = [](float v) { return std::fabs(v) < 1e-12f ? 0.0f : 1.0f / v; };
    return {inv(s.x), inv(s.y), inv(s.z)};
}
// Takes a point in t's own space to world space. Each level applies scale, then rotation, then
// position, starting with t itself and ending at the root.
Vector3 PointUp(const Transform& t, Vector3 p) {
    for (const Transform* at = &t; at; at = at->parent())
        p = at->localPosition() + at->localRotation() * Vector3::Scale(at->localScale(), p);
    return p;
}
// The same walk without the positions: a vector is scaled and turned by each level but does not
// move with it.
Vector3 VectorUp(const Transform& t, Vector3 v) {
    for (const Transform* at = &t; at; at = at->parent())
        v = at->localRotation() * Vector3::Scale(at->localScale(), v);
    return v;
}
// The reverse of PointUp. It has to undo the root first and t last, hence the recursion before the
// arithmetic. Each level subtracts the position, turns back, then divides out the scale: under a
// lone parent at {10, 0, 0} with scale 2, world {12, 0, 0} becomes {1, 0, 0}.
Vector3 PointDown(const Transform& t, Vector3 w) {
    const Vector3 inParent = t.parent() ? PointDown(*t.parent(), w) : w;
    return Vector3::Scale(SafeInverse(t.localScale()),
                          Quaternion::Inverse(t.localRotation()) * (inParent - t.localPosition()));
}

// Containers sit at their parent's origin unturned, and the conversions pass through them without
// the arithmetic: the answers must still be the full arithmetic's, signs of zeros included.
TEST_F(TransformTest, ConversionsThroughUnmovedParentsKeepTheFullArithmeticsBits) {
    Transform& root = parent.transform();  // both left at the identity placement
    Transform& container = child.transform();
    container.SetParent(&root, false);
    Transform& mover = GameObject::Create("mover").transform();
    mover.SetParent(&container, false);
    mover.SetLocalPositionAndRotation({3, -2, 5}, Quaternion::Euler(10, 70, 0));
    mover.SetLocalScale({1, 2, 1});
    // Covers the mix: its own level may be skipped, but the moved level above it may not.
    Transform& body = GameObject::Create("body").transform();  // unmoved below a moved one
    body.SetParent(&mover, false);
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    // Inputs for which skipping a level is not the same as computing it. Adding a position of 0
    // turns -0 into +0, and multiplying infinity or NaN by 0 gives NaN, so a shortcut that hands
    // the input straight through would return other bits.
    const Vector3 inputs[] = {{-0.0f, 0.0f, 5},       {0, -0.0f, -0.0f}, {-0.0f, -0.0f, -0.0f},
                              {1.5f, -2.25f, 1e-30f}, {-7, 0, 0},        {1e30f, -1e30f, 2},
                              {inf, 0, -0.0f},        {nan, -0.0f, 1}};
    // Compares bytes because == would call -0 and +0 equal, and would call a NaN different even
    // from itself.
    auto same = [](Vector3 a, Vector3 b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    // Two unmoved levels, one moved level, and one unmoved level below it.
    for (const Transform* t : {&root, &container, &mover, &body})
        for (const Vector3 in : inputs) {
            SCOPED_TRACE(t->gameObject().name + " at (" + std::to_string(in.x) + ", " + std::to_string(in.y) +
                         ", " + std::to_string(in.z) + ")");
            EXPECT_TRUE(same(t->TransformPoint(in), PointUp(*t, in)));
            EXPECT_TRUE(same(t->TransformVector(in), VectorUp(*t, in)));
            EXPECT_TRUE(same(t->InverseTransformPoint(in), PointDown(*t, in)));
        }
    // A container that moves away from the origin and back converts the full way, then skips again.
    container.SetLocalPosition({0, 1, 0});
    // A shortcut remembered from before the move would lose the y offset of 1 here.
    EXPECT_TRUE(same(body.TransformPoint({-0.0f, 1, 2}), PointUp(body, {-0.0f, 1, 2})));
    container.SetLocalPosition({});
    EXPECT_TRUE(same(body.InverseTransformPoint({-0.0f, 1, 2}), PointDown(body, {-0.0f, 1, 2})));
    // The world position of a transform is its local position carried up from its parent, so the
    // walk starts at mover.
    EXPECT_TRUE(same(body.position(), PointUp(mover, body.localPosition())));
}

// What watches a transform for moves relies on the count: every real change bumps it, a write of
// the value already there does not (-0 is not 0: it composes differently).
TEST_F(TransformTest, ChangeCountMovesWithRealChangesOnly) {
    Transform& t = child.transform();
    t.SetLocalPosition({1, 2, 3});
    // The rows run in order on one transform, so a row marked unchanged repeats what is already
    // stored. Until the reparent row t has no parent, so its world position is its local one and
    // writing it back is exact. Reparenting counts even though the new parent sits at the identity
    // placement and the object stays where it was.
    const struct {
        const char* what;
        std::function<void()> write;
        bool changes;
    } cases[] = {
        {"same position",
         [&] {
             t.SetLocalPosition({1, 2, 3});
         },
         false},
        {"new position",
         [&] {
             t.SetLocalPosition({1, 2, 4});
         },
         true},
        {"same rotation", [&] { t.SetLocalRotation(t.localRotation()); }, false},
        {"new rotation",
         [&] {
             t.SetLocalEulerAngles({0, 30, 0});
         },
         true},
        {"same scale", [&] { t.SetLocalScale(Vector3::one()); }, false},
        {"-0 scale",
         [&] {
             t.SetLocalScale({-0.0f, 1, 1});
         },
         true},
        {"world write to the same place", [&] { t.SetPosition(t.position()); }, false},
        {"translate",
         [&] {
             t.Translate({0, 1, 0});
         },
         true},
        {"rotate",
         [&] {
             t.Rotate({0, 0, 10});
         },
         true},
        {"reparent", [&] { t.SetParent(&parent.transform()); }, true},
        {"same parent again", [&] { t.SetParent(&parent.transform()); }, false},
        {"a read", [&] { (void)t.position(); }, false},
    };
    for (const auto& c : cases) {
        const std::uint32_t before = t.changeCount();
        c.write();
        // Checks only whether the count moved, not by how much, so a call may bump it more than
        // once.
        EXPECT_EQ(t.changeCount() != before, c.changes) << c.what;
    }
}

TEST_F(TransformTest, SetParentKeepsWorldPlacementOrLocalValues) {
    Transform& p = parent.transform();
    p.SetLocalPosition({3, 0, 0});
    p.SetLocalRotation(Quaternion::Euler(0, 180, 0));
    child.transform().SetLocalPosition({1, 2, 3});
    child.transform().SetParent(&p, true);
    ExpectNear(child.transform().position(), {1, 2, 3});
    // Keeping the world place: {1, 2, 3} less the parent's {3, 0, 0} is {-2, 2, 3}, and undoing
    // the half turn about y gives {2, 2, -3}.
    ExpectNear(child.transform().localPosition(), {2, 2, -3});

    auto& other = GameObject::Create("other");
    other.transform().SetLocalPosition({1, 2, 3});
    other.transform().SetParent(&p, false);
    ExpectNear(other.transform().localPosition(), {1, 2, 3});
    // Keeping the local values: {1, 2, 3} turned half round is {-1, 2, -3}, and adding {3, 0, 0}
    // gives {2, 2, -3}.
    ExpectNear(other.transform().position(), {2, 2, -3});
}

TEST_F(TransformTest, WorldAndLocalConversionsRoundTrip) {
    Transform& p = parent.transform();
    p.SetLocalPosition({1, -2, 3});
    p.SetLocalRotation(Quaternion::Euler(30, 45, 10));
    // Unequal scales together with a turn on all three axes, so a wrong order of steps would not
    // cancel out unnoticed.
    p.SetLocalScale({1, 2, 3});
    child.transform().SetParent(&p, false);
    child.transform().SetLocalRotation(Quaternion::Euler(0, -20, 0));
    // Hides the fixture's World of the same name for the rest of this test.
    Vector3 world{4, 5, 6};
    ExpectNear(child.transform().TransformPoint(child.transform().InverseTransformPoint(world)), world);
    child.transform().SetPosition(world);
    ExpectNear(child.transform().position(), world);
    Quaternion target = Quaternion::Euler(10, 20, 30);
    child.transform().SetRotation(target);
    // Compared by angle because q and -q are the same turn, so equal rotations can differ in every
    // component.
    EXPECT_LT(Quaternion::Angle(child.transform().rotation(), target), 0.05f);
    ExpectNear(child.transform().InverseTransformDirection(child.transform().TransformDirection({0, 0, 1})),
               {0, 0, 1});
}

TEST_F(TransformTest, LookAtTurnsForwardTowardsTheTarget) {
    child.transform().SetLocalPosition({1, 0, 1});
    child.transform().LookAt({1, 0, -4});
    // From {1, 0, 1} to {1, 0, -4} is {0, 0, -5}, which has the direction {0, 0, -1}.
    ExpectNear(child.transform().forward(), {0, 0, -1});
    ExpectNear(child.transform().up(), {0, 1, 0});
}

TEST_F(TransformTest, ParentingUnderADescendantIsRefused) {
    child.transform().SetParent(&parent.transform());
    LogCapture capture;
    // Accepting this would close a loop of parents, and every walk up to the root would then run
    // forever.
    parent.transform().SetParent(&child.transform());
    EXPECT_EQ(parent.transform().parent(), nullptr);
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "parent"));
    // An object as its own parent is the shortest such loop and is refused too.
    parent.transform().SetParent(&parent.transform());
    EXPECT_EQ(parent.transform().parent(), nullptr);
}

TEST_F(TransformTest, FindWalksChildPathsAndSiblingOrderCanChange) {
    child.transform().SetParent(&parent.transform());
    auto& head = GameObject::Create("Head");
    head.transform().SetParent(&child.transform());
    auto& second = GameObject::Create("second");
    second.transform().SetParent(&parent.transform());
    EXPECT_EQ(parent.transform().Find("child/Head"), &head.transform());
    // A path whose last step does not exist gives null, even though its first step matches.
    EXPECT_EQ(parent.transform().Find("child/Tail"), nullptr);
    // New children go to the end: `child` came first and has index 0, `second` has index 1.
    EXPECT_EQ(parent.transform().GetChild(1), &second.transform());
    second.transform().SetSiblingIndex(0);
    EXPECT_EQ(parent.transform().GetChild(0), &second.transform());
    // The root is the topmost ancestor, here two levels up, not the direct parent.
    EXPECT_EQ(&head.transform().root(), &parent.transform());
}

TEST_F(TransformTest, ChildInheritsItsParentsActivity) {
    parent.SetActive(false);
    child.transform().SetParent(&parent.transform());
    // The object's own flag stays true while the parent's switches it off in the hierarchy, which
    // is why leaving the parent brings it back.
    EXPECT_FALSE(child.activeInHierarchy());
    EXPECT_TRUE(child.activeSelf());
    child.transform().SetParent(nullptr);
    EXPECT_TRUE(child.activeInHierarchy());
}

}  // namespace
