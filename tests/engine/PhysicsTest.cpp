// Physics through the components: queries, contacts and their phases, bodies, wheels and the camera.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "engine/Camera.h"
#include "engine/Collider.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Physics.h"
#include "engine/Rigidbody.h"
#include "engine/WheelCollider.h"
#include "tests/support/TestScene.h"

using namespace engine;
using namespace engine::test;

namespace {

// Writes "<hook> <other object>" for every contact hook, to `lines` or to a log that outlives it;
// optional actions run inside the hooks.
class ContactLog : public Component {
public:
    std::vector<std::string> lines;
    std::vector<std::string>* sink = &lines;
    std::function<void(ContactLog&, Collider&)> onEnter;
    std::function<void(ContactLog&, const Collision&)> onCollision;

    void OnTriggerEnter(Collider& other) override {
        sink->push_back("Enter " + other.gameObject().name);
        if (onEnter) onEnter(*this, other);
    }
    void OnTriggerStay(Collider& other) override { sink->push_back("Stay " + other.gameObject().name); }
    void OnTriggerExit(Collider& other) override { sink->push_back("Exit " + other.gameObject().name); }
    void OnCollisionEnter(const Collision& c) override {
        sink->push_back("Collision " + c.gameObject()->name);
        if (onCollision) onCollision(*this, c);
    }
};

// Runs `ask` from its fixed updates, which come before the physics tick of their frame.
class Asker : public Component {
public:
    std::function<void()> ask;
    void FixedUpdate() override {
        if (ask) ask();
    }
};

// Collapses runs of the same line: {"Enter a", "Stay a", "Stay a", "Exit a"} -> {"Enter a", "Stay a", "Exit
// a"}.
std::vector<std::string> Runs(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (const auto& l : lines)
        if (out.empty() || out.back() != l) out.push_back(l);
    return out;
}

constexpr int kNear = 8, kFar = 9;

TEST(PhysicsTest, RaycastHitsNearestColliderOfMask) {
    TestScene scene;
    scene.Body({.name = "near", .position = {0, 0, 5}, .motion = Motion::Static, .layer = kNear});
    scene.Body({.name = "far", .position = {0, 0, 10}, .motion = Motion::Static, .layer = kFar});
    scene.Body(
        {.name = "veil", .position = {0, 0, 2}, .trigger = true, .motion = Motion::Static, .layer = kFar});
    struct Case {
        int mask;
        QueryTriggerInteraction triggers;
        const char* expected;  // nullptr: no hit
        float distance;
    };
    const Case cases[] = {
        {1 << kNear, QueryTriggerInteraction::Ignore, "near", 4.5f},
        {1 << kFar, QueryTriggerInteraction::Ignore, "far", 9.5f},
        {(1 << kNear) | (1 << kFar), QueryTriggerInteraction::Ignore, "near", 4.5f},
        {1 << kFar, QueryTriggerInteraction::Collide, "veil", 1.5f},
        {1 << kFar, QueryTriggerInteraction::UseGlobal, "veil", 1.5f},
        {1 << 3, QueryTriggerInteraction::Collide, nullptr, 0},
    };
    for (const Case& c : cases) {
        RaycastHit hit;
        bool found = Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100.0f, c.mask, c.triggers);
        SCOPED_TRACE(c.expected ? c.expected : "none");
        ASSERT_EQ(found, c.expected != nullptr);
        if (!found) continue;
        EXPECT_EQ(hit.gameObject()->name, c.expected);
        EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
        EXPECT_NEAR(hit.point.z, c.distance, 1e-3f);
        EXPECT_NEAR(hit.normal.z, -1.0f, 1e-3f);
    }
    // Too short to reach anything solid.
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 4.0f, 1 << kNear));
}

TEST(PhysicsTest, RaySeesObjectsCreatedAndMovedThisFrame) {
    TestScene scene;
    auto& target = scene.Body({.name = "target", .position = {0, 0, 5}, .motion = Motion::Kinematic});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
    scene.Step();
    target.transform().SetPosition({0, 0, 8});
    scene.Step();
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_NEAR(hit.distance, 7.5f, 1e-3f);

    // Moved far by hand, then asked about before the next tick (from a fixed update, ahead of the
    // tick of its frame): a kinematic body, a dynamic one and a piece of scenery are found where
    // they are now, not where the last tick left them, by rays and spheres alike.
    auto& ball =
        scene.Body({.name = "ball", .position = {3, 0, 0}, .shape = Shape::Sphere, .useGravity = false});
    auto& post = scene.Body({.name = "post", .position = {-3, 0, 0}, .motion = Motion::Static});
    auto& asker = scene.Make<Asker>("asker");
    scene.Step(3);
    const std::pair<GameObject*, Vector3> moves[] = {
        {&target, {0, 0, 40}}, {&ball, {40, 0, 0}}, {&post, {-40, 0, 0}}};
    for (auto [object, to] : moves) {
        SCOPED_TRACE(object->name);
        const Vector3 from = object->transform().position();
        object->transform().SetPosition(to);
        int asked = 0;
        asker.ask = [&, object = object, to = to] {
            ++asked;
            const Vector3 towards = to.normalized();
            RaycastHit seen;
            ASSERT_TRUE(Physics::Raycast({0, 0, 0}, towards, seen, 100.0f));
            EXPECT_EQ(seen.gameObject(), object);
            EXPECT_NEAR(seen.distance, 39.5f, 1e-3f);
            EXPECT_FALSE(Physics::Raycast({0, 0, 0}, towards, 10.0f)) << "nothing left where it was";
            const auto found = Physics::OverlapSphere(to, 0.1f);
            EXPECT_TRUE(found.size() == 1 && &found[0]->gameObject() == object);
            EXPECT_TRUE(Physics::OverlapSphere(from, 0.1f).empty());
        };
        while (asked == 0) scene.Step();
        asker.ask = nullptr;
    }
}

TEST(PhysicsTest, OverlapSphereFindsExactlyTheCollidersInside) {
    TestScene scene;
    // Balls of radius 0.2 on a grid 1 apart; a probe of radius 2.1 at the origin reaches every ball
    // whose centre lies within 2.3 of it.
    std::vector<std::string> expected;
    for (int x = -3; x <= 3; ++x)
        for (int z = -3; z <= 3; ++z) {
            std::string name = std::to_string(x) + "," + std::to_string(z);
            int layer = (x + z) % 2 == 0 ? kNear : kFar;
            scene.Body({.name = name,
                        .position = {float(x), 0, float(z)},
                        .shape = Shape::Sphere,
                        .radius = 0.2f,
                        .motion = Motion::Static,
                        .layer = layer});
            if (layer == kNear && std::sqrt(float(x * x + z * z)) < 2.3f) expected.push_back(name);
        }
    std::vector<std::string> found;
    for (Collider* c : Physics::OverlapSphere({0, 0, 0}, 2.1f, 1 << kNear))
        found.push_back(c->gameObject().name);
    std::sort(found.begin(), found.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(found, expected);
    EXPECT_TRUE(Physics::OverlapSphere({0, 10, 0}, 2.1f).empty());
}

TEST(PhysicsTest, TriggerReportsEnterStayExitOnceEachInOrder) {
    TestScene scene;
    auto& zone = scene.Body({.name = "zone", .size = {2, 2, 2}, .trigger = true, .motion = Motion::Static});
    auto& walker = scene.Body(
        {.name = "walker", .position = {-4, 0, 0}, .shape = Shape::Sphere, .motion = Motion::Kinematic});
    auto& zoneLog = zone.AddComponent<ContactLog>();
    auto& walkerLog = walker.AddComponent<ContactLog>();
    for (int i = 0; i < 160; ++i) {  // 8 units at 3 units per second
        walker.transform().SetPosition({-4.0f + 3.0f * float(i) / 60.0f, 0, 0});
        scene.Step();
    }
    std::vector<std::string> zoneExpected{"Enter walker", "Stay walker", "Exit walker"};
    std::vector<std::string> walkerExpected{"Enter zone", "Stay zone", "Exit zone"};
    EXPECT_EQ(Runs(zoneLog.lines), zoneExpected);
    EXPECT_EQ(Runs(walkerLog.lines), walkerExpected);
    // Stay on every tick in between: about 1 s inside at 50 ticks per second.
    EXPECT_GT(zoneLog.lines.size(), 40u);
}

TEST(PhysicsTest, ATriggerReportsABodyItSweepsOverButNeverPushesIt) {
    // A kinematic volume (a camera rig's fade volume, say) passing over a resting body, and a
    // standing one that a moving body drives through: both overlaps are reported, neither shoves.
    // The volume's rigid body has no solid collider: the speck it is simulated as passes right
    // through the crate's centre and must not shove it either.
    TestScene scene;
    scene.Ground();
    auto& crate = scene.Body({.name = "crate", .position = {0, 0.5f, 0}, .mass = 1500});
    auto& sweep = scene.Body({.name = "sweep",
                              .position = {-3, 0.5f, 0},
                              .size = {2, 2, 2},
                              .trigger = true,
                              .motion = Motion::Kinematic});
    auto& log = crate.AddComponent<ContactLog>();
    scene.StepSeconds(1);
    for (int i = 0; i <= 100; ++i) {
        sweep.transform().SetPosition({-3.0f + 6.0f * float(i) / 100.0f, 0.5f, 0});
        scene.Step();
    }
    EXPECT_NEAR(crate.transform().position().x, 0, 0.01f);
    EXPECT_NEAR(crate.transform().position().z, 0, 0.01f);
    EXPECT_NE(std::find(log.lines.begin(), log.lines.end(), "Enter sweep"), log.lines.end());
    EXPECT_NE(std::find(log.lines.begin(), log.lines.end(), "Exit sweep"), log.lines.end());

    auto& gate = scene.Body({.name = "gate",
                             .position = {3, 5, 0},
                             .size = {1, 1, 4},
                             .trigger = true,
                             .motion = Motion::Static});
    auto& drifter = scene.Body({.name = "drifter", .position = {0, 5, 0}, .mass = 1500, .useGravity = false});
    auto& gateLog = gate.AddComponent<ContactLog>();
    drifter.GetComponent<Rigidbody>()->SetVelocity({2, 0, 0});
    scene.StepSeconds(2.5);
    EXPECT_NEAR(drifter.GetComponent<Rigidbody>()->velocity().x, 2, 1e-3f);
    EXPECT_NEAR(drifter.transform().position().x, 5, 0.05f);
    ASSERT_FALSE(gateLog.lines.empty());
    EXPECT_EQ(gateLog.lines.front(), "Enter drifter");
}

TEST(PhysicsTest, PairsNeedARigidbodyAndTheLayerMatrix) {
    TestScene scene;
    auto& zone = scene.Body({.name = "zone", .size = {4, 4, 4}, .trigger = true, .motion = Motion::Static});
    scene.Body({.name = "scenery", .motion = Motion::Static});
    scene.Body({.name = "ghost", .motion = Motion::Kinematic, .layer = kFar});
    scene.Body({.name = "guest", .motion = Motion::Kinematic, .layer = kNear});
    Physics::IgnoreLayerCollision(0, kFar);
    auto& log = zone.AddComponent<ContactLog>();
    scene.Step(3);
    EXPECT_EQ(Runs(log.lines), (std::vector<std::string>{"Enter guest", "Stay guest"}));
    // Lifting the ignore lets the ghost in.
    Physics::IgnoreLayerCollision(0, kFar, false);
    log.lines.clear();
    scene.Step(3);
    EXPECT_NE(std::find(log.lines.begin(), log.lines.end(), "Enter ghost"), log.lines.end());
}

TEST(PhysicsTest, DynamicBodyFallsAndRestsOnGround) {
    TestScene scene;
    scene.Ground();
    auto& crate = scene.Body({.name = "crate", .position = {0, 3, 0}});
    auto& log = crate.AddComponent<ContactLog>();
    scene.StepSeconds(3);
    EXPECT_NEAR(crate.transform().position().y, 0.5f, 0.05f);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"Collision Ground"}));
    EXPECT_TRUE(crate.GetComponent<Rigidbody>()->IsSleeping());
}

TEST(PhysicsTest, FieldsTakeEffectBeforeTheNextCall) {
    TestScene scene;
    auto& ball = scene.Body({.name = "ball", .shape = Shape::Sphere, .motion = Motion::Kinematic});
    auto* rb = ball.GetComponent<Rigidbody>();
    scene.Step();
    rb->SetKinematic(false);
    rb->SetUseGravity(false);
    rb->SetVelocity({2, 0, 0});
    EXPECT_NEAR(rb->velocity().x, 2.0f, 1e-5f);
    scene.StepSeconds(1);
    EXPECT_NEAR(ball.transform().position().x, 2.0f, 0.1f);
    EXPECT_NEAR(ball.transform().position().y, 0.0f, 1e-4f);
    // Frozen axes stay still whatever the velocity says.
    rb->SetConstraints(RigidbodyConstraints::FreezePositionX);
    rb->SetVelocity({5, 0, 1});
    scene.StepSeconds(1);
    EXPECT_NEAR(ball.transform().position().x, 2.0f, 0.1f);
    EXPECT_NEAR(ball.transform().position().z, 1.0f, 0.1f);
}

TEST(PhysicsTest, DestroyingOrDisablingInsideContactHooksIsSafe) {
    TestScene scene;
    scene.Ground();
    std::vector<std::string> targetLines, bulletLines, zoneLines;
    // A bullet meets a target whose hook destroys both in the same tick.
    auto& target =
        scene.Body({.name = "target", .position = {0, 2, 5}, .size = {2, 2, 1}, .motion = Motion::Kinematic});
    auto& bullet = scene.Body({.name = "bullet",
                               .position = {0, 1, 0},
                               .shape = Shape::Sphere,
                               .radius = 0.1f,
                               .useGravity = false});
    bullet.GetComponent<Rigidbody>()->SetVelocity({0, 0, 20});
    auto& targetLog = target.AddComponent<ContactLog>();
    targetLog.sink = &targetLines;
    targetLog.onCollision = [](ContactLog& self, const Collision& c) {
        Destroy(*c.gameObject());
        Destroy(self.gameObject());
    };
    bullet.AddComponent<ContactLog>().sink = &bulletLines;
    // A pickup zone switches off whoever enters and destroys itself.
    auto& zone = scene.Body({.name = "zone",
                             .position = {10, 1, 0},
                             .size = {2, 2, 2},
                             .trigger = true,
                             .motion = Motion::Static});
    auto& walker = scene.Body(
        {.name = "walker", .position = {10, 1, 0}, .shape = Shape::Sphere, .motion = Motion::Kinematic});
    auto& walkerLog = walker.AddComponent<ContactLog>();
    auto& zoneLog = zone.AddComponent<ContactLog>();
    zoneLog.sink = &zoneLines;
    zoneLog.onEnter = [](ContactLog& self, Collider& other) {
        other.gameObject().SetActive(false);
        Destroy(self.gameObject());
    };
    Ref<GameObject> bulletRef(bullet), targetRef(target), zoneRef(zone);
    scene.StepSeconds(1);
    EXPECT_FALSE(bulletRef);
    EXPECT_FALSE(targetRef);
    EXPECT_FALSE(zoneRef);
    EXPECT_EQ(targetLines, (std::vector<std::string>{"Collision bullet"}));
    EXPECT_EQ(bulletLines, (std::vector<std::string>{"Collision target"}));
    // The walker left by being switched off: the zone heard it leave, the switched-off walker heard nothing.
    EXPECT_EQ(zoneLines, (std::vector<std::string>{"Enter walker", "Exit walker"}));
    EXPECT_TRUE(walkerLog.lines.empty());
}

}  // namespace

namespace {

// Steers the front wheels at the next route point and pulls with every wheel, as the caravan's car does.
class RouteDriver : public Component {
public:
    std::vector<Vector3> route;
    std::vector<WheelCollider*> front, rear;
    size_t next = 0;
    float torque = 60.0f;

    void FixedUpdate() override {
        if (next < route.size() && Vector3::Distance(transform().position(), route[next]) < 3.0f) ++next;
        float steer = 0, pull = next < route.size() ? torque : 0.0f;
        if (next < route.size()) {
            Vector3 d = route[next] - transform().position();
            d.y = 0;
            steer =
                Mathf::Clamp(Vector3::SignedAngle(transform().forward(), d, Vector3::up()), -40.0f, 40.0f);
        }
        for (WheelCollider* w : front) {
            w->motorTorque = pull;
            w->steerAngle = steer;
            w->brakeTorque = next < route.size() ? 0.0f : 500.0f;
        }
        for (WheelCollider* w : rear) {
            w->motorTorque = pull;
            w->brakeTorque = next < route.size() ? 0.0f : 500.0f;
        }
    }
};

TEST(PhysicsTest, WheeledCarDrivesAlongRoutePoints) {
    TestScene scene;
    scene.Ground({}, {120, 120});
    GameObject& car = GameObject::Create("Car");
    car.transform().SetPosition({0, 0.6f, 0});
    auto& rb = car.AddComponent<Rigidbody>();
    rb.SetMass(100);
    rb.SetDrag(0.5f);
    rb.SetAngularDrag(2.0f);
    rb.SetConstraints(RigidbodyConstraints::FreezePositionY | RigidbodyConstraints::FreezeRotationX |
                      RigidbodyConstraints::FreezeRotationZ);
    auto& body = car.AddComponent<BoxCollider>();
    body.SetSize({2, 1, 4});
    body.SetCenter({0, 0.5f, 0});
    auto& driver = car.AddComponent<RouteDriver>();
    driver.route = {{0, 0.6f, 20}, {15, 0.6f, 35}, {30, 0.6f, 20}};
    for (int i = 0; i < 4; ++i) {
        GameObject& w = GameObject::Create("Wheel");
        w.transform().SetParent(&car.transform(), false);
        w.transform().SetLocalPosition({i % 2 ? 0.9f : -0.9f, 0, i < 2 ? 1.5f : -1.5f});
        auto& wheel = w.AddComponent<WheelCollider>();
        wheel.radius = 0.4f;
        (i < 2 ? driver.front : driver.rear).push_back(&wheel);
    }
    bool done = scene.StepUntil([&] { return driver.next == driver.route.size(); }, 40);
    EXPECT_TRUE(done) << "stuck before point " << driver.next << " at x " << car.transform().position().x
                      << " z " << car.transform().position().z;
    WheelCollider* w = driver.front[0];
    EXPECT_TRUE(w->isGrounded());
    Vector3 hub;
    Quaternion turn;
    w->GetWorldPose(hub, turn);
    EXPECT_NEAR(hub.y, 0.4f, 0.05f);  // the hub one radius above the ground
    // Brakes bring it to rest.
    scene.StepSeconds(4);
    EXPECT_LT(rb.velocity().magnitude(), 0.2f);
    EXPECT_NEAR(car.transform().position().y, 0.6f, 1e-3f);
}

TEST(PhysicsTest, CameraMapsBetweenWorldAndScreen) {
    TestScene scene;
    auto& cam = scene.Make<Camera>("Camera", {0, 10, -10});
    cam.gameObject().tag = "MainCamera";
    scene.Make<Camera>("Portrait", {50, 0, 0});
    cam.transform().SetRotation(Quaternion::Euler(45, 0, 0));
    cam.fieldOfView = 60;
    ASSERT_EQ(Camera::main(), &cam);
    // Through the middle of the view: straight along the camera's forward axis.
    Ray mid = cam.ViewportPointToRay({0.5f, 0.5f, 0});
    EXPECT_NEAR(Vector3::Dot(mid.direction, cam.transform().forward()), 1.0f, 1e-5f);
    EXPECT_NEAR(Vector3::Distance(mid.origin, cam.transform().position()), cam.nearClipPlane, 1e-4f);
    // The top edge of the view is half the field of view above the axis.
    Vector3 top = cam.ViewportPointToRay({0.5f, 1.0f, 0}).direction;
    EXPECT_NEAR(Vector3::Angle(top, cam.transform().forward()), 30.0f, 1e-3f);
    // Points come back where they were, and the ray through a point's image passes through it.
    for (Vector3 p : {Vector3{0, 0, 0}, Vector3{3, 1, 4}, Vector3{-6, 0, 12}}) {
        Vector3 v = cam.WorldToViewportPoint(p);
        EXPECT_LT(Vector3::Distance(cam.ViewportToWorldPoint(v), p), 1e-3f);
        Ray r = cam.ViewportPointToRay(v);
        Vector3 toP = p - r.origin;
        EXPECT_LT(Vector3::Cross(r.direction, toP).magnitude(), 1e-3f * toP.magnitude());
        Vector3 s = cam.WorldToScreenPoint(p);
        EXPECT_NEAR(s.x, v.x * float(cam.pixelWidth()), 1e-2f);
        EXPECT_NEAR(s.y, v.y * float(cam.pixelHeight()), 1e-2f);
        EXPECT_NEAR(s.z, v.z, 1e-4f);
    }
    // The ground point under the view's centre, as the spawners find it.
    scene.Ground();
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(cam.ViewportPointToRay({0.5f, 0.5f, 0}), hit, 100.0f));
    EXPECT_NEAR(hit.point.z, 0.0f, 1e-3f);
    EXPECT_EQ(hit.gameObject()->tag, "Ground");
}

}  // namespace

namespace {

// Asks the physics about the walkers after they have moved, before the next tick: rays and
// spheres that must see them where they are, and must leave the simulation as it would have been.
class Prober : public Component {
public:
    std::vector<GameObject*> walkers;
    int seen = 0;
    void LateUpdate() override {
        for (GameObject* w : walkers) {
            const Vector3 at = w->transform().position();
            RaycastHit hit;
            if (Physics::Raycast(at + Vector3{0, 1, 3}, {0, 0, -1}, hit, 6.0f) && hit.gameObject() == w)
                ++seen;
            for (Collider* c : Physics::OverlapSphere(at + Vector3{0, 1, 0}, 0.2f))
                if (&c->gameObject() == w) ++seen;
        }
    }
};

// Everything a run leaves behind: contact lines in delivery order and final poses.
std::vector<std::string> RunBusyScene(bool probed = false) {
    TestScene scene(3);
    scene.Ground();
    scene.Wall({0, 0, 4}, {8, 2, 1});
    std::vector<std::string> out;
    auto& zone = scene.Body({.name = "zone",
                             .position = {0, 1, -4},
                             .size = {6, 2, 2},
                             .trigger = true,
                             .motion = Motion::Static});
    zone.AddComponent<ContactLog>().sink = &out;
    std::vector<GameObject*> things;
    for (int i = 0; i < 12; ++i) {
        auto& crate = scene.Body(
            {.name = "crate" + std::to_string(i),
             .position = {float(i % 4) - 1.5f, 2.0f + float(i / 4) * 1.1f, -4.0f + float(i % 3) * 0.3f},
             .size = {0.8f, 0.8f, 0.8f}});
        crate.AddComponent<ContactLog>().sink = &out;
        things.push_back(&crate);
    }
    for (int i = 0; i < 4; ++i) {
        auto& walker =
            scene.Agent({-6.0f + float(i) * 4.0f, 0, -8}, 3.5f, 0.5f, "walker" + std::to_string(i));
        walker.GetComponent<NavMeshAgent>()->SetDestination({6.0f - float(i) * 4.0f, 0, 8});
        things.push_back(&walker);
    }
    Prober* prober = nullptr;
    if (probed) {
        prober = &scene.Make<Prober>("prober");
        prober->walkers.assign(things.end() - 4, things.end());
    }
    scene.StepSeconds(6);
    // Each walker is seen by the ray and the sphere of nearly every frame.
    if (prober) {
        EXPECT_GT(prober->seen, 4 * 2 * 300);
    }
    char line[128];
    for (GameObject* o : things) {
        Vector3 p = o->transform().position();
        std::snprintf(line, sizeof line, "%s %.6f %.6f %.6f", o->name.c_str(), p.x, p.y, p.z);
        out.push_back(line);
    }
    return out;
}

TEST(PhysicsTest, SameInputsGiveSameResults) {
    std::vector<std::string> first = RunBusyScene();
    std::vector<std::string> second = RunBusyScene();
    EXPECT_GT(first.size(), 16u);
    EXPECT_EQ(first, second);
}

// Queries between the moves and the tick see the moved bodies, and whether or when they were
// asked changes nothing the simulation does: the same contacts in the same order, the same poses.
TEST(PhysicsTest, QueriesLeaveNoTraceOnTheSimulation) {
    EXPECT_EQ(RunBusyScene(true), RunBusyScene(false));
}

}  // namespace

namespace {

TEST(PhysicsTest, AbsurdSizesAndPlacesStayHarmless) {
    TestScene scene;
    scene.Ground();
    auto& giant = scene.Body({.name = "giant",
                              .position = {1e30f, 0, 0},
                              .shape = Shape::Sphere,
                              .radius = 1e30f,
                              .motion = Motion::Static});
    auto& speck = scene.Body({.name = "speck", .position = {0, 3, 0}, .size = {0, 0, 0}});
    scene.StepSeconds(1);
    EXPECT_NEAR(speck.transform().position().y, 0.0f, 0.05f);  // a speck that still lands on the ground
    RaycastHit hit;
    EXPECT_TRUE(Physics::Raycast({0, 5, 0}, Vector3::down(), hit));
    (void)giant;
}

}  // namespace

namespace {

// A kinematic body posed every step, its bounds refreshed at the pose on some steps and left to
// the step on others: its moves come out as velocities (a turn as spin, a held heading as none),
// it meets a trigger on its way and pushes a dynamic ball ahead of it.
TEST(PhysicsTest, KinematicPosesBecomeVelocitiesThatPush) {
    constexpr uint64_t kWalker = 1, kZone = 2, kBall = 3;
    constexpr float kDt = 0.02f, kSpeed = 2, kTurnRate = 90;  // units and degrees per second
    PhysicsWorld world;
    world.SetGravity({0, 0, 0});
    BodyDesc walker{.kind = BodyKind::Kinematic, .owner = 10, .position = {-4, 0, 0}};
    walker.shapes = {PhysicsShape{.type = PhysicsShape::Type::Capsule,
                                  .radius = 0.4f,
                                  .height = 1.8f,
                                  .center = {0, 0.9f, 0},
                                  .key = kWalker}};
    BodyDesc zone{.isTrigger = true, .position = {0, 1, 0}};
    zone.shapes = {PhysicsShape{.halfExtents = {0.5f, 1, 0.5f}, .key = kZone}};
    BodyDesc ball{.kind = BodyKind::Dynamic, .owner = 11, .position = {2.5f, 0.9f, 0}};
    ball.shapes = {PhysicsShape{.type = PhysicsShape::Type::Sphere, .radius = 0.3f, .key = kBall}};
    PhysicsWorld::BodyId walkerId = world.CreateBody(walker);
    world.CreateBody(zone);
    PhysicsWorld::BodyId ballId = world.CreateBody(ball);

    std::vector<std::string> zoneEvents;
    bool pushed = false;
    for (int i = 1; i <= 200; ++i) {
        float t = float(i) * kDt;
        float heading = std::min(t, 0.5f) * kTurnRate;
        world.SetPose(walkerId, {-4 + kSpeed * t, 0, 0}, Quaternion::Euler(0, heading, 0), false, i % 3 != 0);
        world.Step(kDt);
        for (const ContactEvent& e : world.Events()) {
            if (e.a == kWalker && e.b == kZone)
                zoneEvents.push_back(e.phase == ContactPhase::Enter  ? "Enter"
                                     : e.phase == ContactPhase::Exit ? "Exit"
                                                                     : "Stay");
            if (e.a == kWalker && e.b == kBall && e.phase == ContactPhase::Enter) pushed = true;
        }
        SCOPED_TRACE("step " + std::to_string(i));
        Vector3 v = world.LinearVelocity(walkerId), w = world.AngularVelocity(walkerId);
        EXPECT_NEAR(v.x, kSpeed, 1e-3f);
        EXPECT_NEAR(v.y, 0, 1e-3f);
        EXPECT_NEAR(v.z, 0, 1e-3f);
        if (i < 25) {
            EXPECT_NEAR(std::fabs(w.y), kTurnRate * Mathf::Deg2Rad, 0.01f);
        } else if (i > 26) {
            EXPECT_LT(w.magnitude(), 0.05f);  // float noise of an unchanged heading, against 1.57 turning
        }
    }
    EXPECT_EQ(Runs(zoneEvents), (std::vector<std::string>{"Enter", "Stay", "Exit"}));
    EXPECT_TRUE(pushed);
    EXPECT_GT(world.Position(ballId).x, world.Position(walkerId).x + 0.6f);
    EXPECT_GT(world.LinearVelocity(ballId).x, 0.5f);

    // Left where it is, it has no velocity.
    world.Step(kDt);
    EXPECT_EQ(world.LinearVelocity(walkerId).sqrMagnitude(), 0.0f);
    EXPECT_EQ(world.AngularVelocity(walkerId).sqrMagnitude(), 0.0f);
}

// A turntable that only turns moves nothing by its pose: its spin alone, read by the contact
// solver, carries the ball resting on it round (nothing here asks the turntable for its spin).
TEST(PhysicsTest, ASpinningKinematicBodyCarriesWhatRestsOnIt) {
    PhysicsWorld world;
    BodyDesc table{.kind = BodyKind::Kinematic, .owner = 10};
    table.shapes = {PhysicsShape{.halfExtents = {3, 0.25f, 3}, .key = 1}};
    BodyDesc ball{.kind = BodyKind::Dynamic, .owner = 11, .position = {2, 0.55f, 0}};
    ball.shapes = {PhysicsShape{.type = PhysicsShape::Type::Sphere, .radius = 0.3f, .key = 2}};
    PhysicsWorld::BodyId tableId = world.CreateBody(table);
    PhysicsWorld::BodyId ballId = world.CreateBody(ball);
    for (int i = 1; i <= 50; ++i) {
        world.SetPose(tableId, {}, Quaternion::Euler(0, 90.0f * float(i) * 0.02f, 0), false, i % 2 == 0);
        world.Step(0.02f);
    }
    Vector3 p = world.Position(ballId);
    EXPECT_NEAR(p.y, 0.55f, 0.05f);
    EXPECT_GT(std::fabs(p.z), 0.2f);  // carried a good way round, not left standing
    EXPECT_GT(std::fabs(world.LinearVelocity(ballId).z), 0.3f);
}

}  // namespace

namespace {

// Spheres and capsules against boxes: touching or not, and the normal of the touch, for the face,
// edge and corner of a box turned about its up axis, and for cores reaching inside the box.
TEST(PhysicsTest, RoundShapesMeetBoxesAtTheirSurface) {
    constexpr uint64_t kRound = 1, kBox = 2;  // the event's normal points from b (the box) to a
    const Quaternion turn = Quaternion::Euler(0, 30, 0);
    const Vector3 half{2, 1, 1.5f};
    auto boxPoint = [&](Vector3 local) { return turn * local; };
    struct Case {
        const char* name;
        PhysicsShape::Type type;
        int direction;
        Vector3 nearest;  // the box's surface point the shape is set against, box frame
        Vector3 away;     // unit direction from that point to the shape, box frame
        float gap;        // surface to surface
        bool trigger;
        bool touches;
    };
    const float r = 0.3f;
    const float diag = 1.0f / std::sqrt(2.0f), corner = 1.0f / std::sqrt(3.0f);
    std::vector<Case> cases = {
        {"sphere on the top face",
         PhysicsShape::Type::Sphere,
         1,
         {0.5f, 1, 0.2f},
         {0, 1, 0},
         0.002f,
         false,
         true},
        {"sphere just off the face",
         PhysicsShape::Type::Sphere,
         1,
         {0.5f, 1, 0.2f},
         {0, 1, 0},
         0.2f,
         false,
         false},
        {"sphere on an edge", PhysicsShape::Type::Sphere, 1, {2, 1, 0}, {diag, diag, 0}, 0.003f, false, true},
        {"sphere off a corner",
         PhysicsShape::Type::Sphere,
         1,
         {2, 1, 1.5f},
         {corner, corner, corner},
         0.1f,
         false,
         false},
        {"sphere pressed into a corner",
         PhysicsShape::Type::Sphere,
         1,
         {2, 1, 1.5f},
         {corner, corner, corner},
         -0.05f,
         false,
         true},
        {"sphere centre inside", PhysicsShape::Type::Sphere, 1, {2, 0, 0}, {1, 0, 0}, -0.4f, false, true},
        {"upright capsule on the top",
         PhysicsShape::Type::Capsule,
         1,
         {-1, 1, 0.5f},
         {0, 1, 0},
         0.004f,
         false,
         true},
        {"upright capsule beside a side",
         PhysicsShape::Type::Capsule,
         1,
         {0, 0.5f, -1.5f},
         {0, 0, -1},
         -0.02f,
         false,
         true},
        {"upright capsule clear of a side",
         PhysicsShape::Type::Capsule,
         1,
         {0, 0.5f, -1.5f},
         {0, 0, -1},
         0.1f,
         false,
         false},
        {"lying capsule along the top",
         PhysicsShape::Type::Capsule,
         0,
         {0, 1, 0},
         {0, 1, 0},
         0.005f,
         false,
         true},
        {"capsule core inside a volume",
         PhysicsShape::Type::Capsule,
         1,
         {0, 0, 0},
         {0, 1, 0},
         -1.5f,
         true,
         true},
        {"capsule clear of a volume",
         PhysicsShape::Type::Capsule,
         2,
         {2, 0, 0},
         {1, 0, 0},
         0.05f,
         true,
         false},
    };
    for (const Case& c : cases)
        for (bool roundFirst : {false, true}) {  // either may be the first body of the pair
            SCOPED_TRACE(std::string(c.name) + (roundFirst ? ", round made first" : ""));
            PhysicsWorld world;
            world.SetGravity({0, 0, 0});
            BodyDesc box;
            box.isTrigger = c.trigger;
            box.rotation = turn;
            box.shapes = {PhysicsShape{.type = PhysicsShape::Type::Box, .halfExtents = half, .key = kBox}};
            // The shape's centre sits its radius (or its half length for a lying capsule's
            // end, which is never the nearest part here) beyond the surface point.
            BodyDesc round;
            round.kind = BodyKind::Dynamic;
            round.owner = 7;
            round.shapes = {PhysicsShape{
                .type = c.type, .radius = r, .height = 1.6f, .direction = c.direction, .key = kRound}};
            Vector3 centreLocal = c.nearest + c.away * (r + c.gap);
            if (c.type == PhysicsShape::Type::Capsule && c.direction == 1 && c.away.y > 0.5f)
                centreLocal.y += 0.5f;  // the lower cap is the part that meets the top
            round.position = boxPoint(centreLocal);
            round.rotation = turn;
            if (roundFirst) world.CreateBody(round);
            world.CreateBody(box);
            if (!roundFirst) world.CreateBody(round);
            world.Step(0.02f);
            auto events = world.Events();
            ASSERT_EQ(events.size(), c.touches ? 1u : 0u);
            if (!c.touches) continue;
            const ContactEvent& e = events[0];
            EXPECT_EQ(e.phase, ContactPhase::Enter);
            EXPECT_EQ(e.trigger, c.trigger);
            EXPECT_EQ(e.a, kRound);
            EXPECT_EQ(e.b, kBox);
            if (c.trigger || c.gap < -0.1f) continue;  // deep: some way out, not a surface normal
            Vector3 expected = boxPoint(c.away);
            EXPECT_GT(Vector3::Dot(e.normal, expected), 0.99f)
                << e.normal.x << " " << e.normal.y << " " << e.normal.z;
            EXPECT_NEAR(e.separation, c.gap, 0.01f);
        }
}

// Trigger volumes overlap the other shape kinds exactly to their surfaces: a little apart is no
// overlap, a little into each other is one, whichever of the two was made first, and a body of
// several shapes reports the shape that overlaps.
TEST(PhysicsTest, TriggersOverlapEachShapeKindToItsSurface) {
    using Type = PhysicsShape::Type;
    constexpr uint64_t kVolume = 1, kOther = 2,
                       kFarPart = 3;  // the normal points from the other to the volume
    const Quaternion turned = Quaternion::Euler(0, 45, 0);
    struct Case {
        const char* name;
        PhysicsShape volume, other;
        Quaternion otherRotation;
        Vector3 along;  // unit direction from the volume to the other
        float reach;    // centre to centre where the surfaces meet
        Quaternion volumeRotation = {};
    };
    const PhysicsShape sphere{.type = Type::Sphere, .radius = 1.5f};
    const PhysicsShape capsule{.type = Type::Capsule, .radius = 0.4f, .height = 1.8f};
    const PhysicsShape lying{.type = Type::Capsule, .radius = 0.4f, .height = 1.8f, .direction = 0};
    const PhysicsShape box{.type = Type::Box, .halfExtents = {1, 0.5f, 2}};
    const PhysicsShape cube{.type = Type::Box, .halfExtents = {1, 1, 1}};
    const float edge = std::sqrt(2.0f);  // the cube turned about its up axis reaches this far along x
    const std::vector<Case> cases = {
        {"sphere and upright capsule side by side", sphere, capsule, {}, {1, 0, 0}, 1.9f},
        {"sphere and sphere one above the other", sphere, sphere, {}, {0, 1, 0}, 3.0f},
        {"capsule and capsule side by side", capsule, capsule, {}, {1, 0, 0}, 0.8f},
        {"capsule end on a capsule end", capsule, capsule, {}, {0, 1, 0}, 1.8f},
        {"box and a capsule standing on it", box, capsule, {}, {0, 1, 0}, 1.4f},
        {"box and a lying capsule beside it", box, lying, {}, {1, 0, 0}, 1.9f},
        {"box and sphere", box, sphere, {}, {0, 0, 1}, 3.5f},
        {"box and box face to face", box, cube, {}, {1, 0, 0}, 2.0f},
        {"box and the edge of a turned box", box, cube, turned, {1, 0, 0}, 1.0f + edge},
        {"capsule and the edge of a turned box", capsule, cube, turned, {1, 0, 0}, 0.4f + edge},
        // Along a slant the bounds overlap well before the shapes do.
        {"spheres on a slant", sphere, sphere, {}, Vector3{1, 1, 0}.normalized(), 3.0f},
        {"turned boxes face to face", cube, cube, turned, turned * Vector3{1, 0, 0}, 2.0f, turned},
        {"capsule and a turned box face", capsule, cube, turned, turned * Vector3{1, 0, 0}, 1.4f},
    };
    for (const Case& c : cases)
        for (float gap : {0.02f, -0.02f})
            for (bool volumeFirst : {true, false}) {
                SCOPED_TRACE(std::string(c.name) + (gap > 0 ? ", apart" : ", overlapping") +
                             (volumeFirst ? "" : ", volume made last"));
                PhysicsWorld world;
                BodyDesc volume{.isTrigger = true, .rotation = c.volumeRotation};
                volume.shapes = {c.volume};
                volume.shapes[0].key = kVolume;
                BodyDesc other{.kind = BodyKind::Kinematic,
                               .owner = 7,
                               .position = c.along * (c.reach + gap),
                               .rotation = c.otherRotation};
                other.shapes = {c.other};
                other.shapes[0].key = kOther;
                if (volumeFirst) world.CreateBody(volume);
                world.CreateBody(other);
                if (!volumeFirst) world.CreateBody(volume);
                world.Step(0.02f);
                auto events = world.Events();
                ASSERT_EQ(events.size(), gap < 0 ? 1u : 0u);
                if (events.empty()) continue;
                const ContactEvent& e = events[0];
                EXPECT_EQ(e.phase, ContactPhase::Enter);
                EXPECT_TRUE(e.trigger);
                EXPECT_EQ(e.a, kVolume);
                EXPECT_EQ(e.b, kOther);
                EXPECT_NEAR(e.separation, gap, 0.005f);
                EXPECT_GT(Vector3::Dot(e.normal, -c.along), 0.99f);
            }

    // A body of two shapes: only the one reaching into the volume overlaps it.
    PhysicsWorld world;
    BodyDesc volume{.isTrigger = true, .shapes = {sphere}};
    volume.shapes[0].key = kVolume;
    BodyDesc other{.kind = BodyKind::Kinematic, .owner = 7, .position = {1.8f, 0, 0}};
    other.shapes = {capsule, sphere};
    other.shapes[0].key = kOther;
    other.shapes[1].key = kFarPart;
    other.shapes[1].center = {6, 0, 0};
    world.CreateBody(volume);
    world.CreateBody(other);
    world.Step(0.02f);
    ASSERT_EQ(world.Events().size(), 1u);
    EXPECT_EQ(world.Events()[0].b, kOther);
}

}  // namespace

namespace {

// Components that come and go between ticks reach queries and rigid-body calls at once: a rigid
// body taking over a scenery collider, a child collider joining its body, and the rigid body
// leaving again, all within one frame each.
TEST(PhysicsTest, ComponentsThatComeAndGoReachQueriesAtOnce) {
    TestScene scene;
    auto& crate = scene.Body({.name = "crate", .position = {0, 0, 5}, .motion = Motion::Static});
    scene.Step(2);  // one physics tick
    PhysicsSystem& physics = PhysicsSystem::Get();
    EXPECT_EQ(physics.world().BodyCount(), 1u);

    auto& rb = crate.AddComponent<Rigidbody>();
    rb.SetUseGravity(false);
    rb.SetVelocity({0, 0, 1});  // the body exists for the call: the collider is its part now
    EXPECT_NEAR(rb.velocity().z, 1.0f, 1e-5f);
    EXPECT_EQ(physics.world().BodyCount(), 1u);

    GameObject& side = GameObject::Create("side");
    side.transform().SetParent(&crate.transform());
    side.transform().SetLocalPosition({3, 0, 0});
    side.AddComponent<SphereCollider>();
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({3, 0, 0}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.gameObject(), &side);
    EXPECT_EQ(hit.rigidbody(), &rb);
    EXPECT_EQ(physics.world().BodyCount(), 1u);  // one body of two shapes
    scene.Step();

    rb.SetEnabled(false);  // both colliders are scenery again, each a body of its own
    ASSERT_TRUE(Physics::Raycast({3, 0, 0}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.gameObject(), &side);
    EXPECT_EQ(physics.world().BodyCount(), 2u);
    Vector3 before = side.transform().position();
    scene.Step(30);
    EXPECT_EQ(side.transform().position(), before);
}

// The sync places only what sits at or below a transform that changed: scenery left alone costs it
// nothing, a moved parent carries its children's colliders, and moved scenery still reaches the
// simulation and tells navigation.
TEST(PhysicsTest, SyncPlacesOnlyWhatChanged) {
    TestScene scene;
    std::vector<GameObject*> pillars;
    for (int i = 0; i < 20; ++i)
        pillars.push_back(&scene.Wall({static_cast<float>(i) * 3.0f, 0, 10}, {1, 2, 1}));
    GameObject& holder = GameObject::Create("holder");  // no collider of its own
    holder.transform().SetPosition({0, 0, 20});
    GameObject& held = GameObject::Create("held");
    held.transform().SetParent(&holder.transform(), false);
    held.AddComponent<BoxCollider>();
    scene.Step(6);
    PhysicsSystem& physics = PhysicsSystem::Get();
    const auto placed = [&] { return physics.syncStats().placed; };
    const auto described = [&] { return physics.syncStats().described; };

    const auto restPlaced = placed(), restDescribed = described();
    RaycastHit hit;
    for (int i = 0; i < 30; ++i) {
        scene.Step();
        ASSERT_TRUE(Physics::Raycast({0, 1, 0}, {0, 0, 1}, hit));  // queries sync too
    }
    EXPECT_EQ(placed(), restPlaced) << "nothing moved: nothing is placed again";
    EXPECT_EQ(described(), restDescribed);

    // A moved parent carries the child's collider, and only that one is placed again.
    holder.transform().SetPosition({40, 0, 20});
    scene.Step(3);
    EXPECT_GT(placed(), restPlaced);
    EXPECT_LE(placed() - restPlaced, 3u) << "one collider, placed by a query sync and a tick at most";
    ASSERT_TRUE(Physics::Raycast({40, 0, 0}, {0, 0, 1}, hit, 100.0f));
    EXPECT_EQ(hit.gameObject(), &held);
    EXPECT_FALSE(Physics::Raycast({0, 0, 15}, {0, 0, 1}, hit, 10.0f)) << "nothing left where it was";

    // Scenery moved mid-match reaches the simulation and changes the static version navigation
    // rebuilds on; a change to a plain field (no transform involved) is seen as well.
    const uint64_t version = physics.staticVersion();
    pillars[0]->transform().SetPosition({0, 1, 5});
    scene.Step(3);
    ASSERT_TRUE(Physics::Raycast({0, 1, 0}, {0, 0, 1}, hit));
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
    EXPECT_NE(physics.staticVersion(), version);
    const uint64_t moved = physics.staticVersion();
    pillars[0]->GetComponent<BoxCollider>()->SetSize({1, 2, 3});
    scene.Step(3);
    ASSERT_TRUE(Physics::Raycast({0, 1, 0}, {0, 0, 1}, hit));
    EXPECT_NEAR(hit.distance, 3.5f, 1e-3f);
    EXPECT_NE(physics.staticVersion(), moved);
}

// A body the simulation moves writes its pose back without putting itself on the list of changes,
// while a collider on a child that has a rigid body of its own still follows.
TEST(PhysicsTest, SimulatedPosesDoNotComeBackAsChanges) {
    TestScene scene;
    scene.Ground();
    auto& crate = scene.Body({.name = "crate", .position = {0, 5, 0}});
    GameObject& rider = GameObject::Create("rider");
    rider.transform().SetParent(&crate.transform(), false);
    rider.transform().SetLocalPosition({0, 0, 3});
    rider.AddComponent<SphereCollider>();
    auto& own = rider.AddComponent<Rigidbody>();
    own.SetKinematic(true);
    scene.Step(3);
    PhysicsSystem& physics = PhysicsSystem::Get();
    const auto before = physics.syncStats().placed;
    scene.Step(12);  // ten ticks, falling the whole time
    ASSERT_LT(crate.transform().position().y, 4.9f);
    // Only the kinematic rider is placed, once a tick; the crate never is.
    EXPECT_LE(physics.syncStats().placed - before, 10u);
    RaycastHit hit;
    const Vector3 carried = rider.transform().position();
    ASSERT_TRUE(Physics::Raycast({carried.x, carried.y, 10}, {0, 0, -1}, hit, 100.0f));
    EXPECT_EQ(hit.gameObject(), &rider);
}

}  // namespace

namespace {

// Rays find the first surface point of spheres, capsules and boxes (turned ones too) exactly, miss
// what they pass by, and never hit a shape they start inside.
TEST(PhysicsTest, RaysMeetRoundShapesAndBoxesAtTheirSurface) {
    const Quaternion turn = Quaternion::Euler(0, 0, 90);  // a capsule lying along x, a box turned
    struct Case {
        const char* name;
        PhysicsShape::Type type;
        Vector3 origin;
        Vector3 direction;
        std::optional<float> distance;  // none: a miss
        Vector3 normal;
    };
    const float s = std::sqrt(1.0f - 0.6f * 0.6f);  // where a ray 0.6 off a unit sphere's centre meets it
    std::vector<Case> cases = {
        {"sphere head on", PhysicsShape::Type::Sphere, {0, 0, -5}, {0, 0, 1}, 4.0f, {0, 0, -1}},
        {"sphere off centre", PhysicsShape::Type::Sphere, {0.6f, 0, -5}, {0, 0, 1}, 5 - s, {0.6f, 0, -s}},
        {"sphere passed by", PhysicsShape::Type::Sphere, {1.01f, 0, -5}, {0, 0, 1}, std::nullopt, {}},
        {"sphere from inside", PhysicsShape::Type::Sphere, {0, 0, 0.5f}, {0, 0, 1}, std::nullopt, {}},
        {"sphere behind", PhysicsShape::Type::Sphere, {0, 0, 5}, {0, 0, 1}, std::nullopt, {}},
        // Radius 1, 4 end to end, lying along x after the turn: the side, then a cap.
        {"capsule side", PhysicsShape::Type::Capsule, {0.5f, 0, -5}, {0, 0, 1}, 4.0f, {0, 0, -1}},
        {"capsule cap", PhysicsShape::Type::Capsule, {1.6f, 0, -5}, {0, 0, 1}, 5 - s, {0.6f, 0, -s}},
        {"capsule end on", PhysicsShape::Type::Capsule, {-9, 0, 0}, {1, 0, 0}, 7.0f, {-1, 0, 0}},
        {"capsule past its end", PhysicsShape::Type::Capsule, {3.1f, 0, -5}, {0, 0, 1}, std::nullopt, {}},
        {"capsule from inside", PhysicsShape::Type::Capsule, {1.5f, 0, 0}, {1, 0, 0}, std::nullopt, {}},
        // Half extents 1, 2, 3 turned so the 2 lies along -x.
        {"box face", PhysicsShape::Type::Box, {-9, 0.5f, 0.5f}, {1, 0, 0}, 7.0f, {-1, 0, 0}},
        {"box slanted",
         PhysicsShape::Type::Box,
         {0, -4, -1},
         Vector3{0, 1, 1}.normalized(),
         std::sqrt(2.0f) * 3.0f,
         {0, -1, 0}},
        {"box passed by", PhysicsShape::Type::Box, {-9, 1.01f, 0}, {1, 0, 0}, std::nullopt, {}},
        {"box from inside", PhysicsShape::Type::Box, {0.5f, 0.5f, 0.5f}, {1, 0, 0}, std::nullopt, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhysicsWorld world;
        BodyDesc desc;
        desc.rotation = turn;
        desc.shapes = {PhysicsShape{
            .type = c.type, .halfExtents = {1, 2, 3}, .radius = 1, .height = 4, .direction = 1, .key = 3}};
        world.CreateBody(desc);
        auto hit = world.Raycast(c.origin, c.direction, 100, ~0u, true);
        ASSERT_EQ(hit.has_value(), c.distance.has_value());
        if (!hit) continue;
        EXPECT_EQ(hit->key, 3u);
        EXPECT_NEAR(hit->distance, *c.distance, 1e-4f);
        EXPECT_GT(Vector3::Dot(hit->normal, c.normal.normalized()), 0.9999f);
        Vector3 point = c.origin + c.direction.normalized() * *c.distance;
        EXPECT_NEAR(Vector3::Distance(hit->point, point), 0.0f, 1e-4f);
    }
}

}  // namespace

namespace {

// A sphere query reaches boxes, capsules and the parts of a compound body exactly as far as their
// surfaces, part by part and layer by layer, and triggers only when asked to.
TEST(PhysicsTest, OverlapSphereReachesEachShapeToItsSurface) {
    PhysicsWorld world;
    const Quaternion turn = Quaternion::Euler(0, 45, 0);
    BodyDesc box;  // half extents 1: its corner on +x lies sqrt(2) out after the turn
    box.rotation = turn;
    box.shapes = {
        PhysicsShape{.type = PhysicsShape::Type::Box, .halfExtents = {1, 1, 1}, .key = 1, .layer = 1}};
    world.CreateBody(box);
    BodyDesc capsule;  // upright at z = 10, radius 0.5, core from y = -1 to 1
    capsule.position = {0, 0, 10};
    capsule.shapes = {
        PhysicsShape{.type = PhysicsShape::Type::Capsule, .radius = 0.5f, .height = 3, .key = 2, .layer = 1}};
    world.CreateBody(capsule);
    BodyDesc compound;  // two spheres at x = 20 and 22, on layers 1 and 2
    compound.kind = BodyKind::Kinematic;
    compound.owner = 9;
    compound.position = {21, 0, 0};
    compound.shapes = {
        PhysicsShape{
            .type = PhysicsShape::Type::Sphere, .radius = 0.5f, .center = {-1, 0, 0}, .key = 3, .layer = 1},
        PhysicsShape{
            .type = PhysicsShape::Type::Sphere, .radius = 0.5f, .center = {1, 0, 0}, .key = 4, .layer = 2}};
    world.CreateBody(compound);
    BodyDesc zone;
    zone.isTrigger = true;
    zone.position = {0, 0, -10};
    zone.shapes = {
        PhysicsShape{.type = PhysicsShape::Type::Box, .halfExtents = {1, 1, 1}, .key = 5, .layer = 1}};
    world.CreateBody(zone);
    struct Case {
        const char* name;
        Vector3 centre;
        float radius;
        uint32_t mask;
        bool triggers;
        std::vector<uint64_t> keys;
    };
    const float corner = std::sqrt(2.0f);
    std::vector<Case> cases = {
        {"short of the box corner", {corner + 0.3f, 0, 0}, 0.29f, ~0u, true, {}},
        {"at the box corner", {corner + 0.3f, 0, 0}, 0.31f, ~0u, true, {1}},
        {"inside the box", {0.2f, 0.2f, 0}, 0.01f, ~0u, true, {1}},
        {"beside the capsule core", {0.8f, 0.9f, 10}, 0.29f, ~0u, true, {}},
        {"touching the capsule side", {0.8f, 0.9f, 10}, 0.31f, ~0u, true, {2}},
        {"above the capsule cap", {0, 1.8f, 10}, 0.29f, ~0u, true, {}},
        {"touching the capsule cap", {0, 1.8f, 10}, 0.31f, ~0u, true, {2}},
        {"both parts", {21, 0, 0}, 0.6f, ~0u, true, {3, 4}},
        {"one part by layer", {21, 0, 0}, 0.6f, 1u << 2, true, {4}},
        {"one part by reach", {19.2f, 0, 0}, 0.4f, ~0u, true, {3}},
        {"the trigger", {0, 0, -10}, 0.5f, ~0u, true, {5}},
        {"not the trigger", {0, 0, -10}, 0.5f, ~0u, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(world.OverlapSphere(c.centre, c.radius, c.mask, c.triggers), c.keys);
    }
}

}  // namespace

namespace {

// Every setting of a collider and of its object reaches the simulation by the next tick, through its
// setter alone; writing back the value already there makes no work.
TEST(PhysicsTest, EverySettingReachesThePhysicsThroughItsSetter) {
    struct Case {
        const char* name;
        Shape shape;
        std::function<void(GameObject&)> change;
        float distance;  // of a ray from the origin along +z afterwards; < 0: it misses
    };
    const std::vector<Case> cases = {
        {"center", Shape::Sphere,
         [](GameObject& o) {
             o.GetComponent<Collider>()->SetCenter({0, 0, -2});
         },
         2.5f},
        {"radius", Shape::Sphere, [](GameObject& o) { o.GetComponent<SphereCollider>()->SetRadius(2); },
         3.0f},
        {"size", Shape::Box,
         [](GameObject& o) {
             o.GetComponent<BoxCollider>()->SetSize({1, 1, 3});
         },
         3.5f},
        {"capsule axis and height", Shape::Capsule,
         [](GameObject& o) {
             auto* c = o.GetComponent<CapsuleCollider>();
             c->SetDirection(2);
             c->SetHeight(4);
         },
         3.0f},
        {"trigger", Shape::Box, [](GameObject& o) { o.GetComponent<Collider>()->SetTrigger(true); }, -1},
        {"layer", Shape::Box, [](GameObject& o) { o.SetLayer(kFar); }, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestScene scene;
        auto& body = scene.Body({.name = "thing",
                                 .position = {0, 0, 5},
                                 .shape = c.shape,
                                 .motion = Motion::Static,
                                 .layer = kNear});
        body.SetStatic(true);
        scene.Step(3);
        PhysicsSystem& physics = PhysicsSystem::Get();
        const uint64_t version = physics.staticVersion();
        const auto described = physics.syncStats().described;
        body.GetComponent<Collider>()->SetCenter(body.GetComponent<Collider>()->center());  // no change
        body.SetLayer(kNear);
        scene.Step(3);
        EXPECT_EQ(physics.syncStats().described, described) << "the same value again is no change";

        c.change(body);
        scene.Step(3);
        RaycastHit hit;
        const bool found =
            Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100.0f, 1 << kNear, QueryTriggerInteraction::Ignore);
        if (c.distance < 0) {
            EXPECT_FALSE(found);
        } else {
            ASSERT_TRUE(found);
            EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
        }
        EXPECT_NE(physics.staticVersion(), version) << "navigation hears of changed scenery";
    }
}

// The static flag decides what navigation takes for scenery, and a rigid body's settings reach its body.
TEST(PhysicsTest, StaticFlagAndRigidBodySettingsReachThePhysics) {
    TestScene scene;
    auto& crate = scene.Body({.name = "crate", .position = {0, 0, 5}, .motion = Motion::Static});
    crate.SetStatic(true);
    scene.Step(3);
    PhysicsSystem& physics = PhysicsSystem::Get();
    EXPECT_EQ(physics.StaticColliders().size(), 1u);
    crate.SetStatic(false);
    scene.Step(3);
    EXPECT_TRUE(physics.StaticColliders().empty());

    auto& ball = scene.Body({.name = "ball", .position = {0, 5, 0}, .shape = Shape::Sphere});
    auto* rb = ball.GetComponent<Rigidbody>();
    rb->SetUseGravity(false);
    scene.Step(30);
    EXPECT_NEAR(ball.transform().position().y, 5.0f, 1e-4f) << "no gravity, no fall";
    rb->SetUseGravity(true);
    scene.Step(30);
    EXPECT_LT(ball.transform().position().y, 4.5f);
    rb->SetKinematic(true);
    const float held = ball.transform().position().y;
    scene.Step(30);
    EXPECT_EQ(ball.transform().position().y, held) << "a kinematic body stays where its transform is";
}

}  // namespace

namespace {

// A collider or body that only moved gets a new pose and keeps its shape; a new world scale, its own
// or a parent's, builds the shape again.
TEST(PhysicsTest, AMoveGivesANewPoseAndANewScaleANewShape) {
    for (Motion motion : {Motion::Static, Motion::Kinematic}) {
        SCOPED_TRACE(motion == Motion::Static ? "scenery" : "kinematic body");
        TestScene scene;
        GameObject& holder = GameObject::Create("holder");
        auto& box = scene.Body({.name = "box", .position = {0, 0, 5}, .motion = motion});
        box.transform().SetParent(&holder.transform());
        scene.Step(3);
        PhysicsSystem& physics = PhysicsSystem::Get();
        const auto described = [&] { return physics.syncStats().described; };
        const auto distance = [] {
            RaycastHit hit;
            return Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100.0f) ? hit.distance : -1.0f;
        };

        const auto still = described();
        box.transform().SetPosition({0, 0, 8});
        scene.Step(3);
        EXPECT_NEAR(distance(), 7.5f, 1e-3f);
        holder.transform().SetPosition({0, 0, 1});  // the parent carries it
        box.transform().Rotate({0, 90, 0});
        scene.Step(3);
        EXPECT_NEAR(distance(), 8.5f, 1e-3f);
        EXPECT_EQ(described(), still) << "new poses, the same shape";

        box.transform().SetLocalScale({1, 1, 3});  // turned a quarter: 3 wide, 1 deep
        scene.Step(3);
        EXPECT_NEAR(distance(), 8.5f, 1e-3f);
        const auto rescaled = described();
        EXPECT_GT(rescaled, still) << "a new scale, a new shape";
        holder.transform().SetLocalScale({2, 2, 2});  // the box doubles, and so does its offset
        scene.Step(3);
        EXPECT_NEAR(distance(), 1.0f + 2 * 8.0f - 1.0f, 1e-3f);
        EXPECT_GT(described(), rescaled);
    }
}

}  // namespace
