// Common base of every fighter. So far only the health the zombie table writes
// onto templates; damage intake and body turning build on this class.
#pragma once

#include "engine/Component.h"

class BaseHuman : public engine::Component {
public:
    float countHealth = 100;     // current health
    float maxCountHealth = 100;  // copied from countHealth when the object is created

    void Fields(engine::FieldVisitor& v) override;
};
