/*
 * Steps a uniform scale toward each goal in turn, one step per frame; the target is looked up
 * again after every wait, so a destroyed transform ends the routine.
 */
#include "engine/UIPopIn.h"

#include "engine/Math.h"
#include "engine/Time.h"
#include "engine/Transform.h"

namespace engine {

Routine PopInScale(Ref<Transform> target) {
    for (const float goal : {kPopInOvershoot, kPopInDip, 1.0f}) {
        while (Transform* t = target.get()) {
            const float now = t->localScale().x;
            const float next = Mathf::MoveTowards(now, goal, kPopInRate * Time::unscaledDeltaTime());
            t->SetLocalScale(Vector3{next, next, next});
            if (next == goal) break;
            co_await NextFrame{};
        }
    }
}

}  // namespace engine
