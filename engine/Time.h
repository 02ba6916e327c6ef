// Clocks of the current World, in seconds. During FixedUpdate, time() and deltaTime() report the
// physics clock (fixedTime() and fixedDeltaTime()), as the usual engine does.
#pragma once

namespace engine::Time {

// Game time: scaled, stands still at time scale 0.
float time();
double timeAsDouble();
float deltaTime();
// Real time as the World sees it: the sum of the frame steps it was driven with (simulated time in
// headless runs), unaffected by the time scale.
float unscaledTime();
double unscaledTimeAsDouble();
float unscaledDeltaTime();
// The physics step (0.02 s of game time) and the physics clock.
float fixedDeltaTime();
float fixedTime();
float timeScale();
// 0 stops game time, physics ticks and game-second waits; real-time waits go on.
void SetTimeScale(float scale);
// Frames stepped so far (the first frame is 1).
int frameCount();
// A long frame advances game time by at most this much (before scaling); default 1/3 s.
float maximumDeltaTime();
void SetMaximumDeltaTime(float seconds);

}  // namespace engine::Time
