// The game's modes: what the squad on screen is doing right now.
#pragma once

#include <string_view>

enum class GameModes {
    Idle = 0,       // main menu; the squad idles among slow zombies
    GamePlay = 1,   // a normal run, also the first-run tutorial
    Arena = 2,      // the ranked car mode
    DailyBoss = 3,  // the daily boss fight
};

// The member name as written above ("GamePlay"); "Unknown" for a value outside the enumeration.
constexpr std::string_view ToString(GameModes mode) {
    switch (mode) {
        case GameModes::Idle:
            return "Idle";
        case GameModes::GamePlay:
            return "GamePlay";
        case GameModes::Arena:
            return "Arena";
        case GameModes::DailyBoss:
            return "DailyBoss";
    }
    return "Unknown";
}
