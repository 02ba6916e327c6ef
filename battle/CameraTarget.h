// CameraTarget: the squad-centre marker. Every frame it sits at the average position of the live
// survivors; the camera follows it, and pointers, spawners and the air strike measure from it.
// Without survivors it stays where it is. The car's final leg disables it and carries the marker.
#pragma once

#include "engine/Component.h"

class CameraTarget : public engine::Component {
public:
    void Update() override;
};
