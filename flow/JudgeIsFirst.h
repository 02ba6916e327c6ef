// JudgeIsFirst: the first scene of a launch. On the very first launch it shows the notice and waits
// for the player to accept it; afterwards it moves on to the pre-loader at once. The preference
// "isFirst" holds 1 until the notice is accepted, 0 afterwards.
#pragma once

#include "data/StaticConstants.h"
#include "engine/Component.h"
#include "engine/Ref.h"

namespace engine {
class Button;
class GameObject;
}  // namespace engine

class JudgeIsFirst : public engine::Component {
public:
    static constexpr const char* kIsFirstKey = StaticConstants::IsFirst;
    static constexpr int kNextScene = 1;  // build index of the pre-loader

    int isFirst = 1;
    engine::Ref<engine::GameObject> Notice;  // the notice panel
    engine::Ref<engine::Button> acceptButton;
    engine::Ref<engine::Button> quitButton;

    void Awake() override;
    void Start() override;
    void Fields(engine::FieldVisitor& v) override;

    // The notice's buttons.
    void setIsFirst();
    void JumpScene();
    void Quit() {}  // the notice has no way out of the game

private:
    static void InitAds();
};
