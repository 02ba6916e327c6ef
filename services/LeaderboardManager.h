// Posts match scores to the games service's leaderboard. So far only the entry
// the match bookkeeping calls; signing in builds on this class.
#pragma once

#include <cstdint>

#include "engine/Component.h"

class LeaderboardManager : public engine::Component {
public:
    static inline LeaderboardManager* instance = nullptr;
    static inline bool loginSuccessful = false;  // a sign-in succeeded during this run
    static inline bool autoSignIn = false;       // signing in automatically is allowed

    void Awake() override;

    // Match bookkeeping, after every match outside the tutorial.
    void PostScoreOnLeaderBoard(std::int64_t myScore);
};
