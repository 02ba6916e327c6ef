// WorldPainter: draws a WorldDrawList with OpenGL 3.3: lit, shaded shapes from one directional
// light and a sky-and-ground ambient, see-through shapes blended in order, round sprites for
// particles and ribbons for trails. Shapes of one kind go out in one instanced call.
//
// Who calls it: the desktop client, once per frame with the window's context current, after
// GatherWorld. Labels are not drawn here: they are screen texts, drawn with the UI.
#pragma once

#include <vector>

#include "engine/desktop/GLProgram.h"
#include "engine/desktop/WorldDrawList.h"

namespace engine {

// The camera's view in clip space for a viewport of `aspect`, column-major for OpenGL; also maps
// world points to pixels for labels.
struct ViewProjection {
    float m[16] = {};
    Vector3 right, up;  // the camera's axes in the world, for sprites facing it

    static ViewProjection Of(const CameraView& camera, float aspect);
    // Pixels from the lower left of a width x height viewport; z is the distance in front (<= 0:
    // behind the camera).
    Vector3 ToScreen(Vector3 world, int width, int height) const;
};

class WorldPainter {
public:
    WorldPainter();
    ~WorldPainter();
    WorldPainter(const WorldPainter&) = delete;
    WorldPainter& operator=(const WorldPainter&) = delete;

    // False when a shader did not build (the reason is logged); Draw then only clears.
    bool ready() const { return ready_; }
    // Clears the viewport to the sky and draws the list.
    void Draw(const WorldDrawList& list, int width, int height);

private:
    struct Mesh {
        unsigned vao = 0, vbo = 0, ebo = 0;
        int indexCount = 0;
        unsigned mode = 0;
    };
    struct Instance {
        float position[3];
        float rotation[4];
        float scale[3];
        float color[4];
    };
    void BuildMeshes();
    void DrawShapes(const std::vector<ShapeDraw>& shapes, bool transparent);
    void DrawRun(ShapeKind kind, std::size_t first, std::size_t count);
    void DrawSprites(const std::vector<SpriteDraw>& sprites, const ViewProjection& view);
    void DrawTrails(const std::vector<TrailDraw>& trails, const ViewProjection& view, Vector3 eye);

    bool ready_ = false;
    GLProgram shapes_, sprites_, lines_;
    Mesh meshes_[4];
    unsigned instanceBuffer_ = 0;
    unsigned spriteVao_ = 0, spriteQuad_ = 0, spriteBuffer_ = 0;
    unsigned lineVao_ = 0, lineBuffer_ = 0;
    std::vector<Instance> instances_;
    std::vector<float> scratch_;
};

}  // namespace engine
