// Bounds-safe reads of the balance arrays kept on the battle's managers. Arrays "by level" are
// indexed with the player's level (entry 0 unused), arrays "by world" with the world number minus 1;
// PlayerLevel and CurrentWorld give the two indices of the moment.
#pragma once

#include <algorithm>
#include <vector>

// The entry of a by-level array; a level past either end reads the nearest entry.
template <class T>
T AtLevel(const std::vector<T>& values, int level, T fallback) {
    if (values.empty()) return fallback;
    const int last = static_cast<int>(values.size()) - 1;
    return values[static_cast<std::size_t>(std::clamp(level, 0, last))];
}

// The entry of a by-world array (world n at n - 1), or nullptr for a world outside it.
template <class T>
const T* AtWorld(const std::vector<T>& values, int world) {
    if (world < 1 || world > static_cast<int>(values.size())) return nullptr;
    return &values[static_cast<std::size_t>(world - 1)];
}

// The player's level (1 before the data holder is up) and the game mode controller's world (1 without
// one; 0 during the daily boss).
int PlayerLevel();
int CurrentWorld();
