// The screen the game draws to, in pixels. Headless runs and tests pick the
// resolution; a window client sets it when its window changes. Process-wide,
// like the device it stands for.
#pragma once

namespace engine {

namespace Screen {
// A portrait phone until told otherwise.
inline constexpr int kDefaultWidth = 1080;
inline constexpr int kDefaultHeight = 1920;

int width();
int height();
// Pixels per inch the device reports (0 when unknown).
float dpi();
// Sizes below 1 pixel are raised to 1, so aspect ratios stay finite.
void SetResolution(int width, int height);
void SetDpi(float dpi);
// Back to the default resolution and dpi (tests).
void Reset();
}  // namespace Screen

}  // namespace engine
