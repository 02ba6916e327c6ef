// System: an engine service the World drives alongside the components (physics, navigation). Systems
// run in the order they were added; see World.h for where each hook falls in a frame.
#pragma once

namespace engine {

class GameObject;
class Scene;

class System {
public:
    virtual ~System() = default;
    // After each FixedUpdate pass; dt is the fixed step in game seconds.
    virtual void OnFixedStep(float /*dt*/) {}
    // After the Update pass and the resumed routines; dt is the frame's game seconds.
    virtual void OnFrame(float /*dt*/) {}
    // After a scene's objects were created and woken.
    virtual void OnSceneLoaded(Scene& /*scene*/) {}
    // Before a scene's objects are destroyed.
    virtual void OnSceneUnloaded(Scene& /*scene*/) {}
    // At the end of a frame, for each destroyed object, after its components' OnDestroy and before
    // its memory goes.
    virtual void OnObjectDestroyed(GameObject& /*object*/) {}
};

}  // namespace engine
