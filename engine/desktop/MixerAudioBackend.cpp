/*
 * Plays voices on mixer channels while a null backend keeps their time. Play starts the clock
 * first and uses its voice id for everything else, then converts the clip if needed, starts a
 * channel and sets pan and volume. Whether a voice is playing, and how far along it is, comes from
 * the clock alone, so a voice that got no channel still runs its course. Channels are reused, so
 * changes to a voice go through ChannelOf, which checks that the channel still belongs to it.
 */
#include "engine/desktop/MixerAudioBackend.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <algorithm>
#include <cstring>

#include "engine/Camera.h"
#include "engine/Log.h"

namespace engine {

std::unique_ptr<MixerAudioBackend> MixerAudioBackend::Open(std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = std::string("no audio: ") + SDL_GetError();
        return nullptr;
    }
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
        error = std::string("no audio device: ") + Mix_GetError();
        // The audio subsystem is already up here and no object exists yet to shut it down, so it
        // is undone by hand.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    // The device may have opened with a different format than requested; clips are converted to
    // the one reported here.
    Mix_QuerySpec(&frequency, &format, &channels);
    Mix_AllocateChannels(kChannels);
    return std::unique_ptr<MixerAudioBackend>(new MixerAudioBackend(frequency, format, channels));
}

MixerAudioBackend::MixerAudioBackend(int frequency, unsigned short format, int channels)
    : frequency_(frequency), format_(format), deviceChannels_(channels) {}

MixerAudioBackend::~MixerAudioBackend() {
    // The order matters: playback stops before the chunks it reads are freed, and the mixer closes
    // before the audio subsystem. Chunks of failed conversions are null, which Mix_FreeChunk
    // accepts.
    Mix_HaltChannel(-1);
    for (auto& [name, converted] : chunks_) Mix_FreeChunk(converted.chunk);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

float MixerAudioBackend::Attenuation(Vector3 position) {
    const Camera* listener = Camera::main();
    if (!listener) return 1.0f;
    const float d = Vector3::Distance(position, listener->transform().position());
    if (d <= kFullVolumeDistance) return 1.0f;
    // At distance 60 this is 1 - 30 / 60 = 0.5; from 90 on the clamp holds it at 0.
    return std::clamp(1.0f - (d - kFullVolumeDistance) / (kSilentDistance - kFullVolumeDistance), 0.0f, 1.0f);
}

// The cache is keyed by clip name, so clips sharing a name share the first one's sound. A failed
// conversion is stored as an empty entry, so it is logged once and later plays get null straight
// away.
Mix_Chunk* MixerAudioBackend::ChunkFor(const AudioClip& clip) {
    if (auto it = chunks_.find(clip.name()); it != chunks_.end()) return it->second.chunk;
    const std::span<const std::int16_t> samples = clip.samples();
    if (samples.empty() || clip.channels() < 1 || clip.channels() > 2) return nullptr;
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, static_cast<Uint8>(clip.channels()), clip.frequency(), format_,
                          static_cast<Uint8>(deviceChannels_), frequency_) < 0) {
        Log::Error("Cannot convert the clip " + clip.name() + " for the audio device: " + SDL_GetError());
        chunks_[clip.name()] = {};
        return nullptr;
    }
    Converted converted;
    const std::size_t bytes = samples.size() * sizeof(std::int16_t);
    // SDL converts in place and may need up to len_mult times the source size, so the buffer is
    // enlarged beforehand.
    converted.bytes.resize(bytes * static_cast<std::size_t>(std::max(cvt.len_mult, 1)));
    std::memcpy(converted.bytes.data(), samples.data(), bytes);
    cvt.buf = converted.bytes.data();
    cvt.len = static_cast<int>(bytes);
    if (cvt.needed && SDL_ConvertAudio(&cvt) != 0) {
        Log::Error("Cannot convert the clip " + clip.name() + " for the audio device: " + SDL_GetError());
        chunks_[clip.name()] = {};
        return nullptr;
    }
    converted.bytes.resize(static_cast<std::size_t>(cvt.needed ? cvt.len_cvt : cvt.len));
    // The chunk points into the byte buffer without copying it, so the buffer must have its final
    // size by now. Moving the vector into the cache keeps the same storage, and the pointer stays
    // valid.
    converted.chunk = Mix_QuickLoad_RAW(converted.bytes.data(), static_cast<Uint32>(converted.bytes.size()));
    Mix_Chunk* chunk = converted.chunk;
    chunks_[clip.name()] = std::move(converted);
    return chunk;
}

int MixerAudioBackend::ChannelOf(VoiceId voice) const {
    const auto it = voices_.find(voice);
    if (it == voices_.end() || it->second.channel < 0) return -1;
    // A channel is another voice's once that one started on it.
    return owner_[it->second.channel] == voice ? it->second.channel : -1;
}

void MixerAudioBackend::Apply(VoiceId voice) {
    const int channel = ChannelOf(voice);
    if (channel < 0) return;
    const Sounding& s = voices_.at(voice);
    const float loud = s.muted ? 0.0f : std::clamp(s.volume, 0.0f, 1.0f) * s.distance;
    // Volume 0.5 at attenuation 0.5 gives 0.25 * 128 + 0.5 = 32.5, cut to 32.
    Mix_Volume(channel, static_cast<int>(loud * MIX_MAX_VOLUME + 0.5f));
}

VoiceId MixerAudioBackend::Play(const AudioClip& clip, const VoiceSettings& settings) {
    const VoiceId voice = clocks_.Play(clip, settings);
    if (voice == 0) return 0;
    Sounding s;
    s.volume = settings.volume;
    s.muted = settings.muted;
    if (settings.position) s.distance = Attenuation(*settings.position);
    if (Mix_Chunk* chunk = ChunkFor(clip)) {
        // The first -1 asks for any free channel; the last argument is -1 to loop without end or 0
        // to play once.
        s.channel = Mix_PlayChannel(-1, chunk, settings.loop ? -1 : 0);
        if (s.channel >= 0 && s.channel < kChannels) {
            owner_[s.channel] = voice;
            if (settings.position) {
                // Pan towards the listener's side of the sound.
                float side = 0;
                if (const Camera* listener = Camera::main()) {
                    const Vector3 to = *settings.position - listener->transform().position();
                    if (to.sqrMagnitude() > 1e-6f)
                        side = Vector3::Dot(to.normalized(), listener->transform().right());
                }
                // A sound straight to the right has side 1 and gets left 0, right 254; one ahead,
                // or at the listener's own position, gets 127 on both.
                const auto right = static_cast<Uint8>(std::clamp(127.0f + 127.0f * side, 0.0f, 254.0f));
                Mix_SetPanning(s.channel, static_cast<Uint8>(254 - right), right);
            } else {
                // Full volume on both sides removes any panning an earlier voice left on this
                // channel.
                Mix_SetPanning(s.channel, 255, 255);
            }
        } else {
            s.channel = -1;  // every channel busy: the voice keeps its clock, silently
        }
    }
    voices_[voice] = s;
    // Apply finds the channel through both owner_ and voices_, so it can run only once both are
    // filled in.
    Apply(voice);
    return voice;
}

void MixerAudioBackend::Stop(VoiceId voice) {
    // The channel must be looked up before the erase, since ChannelOf reads the entry.
    if (const int channel = ChannelOf(voice); channel >= 0) Mix_HaltChannel(channel);
    voices_.erase(voice);
    clocks_.Stop(voice);
}

void MixerAudioBackend::SetVolume(VoiceId voice, float volume) {
    clocks_.SetVolume(voice, volume);
    if (auto it = voices_.find(voice); it != voices_.end()) {
        it->second.volume = volume;
        Apply(voice);
    }
}

void MixerAudioBackend::SetMuted(VoiceId voice, bool muted) {
    clocks_.SetMuted(voice, muted);
    if (auto it = voices_.find(voice); it != voices_.end()) {
        it->second.muted = muted;
        Apply(voice);
    }
}

bool MixerAudioBackend::IsPlaying(VoiceId voice) const {
    return clocks_.IsPlaying(voice);
}

float MixerAudioBackend::PlaybackTime(VoiceId voice) const {
    return clocks_.PlaybackTime(voice);
}

void MixerAudioBackend::Advance(float realSeconds) {
    clocks_.Advance(realSeconds);
    // Voices whose clip has played through are done; their channels may be taken by new ones.
    for (auto it = voices_.begin(); it != voices_.end();) {
        if (clocks_.IsPlaying(it->first)) {
            ++it;
        } else {
            it = voices_.erase(it);
        }
    }
}

}  // namespace engine
