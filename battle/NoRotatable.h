// NoRotatable: keeps a child upright against its parent's rotation. Every frame, for each flagged axis
// the local angle is set to minus the parent's world angle about that axis; unflagged axes keep their
// local angle. The default flags cancel only the yaw (health bars and labels over turning fighters).
#pragma once

#include "engine/Component.h"

class NoRotatable : public engine::Component {
public:
    bool x = false;
    bool y = true;
    bool z = false;

    void Update() override;
    void Fields(engine::FieldVisitor& v) override;
};
