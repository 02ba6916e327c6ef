#include "battle/WeightedDraw.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "engine/Random.h"

int WeightedDraw(std::span<const int> weights) {
    std::int64_t sum = 0;
    for (int w : weights) sum += std::max(w, 0);
    // Range takes an int; weights that large are content nonsense, the draw just saturates.
    const auto top = static_cast<int>(std::min<std::int64_t>(sum, std::numeric_limits<int>::max()));
    const int r = engine::Random::Range(0, top);
    std::int64_t total = 0;
    for (std::size_t i = 0; i < weights.size(); ++i) {
        total += std::max(weights[i], 0);
        if (total > r) return static_cast<int>(i);
    }
    return 0;
}
