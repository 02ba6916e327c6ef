#include "menu/GUI.h"

#include "data/DataLoader.h"

VEXLINGS_COMPONENT(GUI);

void GUI::Awake() {
    ClaimInstance(instance);
}

void GUI::Start() {
    if (DataLoader* data = DataLoader::Instance()) data->SetGui(*this);
}

void GUI::Fields(engine::FieldVisitor& v) {
    v.Field("PlayUI", PlayUI);
    v.Field("JoystickUI", JoystickUI);
    v.Field("TutorialUI", TutorialUI);
    v.Field("newSecret", newSecret);
}

void GUI::StartTutorialAfterReset() {
    for (const auto& panel : {PlayUI, JoystickUI, TutorialUI})
        if (engine::GameObject* object = panel.get()) object->SetActive(true);
}

void GUI::UpdateMoney() {}

void GUI::UpdateMoney(double /*money*/) {}

void GUI::CheckOpenedHeroes() {}

void GUI::UpdateMenuContent() {}

void GUI::Loading(bool /*state*/) {}

void GUI::GameOver(bool /*isPause*/) {}

void GUI::WinArena() {}

void GUI::DailyBossComplete() {}

void GUI::StartArena() {}

void GUI::RefreshProgressToBoss() {}

void GUI::RefreshBossHealth(float /*maxCountHealth*/, float /*countHealth*/, const std::string& /*name*/) {}

void GUI::SetTopPanelAnimationState(bool /*bossInDaHause*/) {}
