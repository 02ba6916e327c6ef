// Text: a screen text in a font, size and colour. Rich-text colour tags
// ("<color=#fff000>12</color>") are kept in `text` as written; visibleText()
// strips them, which is what a player would read.
#pragma once

#include <string>

#include "engine/Font.h"
#include "engine/Graphic.h"

namespace engine {

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

class Text : public Graphic {
public:
    std::string text;
    Font font;
    int fontSize = 14;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool supportRichText = true;
    // Shrink or grow the font between the two sizes so the text fits its rectangle.
    bool resizeTextForBestFit = false;
    int resizeTextMinSize = 10;
    int resizeTextMaxSize = 40;

    // The text without rich-text tags (when supportRichText).
    std::string visibleText() const;

    void Fields(FieldVisitor& v) override;
};

}  // namespace engine
