// BombManager: the air strike. Target markers (DropPlace) are set down around the squad centre in
// volleys; each marker finds a spot clear of obstacles and calls down a capsule that blasts the
// zombies round it.
//
//   StartGame   a bombardment bombardmentDelay seconds later: a volley every dropDelay seconds for
//               bombardmentTime seconds, the warning banner up meanwhile; again after
//               bombardmentDelay unless oneTime
//   OneMoreBomb a single strike of minAbilityCountBombs..maxAbilityCountBombs markers
//   StopIt      every schedule and volley ends, the banner goes
//
// Nothing in the game starts a bombardment or a strike yet: a scene control or a future mode will.
// One instance, reached through `instance` (set in Awake).
#pragma once

#include <string_view>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/Routine.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

class BombManager : public engine::Component {
public:
    static inline BombManager* instance = nullptr;

    // Names of the calls and routines scheduled by name.
    static constexpr std::string_view kDropBomb = "DropBomb";
    static constexpr std::string_view kHideWarning = "HideWarning";
    static constexpr std::string_view kVolley = "CreateBombs";
    static constexpr float kWarningAfterEnd = 2.0f;  // the banner stays this long after a bombardment

    engine::Ref<engine::GameObject> bombardmentWarningUI;
    engine::Ref<engine::GameObject> dropPlace;    // the target marker template
    engine::Ref<engine::Transform> cameraTarget;  // squad centre; found in Start when not set
    float dropDistance = 5;
    bool oneTime = true;
    float bombardmentDelay = 20;
    float bombardmentTime = 10;
    float dropDelay = 2;
    float delayInOneDrop = 0.5f;
    int minCountBombs = 1, maxCountBombs = 3;
    float dropAbilityDistance = 5;
    int minAbilityCountBombs = 1, maxAbilityCountBombs = 3;
    float startBombardmentTime = 0;  // game time the current bombardment starts

    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;
    void Start() override;

    void StartGame();
    void DropBomb();
    void HideWarning();
    void OneMoreBomb();
    void StopIt();

    engine::Routine CreateBombs(engine::Vector3 position);
    engine::Routine CreateAbilityBombs(engine::Vector3 position);

private:
    engine::Routine Volley(engine::Vector3 position, int minCount, int maxCount, float distance);
    engine::Vector3 Centre() const;
    void SetWarningShown(bool shown);
};
