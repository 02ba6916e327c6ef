/*
 * Gates the launch on a one-time notice. Start wires the buttons, reads the stored flag and then
 * either shows the panel and stops there or loads the next scene. With the panel up, the accept
 * handler carries on: it stores 0 and makes the same jump.
 */
#include "flow/JudgeIsFirst.h"

#include "engine/Button.h"
#include "engine/Fields.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "engine/SceneManager.h"
#include "services/AdsManager.h"

VEXLINGS_COMPONENT(JudgeIsFirst);

void JudgeIsFirst::Fields(engine::FieldVisitor& v) {
    v.Field("Notice", Notice);
    v.Field("acceptButton", acceptButton);
    v.Field("quitButton", quitButton);
}

void JudgeIsFirst::InitAds() {
    // Awake and Start both come through here, so a manager that appears between the two still gets
    // its Init; with none present nothing happens.
    if (AdsManager* ads = AdsManager::instance) ads->Init();
}

void JudgeIsFirst::Awake() {
    InitAds();
}

void JudgeIsFirst::Start() {
    InitAds();
    if (engine::Button* accept = acceptButton.get())
        accept->onClick.AddListener([ref = engine::Ref<JudgeIsFirst>(this)] {
            // The listener holds a Ref, so a click after this component is gone finds null and
            // does nothing.
            if (JudgeIsFirst* self = ref.get()) {
                self->setIsFirst();
                self->JumpScene();
            }
        });
    if (engine::Button* quit = quitButton.get())
        quit->onClick.AddListener([ref = engine::Ref<JudgeIsFirst>(this)] {
            if (JudgeIsFirst* self = ref.get()) self->Quit();
        });
    // A missing key is written as 1 first, so the read below yields 1 on a first launch.
    if (!engine::PlayerPrefs::HasKey(kIsFirstKey)) engine::PlayerPrefs::SetInt(kIsFirstKey, 1);
    isFirst = engine::PlayerPrefs::GetInt(kIsFirstKey);
    if (isFirst == 1) {
        if (engine::GameObject* notice = Notice.get()) {
            notice->SetActive(true);
            return;
        }
        // A notice that cannot be shown cannot be accepted: the game goes on rather than hang.
        engine::Log::Error("JudgeIsFirst: no notice panel; moving on");
    }
    JumpScene();
}

void JudgeIsFirst::setIsFirst() {
    engine::PlayerPrefs::SetInt(kIsFirstKey, 0);
    engine::PlayerPrefs::Save();
}

void JudgeIsFirst::JumpScene() {
    engine::SceneManager::LoadSceneAsync(kNextScene, engine::LoadSceneMode::Single);
}
