// A component with one field of every kind content can set; registered by TemplateTest.cpp and used
// by the content files under tests/testdata/engine/content.
#pragma once

#include <string>
#include <vector>

#include "engine/Component.h"

enum class WalkerKind { Slow, Fast, Jumping };

struct Leg {
    std::string name;
    engine::Ref<engine::Transform> foot;
    void Fields(engine::FieldVisitor& v) {
        v.Field("name", name);
        v.Field("foot", foot);
    }
};

// Awake records what it saw, so tests can check copies are placed and wired up before waking.
class TestWalker : public engine::Component {
public:
    float speed = 1;
    std::vector<int> steps;
    engine::LayerMask mask;
    engine::Quaternion facing;
    WalkerKind kind = WalkerKind::Slow;
    std::string label = "default";
    engine::Ref<engine::Transform> model;
    engine::Ref<engine::GameObject> shot;
    engine::Ref<TestWalker> buddy;
    std::vector<Leg> legs;

    engine::Vector3 awakePosition;
    bool awakeModelInCopy = false;
    int awakes = 0;

    void Awake() override {
        ++awakes;
        awakePosition = transform().position();
        awakeModelInCopy = model && model->IsChildOf(transform());
    }
    void Fields(engine::FieldVisitor& v) override {
        v.Field("speed", speed);
        v.Field("steps", steps);
        v.Field("mask", mask);
        v.Field("facing", facing);
        v.Field("kind", kind);
        v.Field("label", label);
        v.Field("model", model);
        v.Field("shot", shot);
        v.Field("buddy", buddy);
        v.Field("legs", legs);
    }
};
