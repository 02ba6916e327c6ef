// Development aid: a scene carrying this component starts from a blank
// preference store every time it is loaded (save record, tutorial marks and
// settings included).
#pragma once

#include "engine/Component.h"

class DataClear : public engine::Component {
public:
    // Deletes every key of the preference store (in memory; the next save writes it).
    void Start() override;
};
