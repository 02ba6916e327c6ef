// The weighted draw every spawner uses: sum the weights, draw a whole number r uniformly in [0, sum)
// and take the first index whose running total exceeds r; 0 when none does (all weights 0, or none).
// Negative weights count as 0.
#pragma once

#include <span>

int WeightedDraw(std::span<const int> weights);
