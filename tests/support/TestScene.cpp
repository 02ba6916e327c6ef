/*
 * Owns a World, fills it with ready-made objects and advances it in fixed frames of kFrame. The
 * builders return each object by reference, so a test can go on changing it before stepping.
 * StepSeconds and StepUntil turn seconds into a whole number of frames, so the time simulated can
 * differ slightly from the time asked for.
 */
#include "tests/support/TestScene.h"

#include "engine/NavMesh.h"

namespace engine::test {

TestScene::TestScene(uint64_t seed) {
    WorldOptions options;
    options.seed = seed;
    world_ = std::make_unique<World>(options);
}

TestScene::~TestScene() = default;

GameObject& TestScene::Ground(Vector3 top, Vector2 size, int layer) {
    GameObject& o = GameObject::Create("Ground");
    o.tag = "Ground";
    o.SetLayer(layer);
    o.SetStatic(true);
    // The box is 1 thick, so its centre goes half a unit under the surface: top.y = 0 gives a box
    // from -1 to 0.
    o.transform().SetPosition(top + Vector3{0, -0.5f, 0});
    o.AddComponent<BoxCollider>().SetSize({size.x, 1.0f, size.y});
    return o;
}

GameObject& TestScene::Wall(Vector3 base, Vector3 size, int layer) {
    GameObject& o = GameObject::Create("Wall");
    o.tag = "Obstacle";
    o.SetLayer(layer);
    o.SetStatic(true);
    o.transform().SetPosition(base + Vector3{0, size.y * 0.5f, 0});
    o.AddComponent<BoxCollider>().SetSize(size);
    return o;
}

GameObject& TestScene::Body(const BodySpec& desc) {
    GameObject& o = GameObject::Create(desc.name);
    o.tag = desc.tag;
    o.SetLayer(desc.layer);
    o.transform().SetPositionAndRotation(desc.position, desc.rotation);
    // A static body gets no Rigidbody, so mass and useGravity in the spec have no effect on it.
    if (desc.motion != Motion::Static) {
        auto& rb = o.AddComponent<Rigidbody>();
        rb.SetKinematic(desc.motion == Motion::Kinematic);
        rb.SetMass(desc.mass);
        rb.SetUseGravity(desc.useGravity);
    }
    Collider* c = nullptr;
    switch (desc.shape) {
        case Shape::Box: {
            auto& box = o.AddComponent<BoxCollider>();
            box.SetSize(desc.size);
            c = &box;
            break;
        }
        case Shape::Sphere: {
            auto& sphere = o.AddComponent<SphereCollider>();
            sphere.SetRadius(desc.radius);
            c = &sphere;
            break;
        }
        case Shape::Capsule: {
            auto& capsule = o.AddComponent<CapsuleCollider>();
            capsule.SetRadius(desc.radius);
            capsule.SetHeight(desc.height);
            c = &capsule;
            break;
        }
    }
    c->SetTrigger(desc.trigger);
    return o;
}

GameObject& TestScene::Agent(Vector3 position, float speed, float radius, std::string name, int layer) {
    GameObject& o = GameObject::Create(std::move(name));
    o.SetLayer(layer);
    o.transform().SetPosition(position);
    auto& rb = o.AddComponent<Rigidbody>();
    rb.SetKinematic(true);
    auto& capsule = o.AddComponent<CapsuleCollider>();
    capsule.SetRadius(radius);
    capsule.SetHeight(2.0f);
    // Raising the centre by half the height puts the object's position at the feet: at y = 0 the
    // capsule spans 0 to 2.
    capsule.SetCenter({0, 1, 0});
    auto& agent = o.AddComponent<NavMeshAgent>();
    agent.speed = speed;
    agent.radius = radius;
    return o;
}

void TestScene::Step(int frames) {
    for (int i = 0; i < frames; ++i) world_->Step(kFrame);
}

void TestScene::StepSeconds(double seconds) {
    // Adding 0.5 rounds to the nearest frame instead of cutting down: 0.03 s is 1.8 frames and
    // runs 2.
    int frames = static_cast<int>(seconds / kFrame + 0.5);
    Step(frames);
}

bool TestScene::StepUntil(const std::function<bool()>& done, double maxSeconds) {
    int frames = static_cast<int>(maxSeconds / kFrame + 0.5);
    for (int i = 0; i < frames; ++i) {
        // The frame runs before the check, so with maxSeconds 0 done is never called and the
        // result is false.
        world_->Step(kFrame);
        if (done()) return true;
    }
    return false;
}

}  // namespace engine::test
