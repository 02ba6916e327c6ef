// The preference keys of the platform services. The services sit below the data layer, so their
// keys are spelled here; StaticConstants lists them with every other key of the game.
#pragma once

struct ServiceKeys {
    static constexpr const char* MusicMuted = "MusicMuted";    // int 0/1
    static constexpr const char* MusicVolume = "MusicVolume";  // float, 1 when first written
    static constexpr const char* SoundMuted = "SoundMuted";    // int 0/1
    static constexpr const char* SoundVolume = "SoundVolume";  // float, 1 when first written
    static constexpr const char* lastSelectedLanguage = "lastselectedlanguage";  // int: language
};
