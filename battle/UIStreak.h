// UIStreak: the kill streak. Every counted zombie kill of a match adds to the streak; a kill that
// does not follow the last one within streakDelay seconds starts it again. Once the streak reaches
// streakCount[0] kills, one of the streak names (streakKeys, chosen at random) is announced with an
// animation and a burst, the count starts again, and no announcement follows for delayBetweenShow
// seconds. Kills during that silence still count: the first kill after it announces at once when
// the streak has reached the threshold by then.
//
// Who calls it: the game mode controller (IncreaseStreak on every counted kill, ResetStreak at play
// start and reset). One instance, reached through `instance` (set in Awake). It sits in the battle
// HUD with its three text layers, so it wakes when the HUD first opens. Every announcement is told on
// `announced`, for whoever keeps score.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/Signal.h"
#include "services/LanguageKeysEnum.h"

namespace engine {
class Animator;
class ParticleSystem;
class Text;
}  // namespace engine

class UIStreak : public engine::Component {
public:
    static inline UIStreak* instance = nullptr;

    // An announcement was shown, with its text.
    static inline engine::Signal<const std::string&> announced;

    // Names of the calls and routines scheduled by name, and the announcement's animation state.
    static constexpr std::string_view kResetStreak = "ResetStreak";
    static constexpr std::string_view kResetDelay = "ResetDelay";
    static constexpr std::string_view kTextRoutine = "TextRoutine";
    static constexpr std::string_view kFxPlay = "OnEnablePlay";
    static constexpr std::string_view kAnnounceState = "Two";
    static constexpr float kTextHold = 1.0f;  // seconds the announcement stays at full size

    engine::Ref<engine::Text> text, textFront, textBack;  // the announcement in three layers
    std::vector<int> streakCount;                         // thresholds; the first one announces
    float streakDelay = 2;                                // longest gap between two kills of a streak
    engine::Ref<engine::Animator> anim;
    engine::Ref<engine::ParticleSystem> fx;
    std::vector<LanguageKeysEnum> streakKeys;  // the names to choose from
    float delayBetweenShow = 20;               // silence after an announcement
    bool isAllowToShow = true;
    int currentStreak = 0;
    int lastStreakIndex = 0;
    float speed = 5;  // growth of the announcement, in its size per second

    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;      // becomes `instance`; the announcement starts hidden
    void OnDisable() override;  // the HUD closed: the announcement goes with it

    void IncreaseStreak();  // every counted zombie kill
    void ResetStreak();     // the streak is broken; also play start and reset
    void SetStreak();       // announces when the threshold is reached and announcements are allowed
    void ResetDelay();      // the silence is over
    void StartTextRoutine(const std::string& announcement);

private:
    engine::Routine ShowText();
    engine::Routine OnEnablePlay();
    std::vector<engine::Text*> Layers() const;  // the announcement's layers present, back to front
    void SetTextShown(bool shown, float scale);
};
