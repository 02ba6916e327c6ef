/*
 * Turns a WorldDrawList into pixels with OpenGL 3.3. The constructor sets up three shader programs
 * and the static meshes once. Draw then clears the frame, builds one view-projection matrix from
 * the list's camera and paints opaque shapes, see-through shapes, trails and sprites, in that
 * order. Shapes are instanced: their placements go into one shared buffer, and runs of the same
 * kind become single draw calls. Trails and sprites are rebuilt as plain floats in a shared
 * scratch array, which each pass clears and uploads before it draws. An OpenGL context has to be
 * current from construction to destruction.
 */
#include "engine/desktop/WorldPainter.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "engine/desktop/GL.h"

namespace engine {

namespace {

// Also the whole picture when Draw stops after clearing, for want of shaders or a camera.
constexpr float kSky[3] = {0.53f, 0.66f, 0.78f};
// Towards the light: high, from the front left, so the camera sees lit faces.
constexpr float kLight[3] = {-0.35f, 0.85f, -0.4f};

// Locations 0 and 1 come from the mesh, 2 to 5 from the instance; BuildMeshes and DrawRun use the
// same numbers. A vertex is scaled, then rotated, then moved, so scale acts along the shape's own
// axes. rotate() applies a quaternion without building a matrix and needs it to be of unit length.
// Normals are divided by the scale, which keeps them at right angles to an unevenly scaled
// surface; the 1e-4 floor avoids dividing by zero on a flattened shape.
constexpr const char* kShapeVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec3 iPosition;
layout(location = 3) in vec4 iRotation;
layout(location = 4) in vec3 iScale;
layout(location = 5) in vec4 iColor;
uniform mat4 uViewProjection;
out vec3 vNormal;
out vec4 vColor;
vec3 rotate(vec4 q, vec3 v) {
    vec3 t = 2.0 * cross(q.xyz, v);
    return v + q.w * t + cross(q.xyz, t);
}
void main() {
    vec3 world = iPosition + rotate(iRotation, aPosition * iScale);
    vNormal = rotate(iRotation, aNormal / max(abs(iScale), vec3(1e-4)));
    vColor = iColor;
    gl_Position = uViewProjection * vec4(world, 1.0);
}
)";

// The normal is normalised again because scaling and interpolation change its length. Brightness
// is 0.3 plus up to 0.15 for facing up plus up to 0.5 for facing the light. A face looking
// straight down gets 0.3, so it keeps some colour; one looking straight up gets 0.45 + 0.5 * 0.85,
// about 0.87.
constexpr const char* kShapeFragment = R"(#version 330 core
in vec3 vNormal;
in vec4 vColor;
uniform vec3 uLight;
out vec4 fragColor;
void main() {
    vec3 n = normalize(vNormal);
    float direct = max(dot(n, uLight), 0.0);
    float sky = 0.5 + 0.5 * n.y;
    vec3 lit = vColor.rgb * (0.3 + 0.15 * sky + 0.5 * direct);
    fragColor = vec4(lit, vColor.a);
}
)";

// The quad is spread along the camera's right and up axes, so it faces the viewer from wherever it
// is seen. Corners lie at plus and minus 0.5, which makes the size in iPositionSize.w the full
// width; vCorner doubles them to run from -1 to 1 for the round cut-out.
constexpr const char* kSpriteVertex = R"(#version 330 core
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 iPositionSize;
layout(location = 2) in vec4 iColor;
uniform mat4 uViewProjection;
uniform vec3 uRight;
uniform vec3 uUp;
out vec2 vCorner;
out vec4 vColor;
void main() {
    vec3 world = iPositionSize.xyz + (uRight * aCorner.x + uUp * aCorner.y) * iPositionSize.w;
    vCorner = aCorner * 2.0;
    vColor = iColor;
    gl_Position = uViewProjection * vec4(world, 1.0);
}
)";

// d is the squared distance from the middle, 1 at the rim. Corners beyond it are dropped, and
// alpha falls smoothly to zero: halfway out d is 0.25 and about 94% of the alpha remains.
constexpr const char* kSpriteFragment = R"(#version 330 core
in vec2 vCorner;
in vec4 vColor;
out vec4 fragColor;
void main() {
    float d = dot(vCorner, vCorner);
    if (d > 1.0) discard;
    fragColor = vec4(vColor.rgb, vColor.a * (1.0 - d * d));
}
)";

// Positions arrive in world space, since DrawTrails has already widened the ribbons.
constexpr const char* kLineVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aColor;
uniform mat4 uViewProjection;
out vec4 vColor;
void main() {
    vColor = aColor;
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

constexpr const char* kLineFragment = R"(#version 330 core
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)";

// Uploaded to the vertex buffer byte for byte: position in p, normal in n. The attribute pointers
// in BuildMeshes rely on this layout.
struct Vertex {
    float p[3];
    float n[3];
};

struct MeshData {
    std::vector<Vertex> vertices;
    std::vector<unsigned> indices;
};

// Gives each face four vertices of its own, 24 in all, because a corner shared between faces could
// carry only one normal and the edges would look rounded.
MeshData BoxMesh() {
    MeshData m;
    // Each face: its normal and two axes spanning it.
    const float faces[6][9] = {{1, 0, 0, 0, 1, 0, 0, 0, 1}, {-1, 0, 0, 0, 0, 1, 0, 1, 0},
                               {0, 1, 0, 0, 0, 1, 1, 0, 0}, {0, -1, 0, 1, 0, 0, 0, 0, 1},
                               {0, 0, 1, 1, 0, 0, 0, 1, 0}, {0, 0, -1, 0, 1, 0, 1, 0, 0}};
    for (const auto& f : faces) {
        const auto base = static_cast<unsigned>(m.vertices.size());
        for (int c = 0; c < 4; ++c) {
            // Corners 0 to 3 go round the face as (-,-), (+,-), (+,+), (-,+). The first axis
            // crossed with the second gives the face's normal, so this order is counter-clockwise
            // from outside; swapping the two axes of a face would get it culled.
            const float s = (c == 1 || c == 2) ? 0.5f : -0.5f;
            const float t = c >= 2 ? 0.5f : -0.5f;
            Vertex v{};
            for (int k = 0; k < 3; ++k) {
                v.p[k] = 0.5f * f[k] + s * f[3 + k] + t * f[6 + k];
                v.n[k] = f[k];
            }
            m.vertices.push_back(v);
        }
        for (unsigned i : {0u, 1u, 2u, 0u, 2u, 3u}) m.indices.push_back(base + i);
    }
    return m;
}

// Builds a grid of latitude rows from the top pole (phi 0) to the bottom one. On a unit sphere the
// position is also the normal. With 10 rings and 16 segments it makes 11 * 17 = 187 vertices and
// 960 indices.
MeshData SphereMesh(int rings, int segments) {
    MeshData m;
    for (int r = 0; r <= rings; ++r) {
        const float phi = static_cast<float>(M_PI) * static_cast<float>(r) / static_cast<float>(rings);
        for (int s = 0; s <= segments; ++s) {
            const float theta =
                2.0f * static_cast<float>(M_PI) * static_cast<float>(s) / static_cast<float>(segments);
            const float x = std::sin(phi) * std::cos(theta), y = std::cos(phi),
                        z = std::sin(phi) * std::sin(theta);
            m.vertices.push_back({{x, y, z}, {x, y, z}});
        }
    }
    // A row holds one vertex more than there are segments: the last repeats the first, so a + 1
    // needs no wrap-around at the seam. Next to the poles one triangle of each pair has no area
    // and draws nothing.
    const auto row = static_cast<unsigned>(segments + 1);
    for (unsigned r = 0; r < static_cast<unsigned>(rings); ++r)
        for (unsigned s = 0; s < static_cast<unsigned>(segments); ++s) {
            const unsigned a = r * row + s, b = a + row;
            for (unsigned i : {a, a + 1, b, a + 1, b + 1, b}) m.indices.push_back(i);
        }
    return m;
}

// An open tube without caps: the capsules that use it have a sphere at both ends. Vertices come in
// pairs, bottom then top, so segment s starts at index 2 * s.
MeshData CylinderMesh(int segments) {
    MeshData m;
    for (int s = 0; s <= segments; ++s) {
        const float theta =
            2.0f * static_cast<float>(M_PI) * static_cast<float>(s) / static_cast<float>(segments);
        const float x = std::cos(theta), z = std::sin(theta);
        m.vertices.push_back({{x, -1, z}, {x, 0, z}});
        m.vertices.push_back({{x, 1, z}, {x, 0, z}});
    }
    for (unsigned s = 0; s < static_cast<unsigned>(segments); ++s) {
        const unsigned a = 2 * s;
        for (unsigned i : {a, a + 1, a + 2, a + 2, a + 1, a + 3}) m.indices.push_back(i);
    }
    return m;
}

// A fan around vertex 0, with the rim at 1 to segments + 1. The indices name s + 1 before s
// because the angle runs from x towards z, and only the reversed order winds counter-clockwise
// seen from above. From below the disc is culled.
MeshData DiscMesh(int segments) {
    MeshData m;
    m.vertices.push_back({{0, 0, 0}, {0, 1, 0}});
    for (int s = 0; s <= segments; ++s) {
        const float theta =
            2.0f * static_cast<float>(M_PI) * static_cast<float>(s) / static_cast<float>(segments);
        m.vertices.push_back({{std::cos(theta), 0, std::sin(theta)}, {0, 1, 0}});
    }
    for (unsigned s = 1; s <= static_cast<unsigned>(segments); ++s)
        for (unsigned i : {0u, s + 1, s}) m.indices.push_back(i);
    return m;
}

// Column-major product a * b: the result applies b to a point first, then a. out must not be the
// same array as a or b, as it is written while they are still being read.
void Multiply(const float a[16], const float b[16], float out[16]) {
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) {
            float sum = 0;
            for (int k = 0; k < 4; ++k) sum += a[k * 4 + r] * b[c * 4 + k];
            out[c * 4 + r] = sum;
        }
}

}  // namespace

// Builds projection * view. The floors on aspect, near, far and orthographic size keep the
// divisions below away from zero, for example for a window of zero width.
ViewProjection ViewProjection::Of(const CameraView& camera, float aspect) {
    ViewProjection vp;
    aspect = std::max(aspect, 1e-4f);
    vp.right = camera.rotation * Vector3::right();
    vp.up = camera.rotation * Vector3::up();
    const Vector3 forward = camera.rotation * Vector3::forward();
    const Vector3 eye = camera.position;
    // Column-major: element (row r, column c) at [c * 4 + r].
    float view[16] = {};
    const Vector3 axes[3] = {vp.right, vp.up, forward};
    for (int r = 0; r < 3; ++r) {
        view[0 * 4 + r] = axes[r].x;
        view[1 * 4 + r] = axes[r].y;
        view[2 * 4 + r] = axes[r].z;
        // Moves the eye to the origin: the dot product is how far the eye lies along this axis,
        // and it is taken off.
        view[3 * 4 + r] = -Vector3::Dot(axes[r], eye);
    }
    view[15] = 1;
    const float n = std::max(camera.nearClip, 1e-3f);
    const float f = std::max(camera.farClip, n + 1e-3f);
    float projection[16] = {};
    if (camera.orthographic) {
        // orthographicSize is half the visible height: at 5, points 5 units above the camera's
        // axis land on the top edge.
        const float h = std::max(camera.orthographicSize, 1e-4f);
        projection[0] = 1.0f / (h * aspect);
        projection[5] = 1.0f / h;
        projection[10] = 2.0f / (f - n);
        projection[14] = -(f + n) / (f - n);
        projection[15] = 1;
    } else {
        // The camera looks along +z, so depth grows with z.
        const float focal =
            1.0f / std::tan(std::clamp(camera.fieldOfView, 1e-3f, 179.0f) * 0.5f * Mathf::Deg2Rad);
        // The field of view is vertical and the width follows from the aspect. At 60 degrees focal
        // is 1 / tan(30), about 1.73.
        projection[0] = focal / aspect;
        projection[5] = focal;
        projection[10] = (f + n) / (f - n);
        // Copies view depth into w, which the perspective division uses. With the two depth terms,
        // a point at n ends at -1 and a point at f at +1.
        projection[11] = 1;
        projection[14] = -2.0f * f * n / (f - n);
    }
    Multiply(projection, view, vp.m);
    return vp;
}

// Pixels from the lower left, with w in z. In perspective w is the distance along the view
// direction.
Vector3 ViewProjection::ToScreen(Vector3 world, int width, int height) const {
    const float x = m[0] * world.x + m[4] * world.y + m[8] * world.z + m[12];
    const float y = m[1] * world.x + m[5] * world.y + m[9] * world.z + m[13];
    const float w = m[3] * world.x + m[7] * world.y + m[11] * world.z + m[15];
    // At or behind the eye the division would blow up or mirror the point, so x and y come back as
    // 0 and callers must check z before using them. In an orthographic view w is 1, so points
    // behind the camera are not caught here.
    if (w <= 1e-6f) return {0, 0, w};
    return {(x / w * 0.5f + 0.5f) * static_cast<float>(width),
            (y / w * 0.5f + 0.5f) * static_cast<float>(height), w};
}

WorldPainter::WorldPainter()
    : shapes_("world shapes", kShapeVertex, kShapeFragment),
      sprites_("world sprites", kSpriteVertex, kSpriteFragment),
      lines_("world trails", kLineVertex, kLineFragment) {
    // One failed program turns off all world drawing; Draw then only clears to the sky colour.
    ready_ = shapes_ && sprites_ && lines_;
    glGenBuffers(1, &instanceBuffer_);
    BuildMeshes();

    const float quad[8] = {-0.5f, -0.5f, 0.5f, -0.5f, 0.5f, 0.5f, -0.5f, 0.5f};
    glGenVertexArrays(1, &spriteVao_);
    glBindVertexArray(spriteVao_);
    glGenBuffers(1, &spriteQuad_);
    glBindBuffer(GL_ARRAY_BUFFER, spriteQuad_);
    glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
    glGenBuffers(1, &spriteBuffer_);
    // An attribute pointer remembers the buffer bound at the time of the call, so this must be
    // bound before the loop. Each sprite is eight floats: position and size at byte 0, colour at
    // byte 16. The divisor of 1 moves on once per sprite instead of once per corner.
    glBindBuffer(GL_ARRAY_BUFFER, spriteBuffer_);
    for (int a = 1; a <= 2; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribPointer(a, 4, GL_FLOAT, GL_FALSE, 8 * sizeof(float),
                              reinterpret_cast<void*>((a - 1) * 4 * sizeof(float)));
        glVertexAttribDivisor(a, 1);
    }

    glGenVertexArrays(1, &lineVao_);
    glBindVertexArray(lineVao_);
    glGenBuffers(1, &lineBuffer_);
    glBindBuffer(GL_ARRAY_BUFFER, lineBuffer_);
    glEnableVertexAttribArray(0);
    // Seven floats per vertex, three for position and four for colour, in the order DrawTrails
    // writes them.
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 7 * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, 7 * sizeof(float),
                          reinterpret_cast<void*>(3 * sizeof(float)));
    glBindVertexArray(0);
}

WorldPainter::~WorldPainter() {
    for (Mesh& mesh : meshes_) {
        glDeleteVertexArrays(1, &mesh.vao);
        glDeleteBuffers(1, &mesh.vbo);
        glDeleteBuffers(1, &mesh.ebo);
    }
    glDeleteBuffers(1, &instanceBuffer_);
    glDeleteVertexArrays(1, &spriteVao_);
    glDeleteBuffers(1, &spriteQuad_);
    glDeleteBuffers(1, &spriteBuffer_);
    glDeleteVertexArrays(1, &lineVao_);
    glDeleteBuffers(1, &lineBuffer_);
}

void WorldPainter::BuildMeshes() {
    // The order must follow ShapeKind (Box, Sphere, Cylinder, Disc), because DrawRun uses the kind
    // as the index into meshes_.
    const MeshData data[4] = {BoxMesh(), SphereMesh(10, 16), CylinderMesh(16), DiscMesh(20)};
    for (int k = 0; k < 4; ++k) {
        Mesh& mesh = meshes_[k];
        glGenVertexArrays(1, &mesh.vao);
        glBindVertexArray(mesh.vao);
        glGenBuffers(1, &mesh.vbo);
        glBindBuffer(GL_ARRAY_BUFFER, mesh.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data[k].vertices.size() * sizeof(Vertex)),
                     data[k].vertices.data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                              reinterpret_cast<void*>(offsetof(Vertex, n)));
        glGenBuffers(1, &mesh.ebo);
        // The index buffer binding is stored in the vertex array, so it has to be made while this
        // mesh's array is bound.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.ebo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(data[k].indices.size() * sizeof(unsigned)),
                     data[k].indices.data(), GL_STATIC_DRAW);
        mesh.indexCount = static_cast<int>(data[k].indices.size());
        mesh.mode = GL_TRIANGLES;
        glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
        // Only the enabling and the per-instance stepping are set here. Where these attributes
        // read from changes with every run, so DrawRun sets the pointers.
        for (int a = 2; a <= 5; ++a) {
            glEnableVertexAttribArray(a);
            glVertexAttribDivisor(a, 1);
        }
    }
    glBindVertexArray(0);
}

void WorldPainter::Draw(const WorldDrawList& list, int width, int height) {
    glViewport(0, 0, width, height);
    // A scissor box left on would limit the clear to its rectangle.
    glDisable(GL_SCISSOR_TEST);
    glClearColor(kSky[0], kSky[1], kSky[2], 1.0f);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (!ready_ || !list.camera.valid) return;

    const ViewProjection view =
        ViewProjection::Of(list.camera, static_cast<float>(width) / static_cast<float>(height));
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    // Every mesh winds its triangles counter-clockwise seen from outside; the camera looks along +z,
    // so outside faces reach the screen clockwise. Culling the rest also keeps a see-through shape
    // from blending its own far side over its near side.
    glEnable(GL_CULL_FACE);
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);
    shapes_.Use();
    glUniformMatrix4fv(shapes_.Uniform("uViewProjection"), 1, GL_FALSE, view.m);
    // The light direction is scaled to length 1 so that the shader's dot product is a plain
    // cosine.
    const float length = std::sqrt(kLight[0] * kLight[0] + kLight[1] * kLight[1] + kLight[2] * kLight[2]);
    glUniform3f(shapes_.Uniform("uLight"), kLight[0] / length, kLight[1] / length, kLight[2] / length);
    // Opaque shapes go first and write depth, so whatever is drawn later is hidden behind them.
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    DrawShapes(list.opaque, false);

    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // See-through things still test against the opaque depth but do not write their own, or one of
    // them could cut out another that should show through it.
    glDepthMask(GL_FALSE);
    DrawShapes(list.transparent, true);
    glDisable(GL_CULL_FACE);  // ribbons and sprites show both sides
    DrawTrails(list.trails, view, list.camera.position);
    DrawSprites(list.sprites, view);
    // glClear leaves the depth buffer alone while depth writes are off, so the next frame's clear
    // needs them back on. Blending stays on and the depth test off for whatever is drawn next.
    glDepthMask(GL_TRUE);
    glDisable(GL_DEPTH_TEST);
    glBindVertexArray(0);
}

void WorldPainter::DrawShapes(const std::vector<ShapeDraw>& shapes, bool transparent) {
    if (shapes.empty()) return;
    // Opaque shapes go out one call per kind; see-through ones keep their far-to-near order.
    instances_.clear();
    instances_.reserve(shapes.size());
    std::vector<std::pair<ShapeKind, std::size_t>> runs;  // kind, count
    const auto push = [this, &runs](const ShapeDraw& s) {
        instances_.push_back({{s.position.x, s.position.y, s.position.z},
                              {s.rotation.x, s.rotation.y, s.rotation.z, s.rotation.w},
                              {s.scale.x, s.scale.y, s.scale.z},
                              {s.color.r, s.color.g, s.color.b, s.color.a}});
        // Extends the current run or starts a new one when the kind changes. See-through sphere,
        // sphere, box, sphere gives runs of 2, 1 and 1, three calls; opaque shapes are grouped by
        // kind first and need four at most.
        if (runs.empty() || runs.back().first != s.kind)
            runs.emplace_back(s.kind, 1);
        else
            ++runs.back().second;
    };
    if (transparent) {
        for (const ShapeDraw& s : shapes) push(s);
    } else {
        for (ShapeKind kind : {ShapeKind::Box, ShapeKind::Sphere, ShapeKind::Cylinder, ShapeKind::Disc})
            for (const ShapeDraw& s : shapes)
                if (s.kind == kind) push(s);
    }
    // All runs are uploaded together before the first is drawn; first then counts instances, not
    // bytes, into this buffer.
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances_.size() * sizeof(Instance)),
                 instances_.data(), GL_STREAM_DRAW);
    std::size_t first = 0;
    for (const auto& [kind, count] : runs) {
        DrawRun(kind, first, count);
        first += count;
    }
}

void WorldPainter::DrawRun(ShapeKind kind, std::size_t first, std::size_t count) {
    const Mesh& mesh = meshes_[static_cast<int>(kind)];
    glBindVertexArray(mesh.vao);
    // The array buffer binding is not part of the vertex array, so it is made again here for the
    // pointer calls to pick up.
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    // No base instance in 3.3: the instance attributes are pointed at the run instead.
    const auto at = [first](std::size_t offset) {
        return reinterpret_cast<void*>(first * sizeof(Instance) + offset);
    };
    glVertexAttribPointer(2, 3, GL_FLOAT, GL_FALSE, sizeof(Instance), at(offsetof(Instance, position)));
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, sizeof(Instance), at(offsetof(Instance, rotation)));
    glVertexAttribPointer(4, 3, GL_FLOAT, GL_FALSE, sizeof(Instance), at(offsetof(Instance, scale)));
    glVertexAttribPointer(5, 4, GL_FLOAT, GL_FALSE, sizeof(Instance), at(offsetof(Instance, color)));
    glDrawElementsInstanced(mesh.mode, mesh.indexCount, GL_UNSIGNED_INT, nullptr,
                            static_cast<GLsizei>(count));
}

// Sprites are blended in list order, without sorting by distance.
void WorldPainter::DrawSprites(const std::vector<SpriteDraw>& sprites, const ViewProjection& view) {
    if (sprites.empty()) return;
    scratch_.clear();
    for (const SpriteDraw& s : sprites)
        scratch_.insert(scratch_.end(), {s.position.x, s.position.y, s.position.z, s.size, s.color.r,
                                         s.color.g, s.color.b, s.color.a});
    sprites_.Use();
    glUniformMatrix4fv(sprites_.Uniform("uViewProjection"), 1, GL_FALSE, view.m);
    glUniform3f(sprites_.Uniform("uRight"), view.right.x, view.right.y, view.right.z);
    glUniform3f(sprites_.Uniform("uUp"), view.up.x, view.up.y, view.up.z);
    glBindVertexArray(spriteVao_);
    glBindBuffer(GL_ARRAY_BUFFER, spriteBuffer_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(scratch_.size() * sizeof(float)), scratch_.data(),
                 GL_STREAM_DRAW);
    // The four corners as a fan make two triangles, repeated once per sprite.
    glDrawArraysInstanced(GL_TRIANGLE_FAN, 0, 4, static_cast<GLsizei>(sprites.size()));
}

void WorldPainter::DrawTrails(const std::vector<TrailDraw>& trails, const ViewProjection& view, Vector3 eye) {
    if (trails.empty()) return;
    scratch_.clear();
    const auto vertex = [this](Vector3 p, Color c, float alpha) {
        scratch_.insert(scratch_.end(), {p.x, p.y, p.z, c.r, c.g, c.b, c.a * alpha});
    };
    for (const TrailDraw& trail : trails) {
        const std::size_t n = trail.points.size();
        // A trail of fewer than two points never enters the loop, so n - 1 below is at least 1.
        for (std::size_t i = 0; i + 1 < n; ++i) {
            const Vector3 a = trail.points[i], b = trail.points[i + 1];
            // At right angles to both the segment and the line to the eye, so the ribbon turns its
            // flat side to the camera.
            Vector3 side = Vector3::Cross(b - a, eye - a);
            // The cross product vanishes when two points coincide or the segment points straight
            // at the eye; normalising it would give no usable direction.
            if (side.sqrMagnitude() < 1e-10f) continue;
            side = side.normalized() * (trail.width * 0.5f);
            // Older points fade: the ribbon is see-through at its tail.
            const float fa = static_cast<float>(i) / static_cast<float>(n - 1);
            // With five points the alpha factors are 0, 0.25, 0.5, 0.75 and 1, the newest point
            // keeping the trail's full alpha.
            const float fb = static_cast<float>(i + 1) / static_cast<float>(n - 1);
            vertex(a - side, trail.color, fa);
            vertex(a + side, trail.color, fa);
            vertex(b + side, trail.color, fb);
            vertex(a - side, trail.color, fa);
            vertex(b + side, trail.color, fb);
            vertex(b - side, trail.color, fb);
        }
    }
    // Trails may exist and still yield no vertices, when their segments were all skipped.
    if (scratch_.empty()) return;
    lines_.Use();
    glUniformMatrix4fv(lines_.Uniform("uViewProjection"), 1, GL_FALSE, view.m);
    glBindVertexArray(lineVao_);
    glBindBuffer(GL_ARRAY_BUFFER, lineBuffer_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(scratch_.size() * sizeof(float)), scratch_.data(),
                 GL_STREAM_DRAW);
    // Each segment adds six vertices of seven floats: two segments give 84 floats, or 12 vertices.
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(scratch_.size() / 7));
}

}  // namespace engine
