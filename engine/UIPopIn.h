// The pop-in of a dialog being shown: its scale grows past full size, dips just below it and settles
// at 1, at kPopInRate per second of real time (dialogs also open while the game is paused).
// Start it on the dialog's own component (or any that outlives it): it ends when the transform dies.
#pragma once

#include "engine/Ref.h"
#include "engine/Routine.h"

namespace engine {

class Transform;

inline constexpr float kPopInRate = 4.0f;
inline constexpr float kPopInOvershoot = 1.05f;
inline constexpr float kPopInDip = 0.975f;

Routine PopInScale(Ref<Transform> target);

}  // namespace engine
