// Canvas: the root of a screen-space UI tree. A root canvas covers the screen:
// its RectTransform is sized screen / scale factor and placed so that world
// positions below it are screen pixels (origin lower-left, y up). Canvases are
// drawn, and hit first from the top, by sort order; equal orders by creation
// order, the later on top. A canvas nested in another is laid out like any
// element and drawn as part of its root.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

class RectTransform;

class Canvas final : public Component {
public:
    int sortOrder = 0;
    // Units per pixel used when no reference resolution is set.
    float scaleFactor = 1.0f;
    // How a reference resolution meets a screen of another shape.
    enum class ScreenMatchMode {
        MatchWidthOrHeight = 0,  // a log-blend of width and height ratios, by matchWidthOrHeight
        Expand = 1,              // the whole reference stays on screen; the canvas grows the other way
        Shrink = 2,              // the reference covers the screen; the canvas is cut the other way
    };
    // When non-zero, the scale follows the screen as the usual canvas scaler's "scale with screen
    // size": see ScreenMatchMode (for the blend, matchWidthOrHeight 0 is width, 1 height).
    Vector2 referenceResolution;
    ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    float matchWidthOrHeight = 0.0f;

    // The scale in use now (from the screen and the settings above).
    float EffectiveScaleFactor() const;
    bool isRootCanvas() const;
    // The outermost canvas above (or this one).
    Canvas* rootCanvas();
    RectTransform& rectTransform();

    // Sizes and places a root canvas for the current screen. Cheap and idempotent; the layout code
    // calls it whenever it reaches a root canvas.
    void ApplyScreen();

    // Lays out the elements of a root canvas's tree that changed since the last layout (the screen
    // included); returns how many it laid out. Nothing for a nested canvas, which its root lays out.
    std::size_t LayoutChanges();

    // Root canvases of loaded scenes that are active and enabled, bottom first.
    static std::vector<Canvas*> RootCanvasesInDrawOrder();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    // Lays out what changed in the tree once per frame, so positions read through Transforms are current.
    void LateUpdate() override;
    void Fields(FieldVisitor& v) override;

    // How many elements the last LateUpdate laid out (0 when nothing changed).
    std::size_t lastLayoutCount() const { return lastLayoutCount_; }

private:
    std::size_t lastLayoutCount_ = 0;
};

}  // namespace engine
