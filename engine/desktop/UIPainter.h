// UIPainter: draws the widget tree of every root canvas over the world, with OpenGL 3.3.
//
// Canvases go bottom first (Canvas::RootCanvasesInDrawOrder), each laid out for the window first;
// inside one, parents before children and siblings in order, so popups added last are in front.
// Images are their sprite's picture (made by scripts/make-sprites; a plain plate without one) tinted
// by their colour (filled ones show their fill amount: horizontal, vertical or radial; sliced ones
// keep their corners), texts are drawn in the one font that covers every language, aligned in
// their rectangle (best fit shrinks them to fit), raw images a plain panel. A RectMask2D clips
// what is below it; CanvasGroup alphas multiply. A widget's look follows its Selectable: darker
// while pressed, greyed when not interactable.
//
// Who calls it: the desktop client, each frame after the world is drawn; also world labels (3D
// texts) projected to the screen.
#pragma once

#include <array>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Color.h"
#include "engine/Math.h"
#include "engine/Rect.h"
#include "engine/Sprite.h"
#include "engine/desktop/GLProgram.h"
#include "engine/desktop/TextCache.h"

namespace engine {

class Graphic;
class Image;
class Text;
class Transform;

class UIPainter {
public:
    UIPainter();
    ~UIPainter();
    UIPainter(const UIPainter&) = delete;
    UIPainter& operator=(const UIPainter&) = delete;

    // Begins a 2D pass over a width x height viewport.
    void Begin(int width, int height);
    // The canvases of the current World.
    void DrawCanvases();
    // A text centred at a screen point (pixels, y up), `pixels` high.
    void DrawLabel(Vector2 at, std::string_view text, Color color, float pixels);
    // Sends what is queued and ends the pass.
    void End();

    // Quads drawn in the last pass (benchmarks).
    int quadCount() const { return quads_; }
    TextCache& texts() { return texts_; }

private:
    struct Vertex {
        float x, y, u, v;
        float r, g, b, a;
    };
    void DrawNode(Transform& node, Rect clip, float alpha);
    void DrawGraphic(Graphic& graphic, float alpha);
    void DrawImage(Image& image, const Vector3 (&corners)[4], Color color);
    void DrawSliced(unsigned texture, const Vector3 (&corners)[4], Color color);
    // The part (u0, v0)-(u1, v1) of the rectangle showing the part (s0, t0)-(s1, t1) of the picture.
    void Part(unsigned texture, const Vector3 (&corners)[4], float u0, float v0, float u1, float v1, float s0,
              float t0, float s1, float t1, Color color);
    // The sprite's picture (content/sprites/art/<name>.png), loaded once; 0 when it has none.
    unsigned SpriteTexture(const Sprite& sprite);
    void DrawText(Text& text, const Vector3 (&corners)[4], Color color);
    void DrawTexture(unsigned texture, float x, float y, float w, float h, Color color);
    // A quad through four screen points with texture coordinates; `texture` 0 is plain colour.
    void Quad(unsigned texture, const Vector2 (&p)[4], const Vector2 (&uv)[4], Color color);
    void Triangle(unsigned texture, const std::array<Vector2, 3>& p, const std::array<Vector2, 3>& uv,
                  Color color);
    void Bind(unsigned texture);
    void SetClip(const Rect& clip);
    void Flush();

    GLProgram program_;
    TextCache texts_;
    unsigned vao_ = 0, vbo_ = 0, white_ = 0;
    unsigned bound_ = 0;
    std::vector<Vertex> vertices_;
    std::map<std::string, unsigned, std::less<>> sprites_;  // sprite name -> texture (0: none)
    int width_ = 1, height_ = 1;
    Rect clip_;
    int quads_ = 0;
};

}  // namespace engine
