// UIRatingIcon: one league badge of the ranked-modes panel: "Bonus" and the arena number, the coin
// bonus of that arena, and a rating: the player's own on the badge of the player's arena, the
// threshold of the arena on the others. Badges for arenas that do not exist are hidden.
#pragma once

#include "engine/Component.h"
#include "engine/Ref.h"

namespace engine {
class Text;
}

class UIRatingIcon : public engine::Component {
public:
    engine::Ref<engine::Text> bonusText, percentageText, ratingText;

    void Fields(engine::FieldVisitor& v) override;
    // Shows the badge of arena number `arenaNumber` (from 1), or hides it outside 1 .. max + 1.
    void SetContent(int arenaNumber);
};
