// TrailRenderer: a trail behind a moving object. While emitting it drops a
// point every minVertexDistance of movement (checked after every frame's
// movement, in LateUpdate); points older than `time` seconds fade away.
// Disabling the component hides the trail but keeps its points; Clear()
// removes them.
#pragma once

#include <deque>

#include "engine/Renderer.h"

namespace engine {

class TrailRenderer : public Renderer {
public:
    TrailRenderer() = default;
    // A copy starts without points: it has not moved yet.
    TrailRenderer(const TrailRenderer& other)
        : Renderer(other),
          time(other.time),
          emitting(other.emitting),
          minVertexDistance(other.minVertexDistance) {}

    float time = 5.0f;
    bool emitting = true;
    float minVertexDistance = 0.1f;

    void Clear() { points_.clear(); }
    int positionCount() const { return static_cast<int>(points_.size()); }
    // Oldest first; out of range gives zero.
    Vector3 GetPosition(int index) const;

    void LateUpdate() override;
    void Fields(FieldVisitor& v) override;

private:
    struct Point {
        Vector3 position;
        double born;
    };
    std::deque<Point> points_;
};

}  // namespace engine
