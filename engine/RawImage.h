// RawImage: a texture drawn in its rectangle (a hero portrait a camera renders
// into a RenderTexture), tinted by its colour. The texture is set by code.
#pragma once

#include <memory>

#include "engine/Graphic.h"
#include "engine/Rect.h"
#include "engine/Texture.h"

namespace engine {

class RawImage : public Graphic {
public:
    std::shared_ptr<Texture> texture;
    // The part of the texture shown, in 0..1 texture coordinates.
    Rect uvRect{0, 0, 1, 1};

    // Sizes the rectangle to the texture's pixel size (nothing without a texture).
    void SetNativeSize();

    void Fields(FieldVisitor& v) override;
};

}  // namespace engine
