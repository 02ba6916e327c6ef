// SoundManager: background music as an endless, fading rotation of tracks, every sound effect
// through one effects channel, footsteps on a looping channel, and the player's music and sound
// switches (preferences "MusicMuted", "SoundMuted", "MusicVolume", "SoundVolume").
// Lives in the main scene; the rest of the game reaches it through `Instance` (a second copy destroys its
// object).
//
// Music rotation: a track fades in by 0.02 of volume per frame up to its maximum, plays until
// 2.5 s before its end (real time: audio does not stop with the game), fades out by 0.02 per frame,
// and the next one is drawn uniformly from the pool `menuMusic`. Each track start appends the whole
// `inGameMusic` list to the pool, so in-game tracks join the rotation after the first track and
// gain weight as it goes on. A clip that has just ended three times in a row is not drawn a fourth
// time: a neighbour pool entry (index -1 or +1) is taken instead.
#pragma once

#include <string>
#include <type_traits>
#include <vector>

#include "engine/Audio.h"
#include "engine/AudioSource.h"
#include "engine/Component.h"

struct MusicInfo {
    engine::AudioClip clip;
    float maxVolume = 1.0f;

    void Fields(engine::FieldVisitor& v) {
        v.Field("clip", clip);
        v.Field("maxVolume", maxVolume);
    }
};

struct SusrvivorTakeDamage {
    std::vector<engine::AudioClip> maleSounds;
    std::vector<engine::AudioClip> femaleSounds;

    void Fields(engine::FieldVisitor& v) {
        v.Field("maleSounds", maleSounds);
        v.Field("femaleSounds", femaleSounds);
    }
};

class SoundManager : public engine::Component {
public:
    static inline SoundManager* Instance = nullptr;

    // Scheduled calls by name.
    static constexpr const char* kSetHealSoundPlayed = "SetHealSoundPlayed";
    static constexpr const char* kSetBuffSoundPlayed = "SetBuffSoundPlayed";
    // Music volume change per frame while fading, and how long before a track's end it fades out.
    static constexpr float kFadeStep = 0.02f;
    static constexpr float kFadeOutLead = 2.5f;
    // The pool stops growing at this size: the in-game weighting is long settled by then.
    static constexpr std::size_t kMaxMusicPool = 4096;

    // --- channels (made on this object when the scene wires none) ---
    engine::Ref<engine::AudioSource> musicSource;
    engine::Ref<engine::AudioSource> soundSource;
    engine::Ref<engine::AudioSource> stepsLoopSource;

    // --- switches and volumes ---
    bool musicIsMuted = false;
    bool soundIsMuted = false;
    float musicVolume = 1.0f;
    float soundVolume = 1.0f;  // default effects volume; screens change it, the menu resets it to 1

    // --- music ---
    std::vector<MusicInfo> menuMusic;  // the rotation pool
    std::vector<MusicInfo> inGameMusic;

    // --- effect clips ---
    engine::AudioClip healSound;
    engine::AudioClip buffSound;
    float buffPlayDelay = 1.0f;  // seconds during which a second buff sound is dropped
    engine::AudioClip clickSound;
    engine::AudioClip upgradeSound;
    engine::AudioClip claimSound;
    engine::AudioClip gameOverSound;
    engine::AudioClip newHeroOpened;
    SusrvivorTakeDamage survivorsTakeDamage;

    // --- state ---
    engine::RoutineHandle musicCor;
    bool healSoundPlaying = false;
    bool buffSoundPlayed = false;

    // --- lifecycle ---
    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;

    // Called once by the main menu before its first tick: reads (or first writes) the switches,
    // applies them to the channels and starts a random menu track.
    void GetSavedInfo();
    // The menu's switches: flip, store, save, show, apply.
    void MuteMusic();
    void MuteSound();
    // Mutes every channel (sound counts as muted until UnMuteAll); UnMuteAll restores the switches.
    void MuteAll();
    void UnMuteAll();

    // --- effects (battle and screens) ---
    // A one-shot on the effects channel; volume -1 means `soundVolume`. Nothing when the clip is
    // missing or sound is muted.
    void PlaySound(const engine::AudioClip& clip, float volume = -1.0f);
    void PlayClickSound();
    // Dropped while the previous heal sound is still playing.
    void PlayHealSound();
    // Dropped within `buffPlayDelay` seconds of the last one.
    void PlayBuffSound();
    // A random hurt sound: female for MEDIC, COOK and PISTOL, male for every other kind. A template
    // over the hero kind, so the sound service need not include the save record that defines it.
    template <class Hero>
    requires std::is_enum_v<Hero>
    void PlaySurvivorTakeDamage(Hero type) {
        PlaySurvivorHurtVoice(type == Hero::MEDIC || type == Hero::COOK || type == Hero::PISTOL);
    }
    void PlaySurvivorHurtVoice(bool female);
    // false stops the footsteps loop; true starts it unless it is already playing.
    void PlayStepsSound(bool play);

    // --- music ---
    void PlayRandomMusic();
    // Restarts the rotation with this track (nothing when the clip is missing).
    void PlayMusic(const engine::AudioClip& clip);

    // Scheduled by name: the heal and buff gates open again.
    void SetHealSoundPlayed() { healSoundPlaying = false; }
    void SetBuffSoundPlayed() { buffSoundPlayed = false; }

    // Times in a row the clip now playing has been the one drawn (for tests and the rotation).
    int musicRepeatCount() const { return musicRepeatCount_; }

private:
    engine::Routine MusicRotation(engine::AudioClip clip);
    // Grows the pool by the in-game list, then the first pool entry's maxVolume for the clip, or 0.
    float GetMaxVolume(const engine::AudioClip& clip);
    int PickNextTrack(const engine::AudioClip& ended);
    void ApplySwitches();
    engine::AudioSource& EnsureChannel(engine::Ref<engine::AudioSource>& channel, bool loop);

    int musicRepeatCount_ = 0;
};
