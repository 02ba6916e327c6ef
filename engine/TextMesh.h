// TextMesh: a text placed in the 3D world (floating amounts, signs on walls).
// The object's MeshRenderer draws it with the font's material; switching the
// font does not switch the renderer's material by itself.
#pragma once

#include <string>

#include "engine/Color.h"
#include "engine/Component.h"
#include "engine/Font.h"
#include "engine/Text.h"

namespace engine {

class TextMesh : public Component {
public:
    enum class Alignment { Left, Center, Right };

    std::string text;
    Color color = Color::white();
    Font font;
    int fontSize = 0;  // 0: the font's own size
    float characterSize = 1.0f;
    TextAnchor anchor = TextAnchor::UpperLeft;
    Alignment alignment = Alignment::Left;
    bool richText = true;

    void Fields(FieldVisitor& v) override;
};

}  // namespace engine
