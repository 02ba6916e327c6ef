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
    o.layer = layer;
    o.isStatic = true;
    o.transform().SetPosition(top + Vector3{0, -0.5f, 0});
    o.AddComponent<BoxCollider>().size = {size.x, 1.0f, size.y};
    return o;
}

GameObject& TestScene::Wall(Vector3 base, Vector3 size, int layer) {
    GameObject& o = GameObject::Create("Wall");
    o.tag = "Obstacle";
    o.layer = layer;
    o.isStatic = true;
    o.transform().SetPosition(base + Vector3{0, size.y * 0.5f, 0});
    o.AddComponent<BoxCollider>().size = size;
    return o;
}

GameObject& TestScene::Body(const BodySpec& desc) {
    GameObject& o = GameObject::Create(desc.name);
    o.tag = desc.tag;
    o.layer = desc.layer;
    o.transform().SetPositionAndRotation(desc.position, desc.rotation);
    if (desc.motion != Motion::Static) {
        auto& rb = o.AddComponent<Rigidbody>();
        rb.isKinematic = desc.motion == Motion::Kinematic;
        rb.mass = desc.mass;
        rb.useGravity = desc.useGravity;
    }
    Collider* c = nullptr;
    switch (desc.shape) {
        case Shape::Box: {
            auto& box = o.AddComponent<BoxCollider>();
            box.size = desc.size;
            c = &box;
            break;
        }
        case Shape::Sphere: {
            auto& sphere = o.AddComponent<SphereCollider>();
            sphere.radius = desc.radius;
            c = &sphere;
            break;
        }
        case Shape::Capsule: {
            auto& capsule = o.AddComponent<CapsuleCollider>();
            capsule.radius = desc.radius;
            capsule.height = desc.height;
            c = &capsule;
            break;
        }
    }
    c->isTrigger = desc.trigger;
    return o;
}

GameObject& TestScene::Agent(Vector3 position, float speed, float radius, std::string name, int layer) {
    GameObject& o = GameObject::Create(std::move(name));
    o.layer = layer;
    o.transform().SetPosition(position);
    auto& rb = o.AddComponent<Rigidbody>();
    rb.isKinematic = true;
    auto& capsule = o.AddComponent<CapsuleCollider>();
    capsule.radius = radius;
    capsule.height = 2.0f;
    capsule.center = {0, 1, 0};
    auto& agent = o.AddComponent<NavMeshAgent>();
    agent.speed = speed;
    agent.radius = radius;
    return o;
}

void TestScene::Step(int frames) {
    for (int i = 0; i < frames; ++i) world_->Step(kFrame);
}

void TestScene::StepSeconds(double seconds) {
    int frames = static_cast<int>(seconds / kFrame + 0.5);
    Step(frames);
}

bool TestScene::StepUntil(const std::function<bool()>& done, double maxSeconds) {
    int frames = static_cast<int>(maxSeconds / kFrame + 0.5);
    for (int i = 0; i < frames; ++i) {
        world_->Step(kFrame);
        if (done()) return true;
    }
    return false;
}

}  // namespace engine::test
