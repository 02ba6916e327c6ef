// Every preference key the game keeps between runs, and its economy constants.
// Timestamps are stored as the decimal text of their ticks (DateTime::TicksText)
// and read back with a 64-bit integer parse.
#pragma once

#include <array>
#include <string>

#include "services/ServiceKeys.h"

class StaticConstants {
public:
    // ---- preference keys ----
    // The save record's key: the data directory followed by "/PlayerData.dat".
    // A key, not a file: the record (Base64 of its MS-NRBF form) is the value.
    static std::string PlayerSaveDataPath();
    static constexpr const char* DailyRewardKey = "Daily";  // ticks: midnight the streak began
    static constexpr const char* DailyMultiplierTime = "DailyMultiplierTime";  // ticks (UTC): multiplier ends
    static constexpr const char* MoneyBoxKey = "MoneyBox";  // ticks: midnight of the last box
    static constexpr const char* MusicMuted = ServiceKeys::MusicMuted;
    static constexpr const char* MusicVolume = ServiceKeys::MusicVolume;
    static constexpr const char* SoundMuted = ServiceKeys::SoundMuted;
    static constexpr const char* SoundVolume = ServiceKeys::SoundVolume;
    static constexpr const char* LastOnlineTime = "LastOnlineTime";               // ticks: last seen running
    static constexpr const char* TutorialCompleted = "GameplayTutorialComplete";  // presence counts
    static constexpr const char* IsFirst = "isFirst";  // int: 1 until the first-run notice is accepted
    static constexpr const char* AbilityTutorialCompleted = "AbilityTutorialComplete";   // presence counts
    static constexpr const char* UpgradeTutorialCompleted = "UpgradeTutorialComplete";   // presence counts
    static constexpr const char* GoToNextWorldPopUpShowed = "GoToNextWorldPopUpShowed";  // int: world number
    static constexpr const char* currentWorld = "CurrentWorld";                          // int, 1 when absent
    static constexpr const char* lastSelectedLanguage = ServiceKeys::lastSelectedLanguage;
    // Followed by the world index in decimal: int 1 once that world's all-bosses reward is claimed.
    static constexpr const char* allBossesRewardedkey = "allBossesRewarded";
    static constexpr const char* autoSignIn = "autoSignIn";            // int 0/1, written as 1 when absent
    static constexpr const char* MultiplierKey = "CurrentMultiplier";  // int: multiplier in force
    // The loading scene's first-run marker "isFirst" is that scene's own key, not listed here.

    // ---- economy ----
    static constexpr int MultiplierDurationInSeconds = 21600;  // one money multiplier reward: 6 hours
    static constexpr float InGameGoldConst = 1.0f;             // coins per zombie power killed in a match
    static constexpr float IdleGoldConst = 0.45f;      // coins per zombie power killed in the menu fight
    static constexpr float InGameExpConst = 0.3f;      // experience per match point
    static constexpr float OfflineGoldConst = 0.002f;  // offline earnings factor
    static constexpr float MinOfflineMinutes = 30;     // shortest absence that earns
    static constexpr float MaxOfflineMinutes = 480;    // longest absence counted
    static constexpr float DailyCoinMultiplier = 1.5f;
    static constexpr float DailyCoinMultiplier2 = 100;
    // Kill counts of the four bounty stages of every boss.
    static constexpr std::array<int, 4> bossStages = {1, 3, 5, 10};

    // Whether the game insists on a network connection (clock from daytime
    // servers, money box and offline earnings only when online). Off in the
    // shipped game; a start-up setting that tests of the online paths turn on.
    static inline bool NeedInternetConnection = false;

    // False only when a connection is required and the platform reports none.
    static bool IsConnectedToInternet();
};
