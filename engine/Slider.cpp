/*
 * Keeps a number within a range and mirrors it as the fill of an optional image. Both setters and
 * loading pass through the same clamp, but only SetValue compares with the old value and notifies.
 */
#include "engine/Slider.h"

#include <cmath>

#include "engine/Image.h"

namespace engine {

VEXLINGS_COMPONENT(Slider);

// The limits are put in order first, so a range written as 10 to 0 clamps like 0 to 10.
float Slider::Clamp(float value) const {
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    float v = Mathf::Clamp(value, lo, hi);
    return wholeNumbers ? std::round(v) : v;
}

void Slider::ShowFill() {
    if (Image* image = fillImage.get()) image->SetFillAmount(normalizedValue());
}

void Slider::SetValue(float value) {
    float clamped = Clamp(value);
    if (clamped == value_) return;
    value_ = clamped;
    ShowFill();
    onValueChanged.Invoke(value_);
}

void Slider::SetValueWithoutNotify(float value) {
    value_ = Clamp(value);
    ShowFill();
}

float Slider::normalizedValue() const {
    // An empty range has no proportion to compute, so it counts as 0.
    if (maxValue == minValue) return 0.0f;
    return Mathf::InverseLerp(minValue, maxValue, value_);
}

void Slider::SetNormalizedValue(float normalized) {
    SetValue(Mathf::LerpUnclamped(minValue, maxValue, Mathf::Clamp01(normalized)));
}

void Slider::Fields(FieldVisitor& v) {
    Selectable::Fields(v);
    v.Field("minValue", minValue);
    v.Field("maxValue", maxValue);
    v.Field("wholeNumbers", wholeNumbers);
    v.Field("fillImage", fillImage);
    v.Field("value", value_);
    // Must follow the fields above: the clamp uses the limits and rounding just loaded.
    if (v.loading()) value_ = Clamp(value_);
}

}  // namespace engine
