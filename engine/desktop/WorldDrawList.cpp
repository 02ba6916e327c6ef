#include "engine/desktop/WorldDrawList.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "engine/Camera.h"
#include "engine/Collider.h"
#include "engine/GameObject.h"
#include "engine/Material.h"
#include "engine/ParticleSystem.h"
#include "engine/Renderer.h"
#include "engine/TextMesh.h"
#include "engine/TrailRenderer.h"
#include "engine/World.h"

namespace engine {

namespace {

// How far up the parents a renderer looks for the colliders it borrows.
constexpr int kBorrowDepth = 4;
// A fighter's nose: where on its body it sits and how big it is, in body radii.
constexpr float kNoseReach = 0.95f;
constexpr float kNoseHeight = 0.45f;  // of the half-height above the centre
constexpr Vector3 kNoseSize{0.55f, 0.35f, 0.6f};
constexpr float kNoseShade = 0.55f;
constexpr float kShadowRadius = 1.3f;  // body radii
constexpr Color kShadowColor{0.0f, 0.0f, 0.0f, 0.3f};
// Particle bursts.
constexpr int kBurstSprites = 8;
constexpr float kBurstSpread = 0.9f;  // world units the sprites travel over a particle's life
constexpr float kBurstSize = 0.28f;
constexpr Color kBurstColor{1.0f, 0.78f, 0.32f, 0.85f};
constexpr float kTrailWidth = 0.18f;
constexpr int kDefaultFontSize = 14;
constexpr Vector3 kMound{0.5f, 0.3f, 0.5f};

Vector3 Abs(Vector3 v) {
    return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)};
}

// A material's colour in content stands for its picture; game code tints a renderer's own copy of
// it as it would tint a texture (a fade sets white at some brightness and alpha). So a copy whose
// colour was changed away from its asset's shows the asset's colour times the tint; a copy with the
// asset's colour (perhaps another alpha) shows as it is.
Color Shown(const Material& material) {
    constexpr std::string_view kCopy = " (Instance)";
    const std::string_view name = material.name;
    if (!name.ends_with(kCopy)) return material.color;
    const std::string_view asset = name.substr(0, name.size() - kCopy.size());
    if (!Materials::Has(asset)) return material.color;
    const Color base = Materials::Get(asset)->color;
    const Color tint = material.color;
    if (base.r == tint.r && base.g == tint.g && base.b == tint.b) return tint;
    return {base.r * tint.r, base.g * tint.g, base.b * tint.b, tint.a};
}

Color RendererColor(const Renderer& renderer) {
    const auto& materials = renderer.sharedMaterials();
    Color color = !materials.empty() && materials[0] ? Shown(*materials[0]) : Color(0.8f, 0.8f, 0.8f, 1.0f);
    // Later slots are overlays (a hit flash): their alpha says how much of them shows.
    for (std::size_t i = 1; i < materials.size(); ++i)
        if (materials[i] && materials[i]->color.a > 0.0f) {
            const Color over = Shown(*materials[i]);
            color = Color::Lerp(color, over.WithAlpha(color.a), over.a);
        }
    return color;
}

void Add(WorldDrawList& out, const ShapeDraw& shape) {
    (shape.color.a < 0.999f ? out.transparent : out.opaque).push_back(shape);
}

// The collider's shapes in world space; returns the body's radius and half-height (0 for boxes).
struct Body {
    Vector3 center;
    float radius = 0;
    float halfHeight = 0;
    float footY = 0;
};

Body AddCollider(WorldDrawList& out, const Collider& collider, Color color) {
    const Transform& t = collider.transform();
    const Vector3 scale = Abs(t.lossyScale());
    const Quaternion rotation = t.rotation();
    Body body;
    body.center = t.TransformPoint(collider.center());
    if (const auto* box = dynamic_cast<const BoxCollider*>(&collider)) {
        const Vector3 size = Vector3::Scale(Abs(box->size()), scale);
        Add(out, {ShapeKind::Box, body.center, rotation, size, color});
        body.radius = 0.5f * std::max(size.x, size.z);
        body.halfHeight = 0.5f * size.y;
    } else if (const auto* sphere = dynamic_cast<const SphereCollider*>(&collider)) {
        const float r = std::fabs(sphere->radius()) * std::max({scale.x, scale.y, scale.z});
        Add(out, {ShapeKind::Sphere, body.center, rotation, {r, r, r}, color});
        body.radius = body.halfHeight = r;
    } else if (const auto* capsule = dynamic_cast<const CapsuleCollider*>(&collider)) {
        const int axis = std::clamp(capsule->direction(), 0, 2);
        const float along = axis == 0 ? scale.x : axis == 1 ? scale.y : scale.z;
        const float across = axis == 0   ? std::max(scale.y, scale.z)
                             : axis == 1 ? std::max(scale.x, scale.z)
                                         : std::max(scale.x, scale.y);
        const float r = std::fabs(capsule->radius()) * across;
        const float half = std::max(0.5f * std::fabs(capsule->height()) * along, r);
        // The unit cylinder stands along y; turn it onto the capsule's axis.
        const Quaternion onAxis = axis == 0   ? Quaternion::Euler(0, 0, -90)
                                  : axis == 2 ? Quaternion::Euler(90, 0, 0)
                                              : Quaternion();
        const Quaternion r3 = rotation * onAxis;
        const Vector3 up = r3 * Vector3::up();
        const float straight = half - r;
        if (straight > 1e-4f) Add(out, {ShapeKind::Cylinder, body.center, r3, {r, straight, r}, color});
        Add(out, {ShapeKind::Sphere, body.center + up * straight, r3, {r, r, r}, color});
        Add(out, {ShapeKind::Sphere, body.center - up * straight, r3, {r, r, r}, color});
        body.radius = r;
        body.halfHeight = half;
    } else {
        return body;  // wheels have no body of their own
    }
    body.footY = body.center.y - body.halfHeight;
    return body;
}

bool Drawable(const Component& c) {
    return c.isActiveAndEnabled() && !c.gameObject().isTemplate();
}

// A renderer's own colliders, enabled ones; or, borrowed, the solid ones whether enabled or not (a
// fallen fighter's capsule is switched off, and the body still lies there).
std::vector<const Collider*> CollidersOf(const GameObject& object, bool borrowed) {
    std::vector<const Collider*> found;
    for (const auto& c : object.components())
        if (const auto* collider = dynamic_cast<const Collider*>(c.get()))
            if (borrowed ? !collider->isTrigger() : collider->enabled()) found.push_back(collider);
    return found;
}

void AddRenderer(WorldDrawList& out, const Renderer& renderer) {
    const Color color = RendererColor(renderer);
    if (color.a <= 0.001f) return;
    const GameObject& object = renderer.gameObject();
    if (std::vector<const Collider*> own = CollidersOf(object, false); !own.empty()) {
        for (const Collider* c : own) AddCollider(out, *c, color);
        return;
    }
    // An object scaled on its own (a health bar's fill) is its own shape; a mesh at scale one stands
    // for the body of the parents that carry its colliders.
    const Vector3 own = object.transform().localScale();
    const bool scaled = own.x != 1.0f || own.y != 1.0f || own.z != 1.0f;
    const Transform* parent = scaled ? nullptr : object.transform().parent();
    for (int depth = 0; parent && depth < kBorrowDepth; ++depth, parent = parent->parent()) {
        std::vector<const Collider*> borrowed = CollidersOf(parent->gameObject(), true);
        if (borrowed.empty()) continue;
        Body body;
        for (const Collider* c : borrowed) body = AddCollider(out, *c, color);
        // Fighters stand in capsules: they get a nose and a shadow; a bullet is just its ball.
        const bool fighter = std::any_of(borrowed.begin(), borrowed.end(), [](const Collider* c) {
            return dynamic_cast<const CapsuleCollider*>(c) != nullptr;
        });
        if (!fighter || body.radius <= 0) return;
        // The nose follows the rendered object, which is what turns to face the walk.
        Vector3 facing = object.transform().forward();
        facing.y = 0;
        if (facing.sqrMagnitude() > 1e-6f) {
            facing = facing.normalized();
            const Vector3 nose = body.center + facing * (body.radius * kNoseReach) +
                                 Vector3::up() * (body.halfHeight * kNoseHeight);
            Add(out, {ShapeKind::Box, nose, Quaternion::LookRotation(facing), kNoseSize * body.radius,
                      (color * kNoseShade).WithAlpha(color.a)});
        }
        const float shadow = body.radius * kShadowRadius;
        out.transparent.push_back({ShapeKind::Disc,
                                   {body.center.x, body.footY + 0.03f, body.center.z},
                                   Quaternion(),
                                   {shadow, 1, shadow},
                                   kShadowColor});
        return;
    }
    const Transform& t = object.transform();
    if (scaled) {
        Add(out, {ShapeKind::Box, t.position(), t.rotation(), Abs(t.lossyScale()), color});
        return;
    }
    // A mesh with no shape of its own and no body around it (a fallen fighter, let go by its body
    // for its last seconds): a low mound where it lies.
    Add(out, {ShapeKind::Sphere, t.position(), t.rotation(), kMound, color});
}

void AddTrail(WorldDrawList& out, const TrailRenderer& trail) {
    if (trail.positionCount() < 2) return;
    TrailDraw draw;
    draw.color = RendererColor(trail);
    draw.width = kTrailWidth;
    draw.points.reserve(static_cast<std::size_t>(trail.positionCount()));
    for (int i = 0; i < trail.positionCount(); ++i) draw.points.push_back(trail.GetPosition(i));
    out.trails.push_back(std::move(draw));
}

void AddBurst(WorldDrawList& out, const ParticleSystem& effect) {
    if (!effect.IsAlive()) return;
    const float life = std::max(effect.startLifetime, 0.1f);
    const float age = std::fmod(std::max(effect.time(), 0.0f), life) / life;  // 0..1 through a life
    Color color = kBurstColor;
    if (const auto* renderer = effect.gameObject().GetComponent<Renderer>()) color = RendererColor(*renderer);
    color.a *= 1.0f - 0.8f * age;
    const Vector3 origin = effect.transform().position();
    // Golden-angle directions, turned per effect so neighbours do not look alike.
    const float turn = static_cast<float>(effect.id() % 97) * 0.37f;
    for (int i = 0; i < kBurstSprites; ++i) {
        const float a = turn + static_cast<float>(i) * 2.39996f;
        const float up = 0.3f + 0.6f * static_cast<float>(i % 3) / 2.0f;
        const Vector3 dir = Vector3(std::cos(a), up, std::sin(a)).normalized();
        out.sprites.push_back(
            {origin + dir * (0.1f + kBurstSpread * age), kBurstSize * (1.0f - 0.5f * age), color});
    }
}

void AddLabel(WorldDrawList& out, const TextMesh& text) {
    if (text.text.empty() || text.color.a <= 0.001f) return;
    const float fontSize = static_cast<float>(text.fontSize > 0 ? text.fontSize : kDefaultFontSize);
    out.labels.push_back({text.transform().position(), text.text, text.color,
                          text.characterSize * fontSize * 0.1f * std::fabs(text.transform().lossyScale().y)});
}

void GatherCamera(CameraView& view) {
    const Camera* camera = Camera::main();
    if (!camera) {
        std::vector<Camera*> all = Camera::allCameras();
        if (all.empty()) return;
        camera = all.front();
    }
    view.valid = true;
    view.position = camera->transform().position();
    view.rotation = camera->transform().rotation();
    view.fieldOfView = camera->fieldOfView;
    view.nearClip = camera->nearClipPlane;
    view.farClip = camera->farClipPlane;
    view.orthographic = camera->orthographic;
    view.orthographicSize = camera->orthographicSize;
}

}  // namespace

void WorldDrawList::Clear() {
    camera = {};
    opaque.clear();
    transparent.clear();
    sprites.clear();
    trails.clear();
    labels.clear();
}

void GatherWorld(const World& world, WorldDrawList& out) {
    out.Clear();
    GatherCamera(out.camera);
    for (const Component* c : world.components()) {
        if (!c || !Drawable(*c)) continue;
        if (const auto* renderer = dynamic_cast<const Renderer*>(c)) {
            if (const auto* trail = dynamic_cast<const TrailRenderer*>(renderer))
                AddTrail(out, *trail);
            else
                AddRenderer(out, *renderer);
        } else if (const auto* effect = dynamic_cast<const ParticleSystem*>(c)) {
            AddBurst(out, *effect);
        } else if (const auto* text = dynamic_cast<const TextMesh*>(c)) {
            AddLabel(out, *text);
        }
    }
    // Farthest first, so nearer see-through shapes blend over farther ones.
    const Vector3 eye = out.camera.position;
    std::sort(out.transparent.begin(), out.transparent.end(), [eye](const ShapeDraw& a, const ShapeDraw& b) {
        return (a.position - eye).sqrMagnitude() > (b.position - eye).sqrMagnitude();
    });
}

}  // namespace engine
