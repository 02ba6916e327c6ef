// AudioSource: a sound channel on a game object (the music channel, the effects channel, a looping
// channel). It holds a main clip that Play/Stop control and any number of one-shots layered on top;
// its volume and mute apply to both, at once, to voices already playing too.
//
// A disabled or destroyed source falls silent. Audio keeps real time (engine/Audio.h): pausing the
// game with time scale 0 does not pause a source.
#pragma once

#include <vector>

#include "engine/Audio.h"
#include "engine/Component.h"
#include "engine/System.h"

namespace engine {

class AudioSource : public Component {
public:
    void Fields(FieldVisitor& v) override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    // --- main clip ---
    const AudioClip& clip() const { return clip_; }
    // Setting a clip does not start it; a playing clip goes on until Play or Stop.
    void SetClip(AudioClip clip) { clip_ = std::move(clip); }
    // (Re)starts the main clip from its beginning; does nothing on a disabled source or without a clip.
    void Play();
    void Stop();
    // The main clip is sounding (muted counts as sounding).
    bool isPlaying() const;
    // Seconds into the main clip; 0 when it is not playing.
    float time() const;

    // --- one-shots: the clip at volume x volumeScale, independent of the main clip ---
    void PlayOneShot(const AudioClip& clip, float volumeScale = 1.0f);

    // --- settings ---
    float volume() const { return volume_; }
    void SetVolume(float volume);  // clamped to 0..1
    bool mute() const { return mute_; }
    void SetMute(bool mute);
    bool loop() const { return loop_; }
    void SetLoop(bool loop) { loop_ = loop; }  // takes effect at the next Play
    bool playOnAwake = false;

    // The main voice's backend id (0 when none), for tests looking into the null backend.
    VoiceId mainVoice() const { return main_; }

private:
    VoiceSettings Settings(float scale) const;
    void ForgetFinishedShots();

    AudioClip clip_;
    float volume_ = 1.0f;
    bool mute_ = false;
    bool loop_ = false;

    VoiceId main_ = 0;
    struct Shot {
        VoiceId voice;
        float scale;
    };
    std::vector<Shot> shots_;
};

// Advances the audio backend every frame by the unscaled frame time. Added to the World by the first
// source or positional sound that needs it.
class AudioSystem : public System {
public:
    void OnFrame(float dt) override;
    static void EnsureInCurrentWorld();
};

}  // namespace engine
