// WorldDrawList: what the world looks like this frame, read from the scene, as plain shapes.
//
// Nothing here touches OpenGL, so gathering is measured and tested without a display. The rules:
//   - every active, enabled renderer is drawn in its material's colour (slot 0; a later slot with
//     some alpha, such as a hit flash, tints it by that alpha);
//   - its shapes are the colliders of its own object (boxes, spheres, capsules, triggers included);
//     a renderer without any, on an object of scale one, borrows the solid colliders of the nearest
//     parent that has some (a fighter's body mesh under its capsule, a bullet's under its ball); a
//     fighter (a capsule) also gets a nose in the direction the renderer's object faces, so it
//     shows where it walks, and a round shadow at its feet;
//   - any other renderer is its object's unit box, scaled by the object (a health bar's fill), or,
//     at scale one, a low mound where it stands (a fallen fighter's mesh, let go by its body);
//   - colours with alpha below one are transparent (an obstacle faded in front of the squad);
//   - trails become ribbons of their points, particle effects that are alive a burst of round
//     sprites, 3D texts labels at their position.
#pragma once

#include <string>
#include <vector>

#include "engine/Color.h"
#include "engine/Math.h"

namespace engine {

class World;

enum class ShapeKind { Box, Sphere, Cylinder, Disc };

// A unit shape (box of edge 1, sphere and cylinder of radius 1 and, for the cylinder, half-height
// 1, disc of radius 1 facing up) placed by position, rotation and scale.
struct ShapeDraw {
    ShapeKind kind = ShapeKind::Box;
    Vector3 position;
    Quaternion rotation;
    Vector3 scale = Vector3::one();
    Color color;
};

struct SpriteDraw {
    Vector3 position;
    float size = 0.2f;  // world units across
    Color color;
};

struct TrailDraw {
    std::vector<Vector3> points;  // oldest first
    float width = 0.15f;
    Color color;
};

struct LabelDraw {
    Vector3 position;
    std::string text;
    Color color;
    float size = 1.0f;  // the text's character size times its font size, in world units per line
};

struct CameraView {
    bool valid = false;  // a main camera was found
    Vector3 position;
    Quaternion rotation;
    float fieldOfView = 60.0f;
    float nearClip = 0.3f;
    float farClip = 1000.0f;
    bool orthographic = false;
    float orthographicSize = 5.0f;
};

struct WorldDrawList {
    CameraView camera;
    std::vector<ShapeDraw> opaque;
    std::vector<ShapeDraw> transparent;  // drawn after the opaque ones, farthest first
    std::vector<SpriteDraw> sprites;
    std::vector<TrailDraw> trails;
    std::vector<LabelDraw> labels;

    void Clear();
    std::size_t shapeCount() const { return opaque.size() + transparent.size(); }
};

// Fills `out` (cleared first) from the World's objects and its main camera.
void GatherWorld(const World& world, WorldDrawList& out);

}  // namespace engine
