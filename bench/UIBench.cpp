// Pointer routing cost on a menu-sized UI: a canvas with rows of panels holding images and
// buttons, as the hero list and the popups build it. A tap lays the tree out, raycasts every
// graphic and sends the events.
#include <benchmark/benchmark.h>

#include "engine/Button.h"
#include "engine/Canvas.h"
#include "engine/Image.h"
#include "engine/RectTransform.h"
#include "engine/Screen.h"
#include "engine/UIInput.h"
#include "engine/World.h"

using namespace engine;

namespace {

GameObject& Box(Transform& parent, Vector2 at, Vector2 size) {
    GameObject& object = GameObject::Create("Box");
    object.transform().SetParent(&parent, false);
    auto& rt = object.AddComponent<RectTransform>();
    rt.SetAnchorMin({0, 0});
    rt.SetAnchorMax({0, 0});
    rt.SetPivot({0, 0});
    rt.SetSizeDelta(size);
    rt.SetAnchoredPosition(at);
    object.AddComponent<Image>();
    return object;
}

// `panels` panels of 4 cells, each cell an image with a button and two decorations.
Canvas& BuildMenu(int panels) {
    Screen::SetResolution(1080, 1920);
    auto& canvas = GameObject::Create("Canvas").AddComponent<Canvas>();
    for (int p = 0; p < panels; ++p) {
        GameObject& panel =
            Box(canvas.transform(), {static_cast<float>(p % 4) * 270, static_cast<float>(p / 4) * 200},
                {260, 190});
        for (int c = 0; c < 4; ++c) {
            GameObject& cell = Box(panel.transform(), {static_cast<float>(c) * 64, 10}, {60, 170});
            cell.AddComponent<Button>();
            Box(cell.transform(), {5, 5}, {50, 50}).GetComponent<Image>()->raycastTarget = false;
            Box(cell.transform(), {5, 100}, {50, 50});
        }
    }
    return canvas;
}

void BM_Raycast(benchmark::State& state) {
    World world;
    BuildMenu(static_cast<int>(state.range(0)));
    UIInput input;
    for (auto _ : state) benchmark::DoNotOptimize(input.RaycastTopmost({300, 300}));
    state.counters["graphics"] = static_cast<double>(state.range(0) * 13);
    Screen::Reset();
}
BENCHMARK(BM_Raycast)->Arg(10)->Arg(40)->Unit(benchmark::kMicrosecond);

void BM_Tap(benchmark::State& state) {
    World world;
    BuildMenu(static_cast<int>(state.range(0)));
    UIInput input;
    for (auto _ : state) input.Tap({300, 300});
    Screen::Reset();
}
BENCHMARK(BM_Tap)->Arg(40)->Unit(benchmark::kMicrosecond);

// A frame's layout of a 40-panel menu (521 elements): nothing changed (0), one panel resized (1), or
// the whole tree laid out (2), as every frame once did.
void BM_CanvasLayout(benchmark::State& state) {
    World world;
    Canvas& canvas = BuildMenu(40);
    canvas.LayoutChanges();
    auto& panel = *RectTransformOf(canvas.transform().GetChild(0)->gameObject());
    const auto mode = state.range(0);
    std::size_t laidOut = 0;
    for (auto _ : state) {
        if (mode == 2) {
            canvas.rectTransform().LayoutTree();
            continue;
        }
        if (mode == 1) panel.SetSizeDelta({panel.sizeDelta().x == 260 ? 261.0f : 260.0f, 190});
        laidOut = canvas.LayoutChanges();
        benchmark::DoNotOptimize(laidOut);
    }
    if (mode != 2) state.counters["laid_out"] = static_cast<double>(laidOut);
    Screen::Reset();
}
BENCHMARK(BM_CanvasLayout)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace
