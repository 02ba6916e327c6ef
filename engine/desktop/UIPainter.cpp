/*
 * Walks the canvas trees and turns graphics into coloured, textured triangles, batched in
 * vertices_ and drawn with one shader. Work goes from DrawNode through DrawGraphic to the image
 * and text methods, which end in Quad or Triangle. Bind and SetClip flush the batch when the
 * texture or the clip changes, so draw order is kept and neighbours that share both go out in one
 * draw call. Begin sets the GL state that bound_ and clip_ mirror and must come before drawing;
 * End sends the rest and ages the text cache. Coordinates are pixels with y up.
 */
#include "engine/desktop/UIPainter.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>

#include "engine/Application.h"
#include "engine/Canvas.h"
#include "engine/CanvasGroup.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/RawImage.h"
#include "engine/RectMask2D.h"
#include "engine/RectTransform.h"
#include "engine/Selectable.h"
#include "engine/Text.h"
#include "engine/World.h"
#include "engine/desktop/GL.h"
#include "engine/desktop/PngFile.h"

namespace engine {

namespace {

// How a Selectable shows its state on its graphic.
constexpr float kPressedShade = 0.72f;
constexpr float kDisabledShade = 0.6f;
constexpr float kDisabledAlpha = 0.55f;
// A raw image (its texture is drawn off screen) is a dim panel.
constexpr Color kRawImagePanel{0.2f, 0.22f, 0.26f, 1.0f};
constexpr int kArcSteps = 48;
// Pictures made by scripts/make-sprites, one per sprite, under the content folder.
constexpr const char* kSpriteArt = "sprites/art";
// A sliced picture's corners: this fraction of the picture, shown this many pixels across.
constexpr float kSliceBorder = 0.25f;
constexpr float kSliceBorderPixels = 24.0f;

// Pixels with the origin at the lower left become clip space: on a 1280 wide screen x = 320 gives
// 320 / 1280 * 2 - 1 = -0.5.
constexpr const char* kVertex = R"(#version 330 core
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = vec4(aPosition / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Plain colour goes through the same shader by binding the 1x1 white texture, which leaves vColor
// as it is.
constexpr const char* kFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() { fragColor = texture(uTexture, vUv) * vColor; }
)";

Vector2 Flat(Vector3 v) {
    return {v.x, v.y};
}

// The point at (u, v) of the quad through the corners lower-left, upper-left, upper-right, lower-right.
Vector2 At(const Vector3 (&c)[4], float u, float v) {
    const Vector2 bottom = Flat(c[0]) + (Flat(c[3]) - Flat(c[0])) * u;
    const Vector2 top = Flat(c[1]) + (Flat(c[2]) - Flat(c[1])) * u;
    return bottom + (top - bottom) * v;
}

Rect Bounds(const Vector3 (&c)[4]) {
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (const Vector3& p : c) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    return Rect::MinMax(x0, y0, x1, y1);
}

// Rectangles that do not meet give a zero size, not a negative one: x ranges 0..10 and 20..30 give
// x0 = 20 and x1 = 10, raised to 20. DrawNode stops on that zero width.
Rect Intersect(const Rect& a, const Rect& b) {
    const float x0 = std::max(a.xMin(), b.xMin()), y0 = std::max(a.yMin(), b.yMin());
    const float x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
    return Rect::MinMax(x0, y0, std::max(x0, x1), std::max(y0, y1));
}

// The state look of the Selectable (if any) that shows itself on `graphic`.
Color StateLook(Graphic& graphic, Color color) {
    // Only components on the graphic's own object are looked at. A Selectable without a target
    // stands for the Graphic that GetComponent finds there, and not interactable wins over
    // pressed: opaque white turns into 0.6 grey at alpha 0.55.
    for (const auto& c : graphic.gameObject().components()) {
        const auto* selectable = dynamic_cast<const Selectable*>(c.get());
        if (!selectable) continue;
        const Graphic* target = selectable->targetGraphic.get();
        if (!target) target = graphic.gameObject().GetComponent<Graphic>();
        if (target != &graphic) continue;
        if (!selectable->IsInteractable())
            return {color.r * kDisabledShade, color.g * kDisabledShade, color.b * kDisabledShade,
                    color.a * kDisabledAlpha};
        if (selectable->isPressed())
            return {color.r * kPressedShade, color.g * kPressedShade, color.b * kPressedShade, color.a};
    }
    return color;
}

// The point where a ray from the centre at `angle` (radians, 0 = right, counter-clockwise) leaves
// the unit square, as (u, v) in 0..1.
Vector2 SquareEdge(float angle) {
    const float dx = std::cos(angle), dy = std::sin(angle);
    // Dividing by the larger component stretches the ray until it touches a side; sine and cosine
    // are not both zero at any angle. At 45 degrees both are 0.707, t is 1.414 and the result is
    // the corner (1, 1).
    const float t = 1.0f / std::max(std::fabs(dx), std::fabs(dy));
    return {0.5f + 0.5f * dx * t, 0.5f + 0.5f * dy * t};
}

}  // namespace

// Needs a current GL context, which must also outlive the painter. The vertex array keeps the
// attribute layout and its link to vbo_, so later passes only bind vao_. Offsets follow Vertex:
// position at 0, texture coordinates after 2 floats, colour after 4.
UIPainter::UIPainter() : program_("ui", kVertex, kFragment) {
    glGenVertexArrays(1, &vao_);
    glBindVertexArray(vao_);
    glGenBuffers(1, &vbo_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(2 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(4 * sizeof(float)));
    glBindVertexArray(0);
    const unsigned char white[4] = {255, 255, 255, 255};
    glGenTextures(1, &white_);
    glBindTexture(GL_TEXTURE_2D, white_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

UIPainter::~UIPainter() {
    for (auto& [name, texture] : sprites_)
        if (texture) glDeleteTextures(1, &texture);
    glDeleteTextures(1, &white_);
    glDeleteBuffers(1, &vbo_);
    glDeleteVertexArrays(1, &vao_);
}

void UIPainter::Begin(int width, int height) {
    width_ = std::max(width, 1);
    height_ = std::max(height, 1);
    quads_ = 0;
    vertices_.clear();
    // bound_ and clip_ must match what GL is told below, since Bind and SetClip skip the GL call
    // when the value has not changed.
    bound_ = white_;
    clip_ = Rect(0, 0, static_cast<float>(width_), static_cast<float>(height_));
    glViewport(0, 0, width_, height_);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, width_, height_);
    program_.Use();
    glUniform2f(program_.Uniform("uScreen"), static_cast<float>(width_), static_cast<float>(height_));
    glUniform1i(program_.Uniform("uTexture"), 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, white_);
    glBindVertexArray(vao_);
}

void UIPainter::End() {
    // Sent while the scissor and the vertex array are still set. The scissor goes off afterwards
    // because it would also limit a later glClear.
    Flush();
    glDisable(GL_SCISSOR_TEST);
    glBindVertexArray(0);
    texts_.EndFrame();
}

void UIPainter::DrawCanvases() {
    for (Canvas* canvas : Canvas::RootCanvasesInDrawOrder()) {
        canvas->ApplyScreen();
        canvas->rectTransform().LayoutTree();
        DrawNode(canvas->transform(), Rect(0, 0, static_cast<float>(width_), static_cast<float>(height_)),
                 1.0f);
    }
}

// clip and alpha are passed by value, so what a node changes reaches its children but not its
// siblings.
void UIPainter::DrawNode(Transform& node, Rect clip, float alpha) {
    GameObject& object = node.gameObject();
    if (!object.activeInHierarchy()) return;
    // Groups and masks are gathered before anything is drawn, so one listed after a graphic on the
    // same object still applies to it.
    for (const auto& c : object.components()) {
        if (const auto* group = dynamic_cast<const CanvasGroup*>(c.get()); group && group->enabled())
            alpha *= group->alpha;
        if (const auto* mask = dynamic_cast<const RectMask2D*>(c.get()); mask && mask->enabled())
            if (RectTransform* rect = RectTransformOf(object)) {
                const auto corners = rect->GetWorldCorners();
                const Vector3 c4[4] = {corners[0], corners[1], corners[2], corners[3]};
                clip = Intersect(clip, Bounds(c4));
            }
    }
    // The whole subtree is skipped here, not just this node. Clips only shrink on the way down, so
    // nothing below an empty one could show.
    if (alpha <= 0.001f || clip.width <= 0 || clip.height <= 0) return;
    SetClip(clip);
    for (const auto& c : object.components())
        if (auto* graphic = dynamic_cast<Graphic*>(c.get()); graphic && graphic->enabled())
            DrawGraphic(*graphic, alpha);
    for (Transform* child : node.children()) DrawNode(*child, clip, alpha);
}

void UIPainter::DrawGraphic(Graphic& graphic, float alpha) {
    RectTransform* rect = RectTransformOf(graphic.gameObject());
    if (!rect) return;
    Color color = StateLook(graphic, graphic.color);
    color.a *= alpha;
    if (color.a <= 0.001f) return;
    const auto world = rect->GetWorldCorners();
    const Vector3 corners[4] = {world[0], world[1], world[2], world[3]};
    if (auto* image = dynamic_cast<Image*>(&graphic)) {
        DrawImage(*image, corners, color);
    } else if (auto* text = dynamic_cast<Text*>(&graphic)) {
        DrawText(*text, corners, color);
    } else if (dynamic_cast<RawImage*>(&graphic)) {
        const Vector2 p[4] = {At(corners, 0, 0), At(corners, 0, 1), At(corners, 1, 1), At(corners, 1, 0)};
        const Vector2 uv[4] = {{0, 0}, {0, 0}, {0, 0}, {0, 0}};
        Quad(0, p, uv, kRawImagePanel * color);
    }
}

// Loads on first use. The 0 put in by try_emplace is kept when the file is missing or unreadable,
// so the disk is asked once per name, and callers pass the 0 on to Quad as plain colour.
unsigned UIPainter::SpriteTexture(const Sprite& sprite) {
    if (sprite.empty()) return 0;
    auto [it, added] = sprites_.try_emplace(sprite.name, 0u);
    if (!added) return it->second;
    const World* world = World::current();
    const std::filesystem::path file =
        std::filesystem::path(world ? world->contentPath() : Application::contentPath()) / kSpriteArt /
        (sprite.name + ".png");
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return 0;  // drawn as a plain plate
    std::optional<RgbaImage> picture = PngFile::Read(file.string());
    if (!picture) return 0;
    glGenTextures(1, &it->second);
    glBindTexture(GL_TEXTURE_2D, it->second);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, picture->width, picture->height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 picture->pixels.data());
    // Only level 0 is uploaded, and GL's default minifying filter wants mipmaps, so the filter has
    // to be set.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // The upload changed the binding without going through Bind; vertices queued earlier still
    // need bound_ when they are flushed.
    glBindTexture(GL_TEXTURE_2D, bound_);
    return it->second;
}

void UIPainter::Part(unsigned texture, const Vector3 (&c)[4], float u0, float v0, float u1, float v1,
                     float s0, float t0, float s1, float t1, Color color) {
    // (u, v) place the part in the rectangle, (s, t) in the picture; pictures run top row first.
    const Vector2 p[4] = {At(c, u0, v0), At(c, u0, v1), At(c, u1, v1), At(c, u1, v0)};
    // t counts up from the bottom, so it is turned over: t = 0 gives 1, the last row uploaded.
    const Vector2 uv[4] = {{s0, 1 - t0}, {s0, 1 - t1}, {s1, 1 - t1}, {s1, 1 - t0}};
    Quad(texture, p, uv, color);
}

void UIPainter::DrawImage(Image& image, const Vector3 (&c)[4], Color color) {
    const unsigned texture = SpriteTexture(image.sprite);
    const float fill = image.type == Image::Type::Filled ? image.fillAmount() : 1.0f;
    if (fill <= 0.0f) return;
    // Without a picture a sliced image has no corners to keep and falls through to a single quad.
    if (image.type == Image::Type::Sliced && texture) {
        DrawSliced(texture, c, color);
        return;
    }
    if (image.type != Image::Type::Filled || fill >= 1.0f) {
        Part(texture, c, 0, 0, 1, 1, 0, 0, 1, 1, color);
        return;
    }
    switch (image.fillMethod) {
        case Image::FillMethod::Horizontal: {
            // Origin 0 fills from the left, 1 from the right.
            const float u0 = image.fillOrigin == 1 ? 1.0f - fill : 0.0f, u1 = u0 + fill;
            // The same range is used for place and picture, so the fill uncovers the picture
            // rather than squeezing it: 0.3 from the right shows 0.7..1 of both.
            Part(texture, c, u0, 0, u1, 1, u0, 0, u1, 1, color);
            return;
        }
        case Image::FillMethod::Vertical: {
            // Origin 0 fills from the bottom, 1 from the top.
            const float v0 = image.fillOrigin == 1 ? 1.0f - fill : 0.0f, v1 = v0 + fill;
            Part(texture, c, 0, v0, 1, v1, 0, v0, 1, v1, color);
            return;
        }
        default: {
            // Radial fills sweep from the origin's side (0 bottom, 1 right, 2 top, 3 left), a
            // quarter, half or whole turn at a fill of one.
            const float turn =
                image.fillMethod == Image::FillMethod::Radial90    ? 0.5f * static_cast<float>(M_PI)
                : image.fillMethod == Image::FillMethod::Radial180 ? static_cast<float>(M_PI)
                                                                   : 2.0f * static_cast<float>(M_PI);
            const float origins[4] = {-0.5f * static_cast<float>(M_PI), 0.0f, 0.5f * static_cast<float>(M_PI),
                                      static_cast<float>(M_PI)};
            const float start = origins[std::clamp(image.fillOrigin, 0, 3)];
            // Angles grow counter-clockwise, so clockwise is a negative sweep. A whole-turn fill
            // from the top (origin 2) at 0.25 clockwise starts at 90 degrees and ends at 0, in 12
            // steps.
            const float sweep = turn * fill * (image.fillClockwise ? -1.0f : 1.0f);
            const int steps = std::max(2, static_cast<int>(kArcSteps * fill));
            const Vector2 mid{0.5f, 0.5f};
            Vector2 previous = SquareEdge(start);
            for (int i = 1; i <= steps; ++i) {
                const Vector2 next =
                    SquareEdge(start + sweep * static_cast<float>(i) / static_cast<float>(steps));
                Triangle(texture, {At(c, mid.x, mid.y), At(c, previous.x, previous.y), At(c, next.x, next.y)},
                         {Vector2{mid.x, 1 - mid.y}, Vector2{previous.x, 1 - previous.y},
                          Vector2{next.x, 1 - next.y}},
                         color);
                previous = next;
            }
            return;
        }
    }
}

void UIPainter::DrawSliced(unsigned texture, const Vector3 (&c)[4], Color color) {
    // Nine parts: the picture's corners keep their size (a quarter of the picture, shown at most half
    // the rectangle), its edges and middle stretch.
    const Rect box = Bounds(c);
    // Half the box caps the border so opposite corners do not overlap. A 200 x 40 box gets min(24,
    // 100, 20) = 20, so bu is 0.1 and bv 0.5, and the middle row has no height.
    const float border = std::min({kSliceBorderPixels, box.width * 0.5f, box.height * 0.5f});
    const float bu = box.width > 0 ? border / box.width : 0, bv = box.height > 0 ? border / box.height : 0;
    const float us[4] = {0, bu, 1 - bu, 1}, vs[4] = {0, bv, 1 - bv, 1};
    const float ss[4] = {0, kSliceBorder, 1 - kSliceBorder, 1};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            Part(texture, c, us[i], vs[j], us[i + 1], vs[j + 1], ss[i], ss[j], ss[i + 1], ss[j + 1], color);
}

void UIPainter::DrawText(Text& text, const Vector3 (&c)[4], Color color) {
    const std::string visible = text.visibleText();
    if (visible.empty()) return;
    const Rect box = Bounds(c);
    const Rect local = text.rectTransform().rect();
    // Local units to drawn pixels: a rectangle 40 high drawn 60 high gives 1.5, so font size 20
    // becomes 30 pixels. A local height of zero keeps 1.
    const float scale = local.height > 0 ? box.height / local.height : 1.0f;
    int pixels = std::max(1, static_cast<int>(std::lround(static_cast<float>(text.fontSize) * scale)));
    if (text.resizeTextForBestFit) {
        // The largest size in the range whose single line fits the rectangle.
        int lo =
            std::max(1, static_cast<int>(std::lround(static_cast<float>(text.resizeTextMinSize) * scale)));
        int hi =
            std::max(lo, static_cast<int>(std::lround(static_cast<float>(text.resizeTextMaxSize) * scale)));
        // lo is the answer so far and hi the largest size still possible. mid rounds up so that lo
        // = mid makes progress: with 10 and 11 it tries 11, where rounding down would try 10 for
        // ever. If no size fits, the smallest is used all the same.
        while (lo < hi) {
            const int mid = (lo + hi + 1) / 2;
            const auto [w, h] = texts_.Measure(visible, mid);
            if (static_cast<float>(w) <= box.width && static_cast<float>(h) <= box.height)
                lo = mid;
            else
                hi = mid - 1;
        }
        pixels = lo;
    }
    const TextTexture& drawn = texts_.Get(visible, pixels, static_cast<int>(box.width));
    if (!drawn.texture) return;
    const int anchor = static_cast<int>(text.alignment);
    // Alignment values run row by row from the top left: 5 gives column 2 (right) and row 1
    // (middle).
    const int column = anchor % 3, row = anchor / 3;  // row 0 is the top
    const float w = static_cast<float>(drawn.width), h = static_cast<float>(drawn.height);
    // w may exceed the box: centred text 120 wide in a box of 100 starts 10 pixels left of it, and
    // only the current clip cuts it.
    const float x = column == 0 ? box.x : column == 1 ? box.x + (box.width - w) * 0.5f : box.xMax() - w;
    const float y = row == 0 ? box.yMax() - h : row == 1 ? box.y + (box.height - h) * 0.5f : box.y;
    // Whole-pixel positions put texels on pixels, so the linear filter does not blur the glyphs.
    DrawTexture(drawn.texture, std::round(x), std::round(y), w, h, color);
}

// Drawn under the clip in force: the whole viewport right after Begin, the last clip set by a node
// once DrawCanvases has run.
void UIPainter::DrawLabel(Vector2 at, std::string_view text, Color color, float pixels) {
    const TextTexture& drawn = texts_.Get(text, static_cast<int>(std::lround(pixels)), 0);
    if (!drawn.texture) return;
    const float w = static_cast<float>(drawn.width), h = static_cast<float>(drawn.height);
    DrawTexture(drawn.texture, std::round(at.x - w * 0.5f), std::round(at.y - h * 0.5f), w, h, color);
}

void UIPainter::DrawTexture(unsigned texture, float x, float y, float w, float h, Color color) {
    // Text pictures run top row first.
    const Vector2 p[4] = {{x, y}, {x, y + h}, {x + w, y + h}, {x + w, y}};
    const Vector2 uv[4] = {{0, 1}, {0, 0}, {1, 0}, {1, 1}};
    Quad(texture, p, uv, color);
}

void UIPainter::Quad(unsigned texture, const Vector2 (&p)[4], const Vector2 (&uv)[4], Color color) {
    // Comes before the vertices are queued, as it may flush; the new ones belong to the batch that
    // follows.
    Bind(texture ? texture : white_);
    const auto vertex = [&](int i) {
        vertices_.push_back({p[i].x, p[i].y, uv[i].x, uv[i].y, color.r, color.g, color.b, color.a});
    };
    for (int i : {0, 1, 2, 0, 2, 3}) vertex(i);
    ++quads_;
}

void UIPainter::Triangle(unsigned texture, const std::array<Vector2, 3>& p, const std::array<Vector2, 3>& uv,
                         Color color) {
    Bind(texture ? texture : white_);
    for (int i = 0; i < 3; ++i)
        vertices_.push_back({p[i].x, p[i].y, uv[i].x, uv[i].y, color.r, color.g, color.b, color.a});
}

void UIPainter::Bind(unsigned texture) {
    if (texture == bound_) return;
    // Queued vertices were made for the old texture, so they go out before the binding changes.
    Flush();
    bound_ = texture;
    glBindTexture(GL_TEXTURE_2D, texture);
}

void UIPainter::SetClip(const Rect& clip) {
    if (clip == clip_) return;
    // The scissor applies at draw time, so vertices queued under the old clip must be sent first.
    Flush();
    clip_ = clip;
    glScissor(static_cast<int>(std::floor(clip.x)), static_cast<int>(std::floor(clip.y)),
              static_cast<int>(std::ceil(clip.width)), static_cast<int>(std::ceil(clip.height)));
}

void UIPainter::Flush() {
    if (vertices_.empty()) return;
    // Relies on vao_ being bound, which Begin does. Giving the buffer fresh storage for each batch
    // lets the driver avoid waiting for the draw before it.
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)),
                 vertices_.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices_.size()));
    vertices_.clear();
}

}  // namespace engine
