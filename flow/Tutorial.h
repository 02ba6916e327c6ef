// Tutorial: the guided first match of a new player, on the tutorial interface of the main menu
// (shown only while the controller's isTutorialNow holds). It watches the squad frame by frame:
//
//   -1 waiting for the squad      the start squad stands (its centre left the origin, or it is in)
//    0 walk                       kFirstCageDistance walked drops the tutorial cage (once); after
//                                 kWalkDistance the wave comes and the fight hint freezes the game
//    1 fight                      the wave is all in and no zombie is left: the find hint
//    2 find the survivors         the pointer shows at any distance until no cage holds a survivor
//                                 and no zombie lives
//    3 finish                     level 2, the reward's coins, the match ends (GameOver(false))
//    4 done                       the tutorial's object is destroyed
//
// Between stages a pause routine waits kHintDelay, shows the hint and stops the game (time scale
// 0); its countdown runs in real time and turns the OK button into "Ok", which calls Continue. Only
// one pause routine runs at a time, and a stage never moves on while a hint is up.
#pragma once

#include <optional>

#include <string_view>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/Routine.h"

namespace engine {
class Animator;
class Button;
class GameObject;
class Text;
class Transform;
}  // namespace engine
class NewSurvivorPointer;

class Tutorial : public engine::Component {
public:
    static inline Tutorial* instance = nullptr;

    static constexpr std::string_view kPrepare = "PrepareTutorial";
    static constexpr std::string_view kPause = "TutorialPause";
    static constexpr std::string_view kHandTrigger = "Joystick";
    static constexpr const char* kCameraWarning =
        "DON'T CHANGE DEFAULT POSITION OF CameraTarget ON MAIN SCENE";

    static constexpr float kFirstCageDistance = 0.35f;  // walked before the tutorial cage drops
    static constexpr float kWalkDistance = 7.0f;        // walked before the wave comes
    static constexpr float kOriginTolerance = 0.01f;    // the squad centre has left the origin
    // The centre glides onto a squad just placed (the survivors settle, the centre follows); the walk
    // counts once it has been at rest (moving less than kRestStep a frame) for kRestTime game
    // seconds, or kSettleLimit seconds after the squad was placed, whatever it does.
    static constexpr float kRestStep = 0.002f;
    static constexpr double kRestTime = 0.5;
    static constexpr double kSettleLimit = 3.0;
    static constexpr float kPointerEverywhere = 10000.0f;
    static constexpr int kRewardLevel = 2;
    static constexpr double kRewardCoins = 200;
    // The pause routine, in real seconds.
    static constexpr double kHintDelay = 1.5;
    static constexpr double kCountStep = 0.2;
    static constexpr double kShrinkStep = 0.02;
    static constexpr float kShrinkCounterStep = 0.08f;
    static constexpr float kShrinkRate = 0.05f;      // of the way to zero per shrink step
    static constexpr float kCountingOpacity = 0.5f;  // taken off the button text while it counts

    // --- settings ---
    engine::Ref<engine::GameObject> firstMoveUI;    // move the joystick
    engine::Ref<engine::GameObject> KillZombiesUI;  // the fight
    engine::Ref<engine::GameObject> FindSurvUI;     // find the survivors
    engine::Ref<NewSurvivorPointer> survivorPointer;
    float tutorialWavePower = 0.4f;
    int pauseTime = 3;  // seconds of the countdown
    engine::Ref<engine::Button> buttonOK;
    engine::Ref<engine::Animator> handAnim;

    // --- state ---
    int tutorialStage = -1;
    float movedDistance = 0;
    engine::Vector3 prevSurvPos;
    bool vexlingSpawned = false;
    float defaultPointerDistance = 0;
    engine::Ref<engine::Transform> cameraTarget;
    engine::Ref<engine::Text> buttonOkText;
    bool tutorPrepared = false;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void Fields(engine::FieldVisitor& v) override;

    // The OK button: closes the hint and lets the game run again.
    void Continue();

    // A hint is on its way or on screen (the pause routine runs, or its OK was not pressed yet).
    bool hintUp() const { return pausing_ || waitingForOk_; }
    // The hint's OK can be pressed.
    bool okReady() const;

private:
    engine::Routine Prepare();
    engine::Routine PauseRoutine();
    void StartPause();
    void WaitForSquad();
    void Walk();
    void Fight();
    void FindSurvivors();
    void Finish();
    static bool WaveSpawning();
    static bool CageHoldsSurvivor();
    void SetPointerDistance(float distance);
    void ShowHint(int stage, bool shown);

    bool pausing_ = false;
    bool waitingForOk_ = false;
    std::optional<double> squadPlacedAt_;  // game time the squad was first seen placed
    double restSince_ = 0;                 // game time the centre last moved
    int okListener_ = 0;
};
