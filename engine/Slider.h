// Slider: a value between minValue and maxValue shown as a bar. Setting the
// value clamps it (and rounds it with wholeNumbers) and calls onValueChanged
// when it changed; SetValueWithoutNotify does not call it.
#pragma once

#include "engine/Selectable.h"
#include "engine/UIEvent.h"

namespace engine {

class Image;

class Slider : public Selectable {
public:
    float minValue = 0.0f;
    float maxValue = 1.0f;
    bool wholeNumbers = false;
    // Optional bar whose fill amount follows the normalised value.
    Ref<Image> fillImage;
    UIEvent<float> onValueChanged;

    float value() const { return value_; }
    void SetValue(float value);
    void SetValueWithoutNotify(float value);
    // The value mapped to [0, 1].
    float normalizedValue() const;
    void SetNormalizedValue(float normalized);

    void Fields(FieldVisitor& v) override;

private:
    float Clamp(float value) const;
    void ShowFill();

    float value_ = 0.0f;
};

}  // namespace engine
