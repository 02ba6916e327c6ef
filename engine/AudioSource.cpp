/*
 * Keeps the backend voices of one source: a main voice id and a list of one-shots, each with its
 * own scale. Play and PlayOneShot build their settings from the source's current volume and mute,
 * and the setters push later changes to voices already started. Disabling stops them all.
 * AudioSystem moves the backend's clock on once per frame.
 */
#include "engine/AudioSource.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/World.h"

namespace engine {

VEXLINGS_COMPONENT(AudioSource);

void AudioSource::Fields(FieldVisitor& v) {
    v.Field("clip", clip_);
    v.Field("volume", volume_);
    v.Field("mute", mute_);
    v.Field("loop", loop_);
    v.Field("playOnAwake", playOnAwake);
    // Content may hold any number, so a loaded volume is brought into the range SetVolume keeps.
    if (v.loading()) volume_ = Mathf::Clamp01(volume_);
}

void AudioSource::Awake() {
    AudioSystem::EnsureInCurrentWorld();
}

void AudioSource::OnEnable() {
    if (playOnAwake && !isPlaying()) Play();
}

void AudioSource::OnDisable() {
    AudioBackend& b = Audio::backend();
    if (main_) b.Stop(main_);
    for (const Shot& s : shots_) b.Stop(s.voice);
    // With the ids cleared, a re-enabled source with playOnAwake starts its clip again from the
    // beginning.
    main_ = 0;
    shots_.clear();
}

VoiceSettings AudioSource::Settings(float scale) const {
    VoiceSettings s;
    s.volume = Mathf::Clamp01(volume_ * scale);
    s.muted = mute_;
    s.channel = gameObject().name;
    return s;
}

void AudioSource::Play() {
    if (!isActiveAndEnabled() || !clip_) return;
    AudioBackend& b = Audio::backend();
    if (main_) b.Stop(main_);
    VoiceSettings s = Settings(1.0f);
    s.loop = loop_;
    main_ = b.Play(clip_, s);
}

void AudioSource::Stop() {
    if (main_) Audio::backend().Stop(main_);
    main_ = 0;
}

bool AudioSource::isPlaying() const {
    return main_ != 0 && Audio::backend().IsPlaying(main_);
}

float AudioSource::time() const {
    return main_ ? Audio::backend().PlaybackTime(main_) : 0.0f;
}

void AudioSource::PlayOneShot(const AudioClip& clip, float volumeScale) {
    if (!isActiveAndEnabled() || !clip) return;
    ForgetFinishedShots();
    // The scale is stored without an upper limit so SetVolume can work from it later: a scale of 2
    // gives 0.5 at volume 0.25, and 1 after clamping at volume 0.8.
    float scale = std::max(0.0f, volumeScale);
    if (VoiceId id = Audio::backend().Play(clip, Settings(scale))) shots_.push_back({id, scale});
}

void AudioSource::SetVolume(float volume) {
    volume_ = Mathf::Clamp01(volume);
    AudioBackend& b = Audio::backend();
    if (main_) b.SetVolume(main_, volume_);
    for (const Shot& s : shots_) b.SetVolume(s.voice, Mathf::Clamp01(volume_ * s.scale));
}

void AudioSource::SetMute(bool mute) {
    mute_ = mute;
    AudioBackend& b = Audio::backend();
    if (main_) b.SetMuted(main_, mute_);
    ForgetFinishedShots();
    for (const Shot& s : shots_) b.SetMuted(s.voice, mute_);
}

// Drops the ids of one-shots that have ended, so the list does not grow with every sound played.
void AudioSource::ForgetFinishedShots() {
    AudioBackend& b = Audio::backend();
    std::erase_if(shots_, [&](const Shot& s) { return !b.IsPlaying(s.voice); });
}

void AudioSystem::OnFrame(float) {
    Audio::Advance(Time::unscaledDeltaTime());
}

void AudioSystem::EnsureInCurrentWorld() {
    if (World* w = World::current()) w->GetOrAddSystem<AudioSystem>();
}

}  // namespace engine
