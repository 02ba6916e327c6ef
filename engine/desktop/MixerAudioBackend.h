// MixerAudioBackend: the engine's voices played out loud through SDL2_mixer.
//
// The voices' clocks are the null backend's (so IsPlaying and PlaybackTime read exactly as in a
// headless run, and the game's music chaining works the same); each voice also sounds on a mixer
// channel. Positional voices are as loud as their distance to the listener (the main camera)
// allows and panned to its side. Clips are converted to the device's format once and kept.
//
// Who calls it: the desktop program installs it with Audio::SetBackend before the game boots;
// when no audio device opens it says so once and the game keeps the null backend.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Audio.h"

struct Mix_Chunk;

namespace engine {

class MixerAudioBackend final : public AudioBackend {
public:
    static constexpr int kChannels = 32;
    // Positional voices: full volume up to kFullVolumeDistance from the listener, silent beyond
    // kSilentDistance, linear between.
    static constexpr float kFullVolumeDistance = 30.0f;
    static constexpr float kSilentDistance = 90.0f;

    // nullptr (with the reason in `error`) when no audio device can be opened.
    static std::unique_ptr<MixerAudioBackend> Open(std::string& error);
    ~MixerAudioBackend() override;

    VoiceId Play(const AudioClip& clip, const VoiceSettings& settings) override;
    void Stop(VoiceId voice) override;
    void SetVolume(VoiceId voice, float volume) override;
    void SetMuted(VoiceId voice, bool muted) override;
    bool IsPlaying(VoiceId voice) const override;
    float PlaybackTime(VoiceId voice) const override;
    void Advance(float realSeconds) override;

    // How loud a sound at `position` is heard, 0..1 (1 with no listener).
    static float Attenuation(Vector3 position);

private:
    MixerAudioBackend(int frequency, unsigned short format, int channels);
    struct Converted {
        std::vector<std::uint8_t> bytes;
        Mix_Chunk* chunk = nullptr;
    };
    Mix_Chunk* ChunkFor(const AudioClip& clip);
    void Apply(VoiceId voice);
    int ChannelOf(VoiceId voice) const;

    NullAudioBackend clocks_;
    int frequency_;
    unsigned short format_;
    int deviceChannels_;
    std::map<std::string, Converted, std::less<>> chunks_;
    struct Sounding {
        int channel = -1;
        float volume = 1;
        float distance = 1;  // attenuation of a positional voice
        bool muted = false;
    };
    std::map<VoiceId, Sounding> voices_;
    VoiceId owner_[kChannels] = {};  // which voice each channel was last started for
};

}  // namespace engine
