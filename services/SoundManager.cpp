/*
 * Drives three audio channels from two mute switches and a coroutine that runs the music. Awake
 * must come first, since it makes the channels that GetSavedInfo then sets and plays on; effects
 * pass through PlaySound, which checks the mute state. The rotation writes the music channel's
 * volume while fading, whereas muting uses the channel's separate mute flag, so neither disturbs
 * the other. Channels are looked up at each use and skipped when gone.
 */
#include "services/SoundManager.h"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/PlayerPrefs.h"
#include "engine/Random.h"
#include "services/ServiceKeys.h"

VEXLINGS_COMPONENT(SoundManager);

namespace {

// Stored volumes come from a file the player can edit: keep them in range.
float StoredVolume(const char* key) {
    float v = engine::PlayerPrefs::GetFloat(key, 1.0f);
    // std::clamp does not remove NaN, so non-finite values are caught first and become 1; a stored
    // 3.5 becomes 1 and -2 becomes 0.
    return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 1.0f;
}

}  // namespace

void SoundManager::Fields(engine::FieldVisitor& v) {
    v.Field("musicSource", musicSource);
    v.Field("soundSource", soundSource);
    v.Field("stepsLoopSource", stepsLoopSource);
    v.Field("menuMusic", menuMusic);
    v.Field("inGameMusic", inGameMusic);
    v.Field("healSound", healSound);
    v.Field("buffSound", buffSound);
    v.Field("buffPlayDelay", buffPlayDelay);
    v.Field("clickSound", clickSound);
    v.Field("upgradeSound", upgradeSound);
    v.Field("claimSound", claimSound);
    v.Field("gameOverSound", gameOverSound);
    v.Field("newHeroOpened", newHeroOpened);
    v.Field("survivorsTakeDamage", survivorsTakeDamage);
}

void SoundManager::Awake() {
    if (!ClaimInstance(Instance, SecondCopy::DestroysItsObject)) return;
    EnsureChannel(musicSource, false);
    EnsureChannel(soundSource, false);
    EnsureChannel(stepsLoopSource, true);
}

engine::AudioSource& SoundManager::EnsureChannel(engine::Ref<engine::AudioSource>& channel, bool loop) {
    // A channel wired in the scene is kept with its own loop setting; `loop` applies only to one
    // made here.
    if (engine::AudioSource* existing = channel.get()) return *existing;
    engine::AudioSource& made = gameObject().AddComponent<engine::AudioSource>();
    made.SetLoop(loop);
    channel = made;
    return made;
}

// ---- switches ----

void SoundManager::GetSavedInfo() {
    using engine::PlayerPrefs::GetInt;
    // MusicMuted alone tells a first start from a later one, so all four keys are written together
    // below.
    if (engine::PlayerPrefs::HasKey(ServiceKeys::MusicMuted)) {
        musicIsMuted = GetInt(ServiceKeys::MusicMuted) == 1;
        soundIsMuted = GetInt(ServiceKeys::SoundMuted) == 1;
        musicVolume = StoredVolume(ServiceKeys::MusicVolume);
        soundVolume = StoredVolume(ServiceKeys::SoundVolume);
    } else {
        engine::PlayerPrefs::SetInt(ServiceKeys::MusicMuted, 0);
        engine::PlayerPrefs::SetInt(ServiceKeys::SoundMuted, 0);
        engine::PlayerPrefs::SetFloat(ServiceKeys::MusicVolume, 1.0f);
        engine::PlayerPrefs::SetFloat(ServiceKeys::SoundVolume, 1.0f);
        musicIsMuted = soundIsMuted = false;
        musicVolume = soundVolume = 1.0f;
        if (auto* music = musicSource.get()) music->SetVolume(1.0f);
        if (auto* sound = soundSource.get()) sound->SetVolume(1.0f);
    }
    // Muting goes first so that a player who switched music off hears nothing when the track
    // starts.
    ApplySwitches();
    PlayRandomMusic();
}

void SoundManager::ApplySwitches() {
    if (auto* sound = soundSource.get()) sound->SetMute(soundIsMuted);
    if (auto* steps = stepsLoopSource.get()) steps->SetMute(soundIsMuted);
    if (auto* music = musicSource.get()) music->SetMute(musicIsMuted);
}

void SoundManager::MuteMusic() {
    musicIsMuted = !musicIsMuted;
    engine::PlayerPrefs::SetInt(ServiceKeys::MusicMuted, musicIsMuted ? 1 : 0);
    engine::PlayerPrefs::Save();
    if (auto* music = musicSource.get()) music->SetMute(musicIsMuted);
}

void SoundManager::MuteSound() {
    soundIsMuted = !soundIsMuted;
    engine::PlayerPrefs::SetInt(ServiceKeys::SoundMuted, soundIsMuted ? 1 : 0);
    engine::PlayerPrefs::Save();
    if (auto* sound = soundSource.get()) sound->SetMute(soundIsMuted);
    if (auto* steps = stepsLoopSource.get()) steps->SetMute(soundIsMuted);
}

void SoundManager::MuteAll() {
    for (auto* channel : {musicSource.get(), soundSource.get(), stepsLoopSource.get()})
        if (channel) channel->SetMute(true);
    // Only the sound flag changes, which blocks PlaySound; musicIsMuted and the preferences keep
    // the player's choices for UnMuteAll.
    soundIsMuted = true;
}

void SoundManager::UnMuteAll() {
    if (auto* music = musicSource.get()) music->SetMute(musicIsMuted);
    soundIsMuted = engine::PlayerPrefs::GetInt(ServiceKeys::SoundMuted) == 1;
    if (auto* sound = soundSource.get()) sound->SetMute(soundIsMuted);
    if (auto* steps = stepsLoopSource.get()) steps->SetMute(soundIsMuted);
}

// ---- effects ----

void SoundManager::PlaySound(const engine::AudioClip& clip, float volume) {
    engine::AudioSource* sound = soundSource.get();
    if (!clip || soundIsMuted || !sound || sound->mute()) return;
    sound->PlayOneShot(clip, volume < 0 ? soundVolume : volume);
}

void SoundManager::PlayClickSound() {
    PlaySound(clickSound);
}

void SoundManager::PlayHealSound() {
    if (healSoundPlaying) return;
    PlaySound(healSound);
    healSoundPlaying = true;
    Invoke(kSetHealSoundPlayed, &SoundManager::SetHealSoundPlayed, healSound.length());
}

void SoundManager::PlayBuffSound() {
    if (buffSoundPlayed) return;
    PlaySound(buffSound);
    buffSoundPlayed = true;
    Invoke(kSetBuffSoundPlayed, &SoundManager::SetBuffSoundPlayed, buffPlayDelay);
}

void SoundManager::PlaySurvivorHurtVoice(bool female) {
    const auto& clips = female ? survivorsTakeDamage.femaleSounds : survivorsTakeDamage.maleSounds;
    if (clips.empty()) return;
    PlaySound(clips[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(clips.size())))]);
}

void SoundManager::PlayStepsSound(bool play) {
    engine::AudioSource* steps = stepsLoopSource.get();
    if (!steps) return;
    if (!play)
        steps->Stop();
    else if (!steps->isPlaying())
        steps->Play();
}

// ---- music ----

void SoundManager::PlayRandomMusic() {
    if (menuMusic.empty()) return;
    PlayMusic(
        menuMusic[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(menuMusic.size())))]
            .clip);
}

void SoundManager::PlayMusic(const engine::AudioClip& clip) {
    if (!clip) return;
    // Two rotations would fight over the same channel's clip and volume, so the old one ends
    // first.
    StopCoroutine(musicCor);
    musicRepeatCount_ = 0;
    musicCor = StartCoroutine(MusicRotation(clip));
}

// Growing the pool here, once per track start, is what brings in-game tracks in: with 2 menu and 3
// in-game entries it holds 5 after the first start and 8 after the second. The first entry with
// the clip's name decides; a clip not in the pool gets 0 and stays silent.
float SoundManager::GetMaxVolume(const engine::AudioClip& clip) {
    for (const MusicInfo& info : inGameMusic) {
        if (menuMusic.size() >= kMaxMusicPool) break;
        menuMusic.push_back(info);
    }
    for (const MusicInfo& info : menuMusic)
        if (info.clip.name() == clip.name()) return info.maxVolume;
    return 0.0f;
}

// Returns -1 only for an empty pool. Names are compared, not indexes, because the pool can hold
// the same clip many times.
int SoundManager::PickNextTrack(const engine::AudioClip& ended) {
    const int size = static_cast<int>(menuMusic.size());
    if (size <= 1) return size == 1 ? 0 : -1;
    // Counts draws that returned the ended clip. If A plays and is then drawn twice more, the
    // count is 2; a third such draw makes it 3 and a neighbour is taken.
    ++musicRepeatCount_;
    int pick = engine::Random::Range(0, size);
    if (menuMusic[static_cast<std::size_t>(pick)].clip.name() != ended.name()) {
        musicRepeatCount_ = 0;
    } else if (musicRepeatCount_ > 2) {
        int step = engine::Random::Range(0, 2) == 0 ? -1 : 1;
        int neighbour = pick + step;
        // At an edge the step is turned round: pick 0 with step -1 gives 1. With at least two
        // entries the result is in range.
        pick = neighbour >= 0 && neighbour < size ? neighbour : pick - step;
    }
    return pick;
}

// The clip is taken by value because the coroutine outlives the call, and GetMaxVolume can
// reallocate the pool that a reference would point into.
engine::Routine SoundManager::MusicRotation(engine::AudioClip clip) {
    while (true) {
        engine::AudioSource* music = musicSource.get();
        if (!music) co_return;
        music->SetVolume(0.0f);
        music->SetClip(clip);
        // A channel cannot go above 1: a higher maximum in content would never be reached.
        float target = std::clamp(GetMaxVolume(clip), 0.0f, 1.0f);
        music->Play();

        while (music->volume() < target) {
            music->SetVolume(std::min(target, music->volume() + kFadeStep));
            co_await engine::NextFrame{};
            // The channel may have been destroyed during the wait, so the pointer is fetched again
            // after every suspension.
            if (!(music = musicSource.get())) co_return;
        }
        // A 30 s clip waits 27.5 s after its fade-in; one shorter than 2.5 s starts fading out at
        // once.
        co_await engine::WaitForSecondsRealtime{std::max(0.0f, clip.length() - kFadeOutLead)};
        if (!(music = musicSource.get())) co_return;
        while (music->volume() > 0.0f) {
            music->SetVolume(std::max(0.0f, music->volume() - kFadeStep));
            co_await engine::NextFrame{};
            if (!(music = musicSource.get())) co_return;
        }

        int next = PickNextTrack(clip);
        // With -1 the same clip starts over.
        if (next >= 0) clip = menuMusic[static_cast<std::size_t>(next)].clip;
    }
}
