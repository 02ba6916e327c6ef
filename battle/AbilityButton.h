// AbilityButton: the logic of one booster button of the battle HUD. A press fires its booster:
//   IncSpeed     the squad walks speedMultiplier times faster for workTime seconds (no stock)
//   KillAll      every zombie but the bosses dies (the game mode controller's KillAll)
//   NewSurvivor  a survivor comes down by parachute (the reinforcement manager)
// KillAll and NewSurvivor take one booster from the player's stock and can never be fired without
// one: the stock never drops below zero and no booster is ever free. After a press the button is
// off for cooldownTime seconds while its bar fills, then on again while stock is left; the last
// booster of its kind leaves it off for good, without a bar.
//
// Presses count only while a match is running and the booster tutorial is done. The HUD decides
// which buttons are shown; the main menu resets each of them at match start. Every booster fired
// is announced on `fired`, for whoever keeps score.
#pragma once

#include <string_view>

#include "data/SaveData.h"
#include "engine/Audio.h"
#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/Signal.h"

namespace engine {
class Button;
class Image;
class Text;
}  // namespace engine

class AbilityButton : public engine::Component {
public:
    // Names of the call and routine scheduled by name.
    static constexpr std::string_view kStopIncSpeed = "StopIncSpeed";
    static constexpr std::string_view kFillBar = "FillBar";

    // A booster went off.
    static inline engine::Signal<BoosterType> fired;

    BoosterType abilityType = BoosterType::KillAll;
    int cooldownTime = 10;                   // seconds after a press; negative: no cooldown
    engine::Ref<engine::Image> filledImage;  // the cooldown bar; its parent is shown while it fills
    engine::Ref<engine::Text> countText;     // boosters left in stock
    engine::Ref<engine::Button> button;      // taken from the same object when not set
    engine::AudioClip sound;
    float speedMultiplier = 1.5f;
    float workTime = 5;

    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;  // finds the button and listens to its clicks

    void DoIt();     // the press
    void Reset();    // match start: no cooldown, the button as the stock allows
    void Refresh();  // interactive unless the stock is spent; the stock count shown
    void StopIncSpeed();

    // The button can be pressed now.
    bool IsReady() const;
    // Boosters of this kind the player holds (IncSpeed: none needed).
    int Stock() const;
    bool HasStock() const { return abilityType == BoosterType::IncSpeed || Stock() > 0; }

private:
    engine::Routine FillBar();
    void SetBarShown(bool shown);
    void StopCooldown();
    static bool PlayRunning();
};
