// A rising amount shown over the battlefield (coins picked up, money boxes).
// So far it only carries its text; the rise and fade build on this class.
#pragma once

#include <string>

#include "engine/Component.h"

class FloatingText : public engine::Component {
public:
    const std::string& text() const { return text_; }
    // The pickup that created it: the amount to show.
    void SetText(std::string text) { text_ = std::move(text); }

private:
    std::string text_;
};
