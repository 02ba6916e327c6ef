// Small widget trees for the menu tests: a named object with a rectangle, under a parent if given.
#pragma once

#include "engine/GameObject.h"
#include "engine/RectTransform.h"
#include "engine/Transform.h"

namespace menu_tests {

inline engine::GameObject& Widget(const char* name, engine::GameObject* parent = nullptr) {
    engine::GameObject& object = engine::GameObject::Create(name);
    if (parent) object.transform().SetParent(&parent->transform(), false);
    engine::EnsureRectTransform(object);
    return object;
}

}  // namespace menu_tests
