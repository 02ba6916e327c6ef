// UIArenaGO: the results screen after a ranked car match, shown once the rating has been booked.
// It counts up the coins, shows the cup (lit for a win), the rating before the match with the
// change the match made, and the league bonus of the arena the player is now in. The coins can be
// doubled by a video as on the play-mode screen.
//
// The change shown is what the rating really moved: a win capped at the top of the table shows
// the smaller gain, a loss at a rating below the loss shows the rating that was left.
#pragma once

#include <string>

#include "screens/UIBaseGO.h"

namespace engine {
class Image;
}

class UIArenaGO : public UIBaseGO {
public:
    static constexpr float kPopupHeight = 1350;

    // --- widgets (layout) ---
    engine::Ref<engine::Image> cup;
    engine::Ref<engine::Text> ratingText, bonusText, percentageText;
    // The cup's two pictures, by sprite name: a gold cup for a win, a grey one for a loss.
    std::string cupActive = "cup_active";
    std::string cupInactive = "cup_inactive";

    void Fields(engine::FieldVisitor& v) override;
    std::string GetX2EventName() const override { return "X2LeagueReward"; }
    void SetContent(double newcoins, int newVexlings, int exp, std::int64_t score, int time) override;
    void SetPopupDifferentData() override;

    // "<rating before>" in yellow, then the change: green " + n" or red " - n".
    static std::string RatingLine(int before, int change);
    // "+" and the bonus of arena number `arena` in percent.
    static std::string PercentageLine(int arena, int bonusPercentage);
};
