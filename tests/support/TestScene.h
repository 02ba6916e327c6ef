// A small world for tests that need physics or navigation: a few lines build
// ground, walls, bodies and walking agents, and Step runs whole frames.
//
//   TestScene scene;
//   scene.Ground();
//   scene.Wall({0, 0, 5}, {10, 3, 1});
//   auto& zombie = scene.Agent({0, 0, 0});
//   zombie.GetComponent<NavMeshAgent>()->SetDestination({0, 0, 10});
//   scene.StepSeconds(5);
//
// Positions of Ground and Wall name the centre of the footprint at floor
// level: a wall of height 3 at y = 0 stands from 0 to 3. Frames are 1/60 s of
// real time, so three frames make 2.5 physics ticks on average.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/Collider.h"
#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/NavMeshAgent.h"
#include "engine/Rigidbody.h"
#include "engine/World.h"

namespace engine::test {

enum class Shape { Box, Sphere, Capsule };
enum class Motion { Static, Kinematic, Dynamic };

struct BodySpec {
    std::string name = "Body";
    Vector3 position;
    Quaternion rotation;
    Shape shape = Shape::Box;
    Vector3 size = Vector3::one();  // box
    float radius = 0.5f;            // sphere, capsule
    float height = 2.0f;            // capsule
    bool trigger = false;
    Motion motion = Motion::Dynamic;
    float mass = 1.0f;
    bool useGravity = true;
    int layer = 0;
    std::string tag = "Untagged";
};

class TestScene {
public:
    explicit TestScene(uint64_t seed = 1);
    ~TestScene();

    World& world() { return *world_; }

    // Static, walkable floor with its top at `top.y`, tagged "Ground".
    GameObject& Ground(Vector3 top = {}, Vector2 size = {60, 60}, int layer = 0);
    // Static box standing on the floor (see above), tagged "Obstacle".
    GameObject& Wall(Vector3 base, Vector3 size, int layer = 0);
    // An object with one collider and, unless static, a rigid body.
    GameObject& Body(const BodySpec& desc);
    // A kinematic capsule walking on the mesh, as fighters are built.
    GameObject& Agent(Vector3 position, float speed = 3.5f, float radius = 0.5f, std::string name = "Agent",
                      int layer = 0);

    // Adds any component to a new empty object at position.
    template <class T>
    T& Make(std::string name, Vector3 position = {}) {
        GameObject& o = GameObject::Create(std::move(name));
        o.transform().SetPosition(position);
        return o.AddComponent<T>();
    }

    void Step(int frames = 1);
    void StepSeconds(double seconds);
    // Steps until done() holds (checked after each frame); false when maxSeconds ran out first.
    bool StepUntil(const std::function<bool()>& done, double maxSeconds);

    static constexpr double kFrame = 1.0 / 60.0;

private:
    std::unique_ptr<World> world_;
};

}  // namespace engine::test
