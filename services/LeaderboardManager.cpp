/*
 * Claims the shared instance on waking; posting a score writes one log line showing the automatic
 * sign-in switch.
 */
#include "services/LeaderboardManager.h"

#include <string>

#include "engine/Log.h"

VEXLINGS_COMPONENT(LeaderboardManager);

void LeaderboardManager::Awake() {
    ClaimInstance(instance);
}

void LeaderboardManager::PostScoreOnLeaderBoard(std::int64_t /*myScore*/) {
    engine::Log::Info(std::string("PostScoreOnLeaderBoard | autoSigIn - ") + (autoSignIn ? "True" : "False"));
}
