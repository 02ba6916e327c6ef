/*
 * Keeps a queue of timed points, added at the back and expired from the front, so the oldest is
 * always first. Ages follow scaled game time, so the trail stops fading at time scale 0.
 */
#include "engine/TrailRenderer.h"

#include "engine/Time.h"

namespace engine {

VEXLINGS_COMPONENT(TrailRenderer);

Vector3 TrailRenderer::GetPosition(int index) const {
    if (index < 0 || index >= positionCount()) return {};
    return points_[static_cast<std::size_t>(index)].position;
}

void TrailRenderer::LateUpdate() {
    double now = Time::timeAsDouble();
    while (!points_.empty() && now - points_.front().born > time) points_.pop_front();
    // Expiry has already run, so a trail that stopped emitting still fades out.
    if (!emitting) return;
    Vector3 here = transform().position();
    if (points_.empty() || Vector3::Distance(points_.back().position, here) >= minVertexDistance)
        points_.push_back({here, now});
}

void TrailRenderer::Fields(FieldVisitor& v) {
    Renderer::Fields(v);
    v.Field("time", time);
    v.Field("emitting", emitting);
    v.Field("minVertexDistance", minVertexDistance);
}

}  // namespace engine
