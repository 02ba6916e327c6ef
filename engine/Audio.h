// Sound output: clips as named assets, voices on a backend, and the audio clock.
//
// Clips are WAV files in content/audio/, looked up by file name without the extension
// ("menu_theme_1"). Components play them through an AudioSource (engine/AudioSource.h) or as a
// positional one-shot (Audio::PlayClipAtPoint). What actually makes the noise is an AudioBackend;
// headless runs and tests use the NullAudioBackend, which renders nothing but keeps the voices'
// clocks and a record of what played, for how long, how loud and where.
//
// Audio runs on real time: a time scale of 0 pauses the game, not the sound. The World advances the
// backend once per frame by the unscaled frame time (Audio::Advance).
#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Fields.h"
#include "engine/Math.h"

namespace engine {

// ---- clips --------------------------------------------------------------------------------

// Decoded 16-bit PCM, interleaved when there are two channels.
struct AudioClipData {
    std::string name;
    int frequency = 0;  // frames per second
    int channels = 0;   // 1 or 2
    std::vector<std::int16_t> samples;
    float length = 0;  // seconds
};

// A shared, immutable clip. Copies are cheap and compare equal when they hold the same asset.
// The empty clip (no asset) is what a missing clip field holds; playing it does nothing.
class AudioClip {
public:
    AudioClip() = default;
    explicit AudioClip(std::shared_ptr<const AudioClipData> data) : data_(std::move(data)) {}

    explicit operator bool() const { return data_ != nullptr; }
    const std::string& name() const;
    float length() const { return data_ ? data_->length : 0.0f; }
    int frequency() const { return data_ ? data_->frequency : 0; }
    int channels() const { return data_ ? data_->channels : 0; }
    std::span<const std::int16_t> samples() const;

    friend bool operator==(const AudioClip& a, const AudioClip& b) { return a.data_ == b.data_; }

private:
    std::shared_ptr<const AudioClipData> data_;
};

namespace AudioClips {
// Clip files larger than this are refused as damaged.
inline constexpr std::uintmax_t kMaxClipFileBytes = 32u << 20;

// The clip `name` from content/audio/<name>.wav, read on first use and kept. A missing or damaged
// file logs one error naming it and gives the empty clip (the error is not repeated for that name).
// An empty name gives the empty clip silently: it is how content says "no sound".
AudioClip Get(std::string_view name);
// Decodes a RIFF/WAVE file (PCM, 8 or 16 bit, one or two channels). Logs why and gives nullopt when
// the bytes are not such a file; never reads outside `bytes`.
std::optional<AudioClip> Decode(std::string name, std::span<const std::uint8_t> bytes);
// A silent clip of the given length made in code (tests, placeholders); registered under `name`.
AudioClip CreateSilent(std::string name, float lengthSeconds, int frequency = 8000);
// Forgets every cached clip; the next Get reads the files again.
void Clear();
// The folder clips are read from: <content>/audio unless set (tests point it elsewhere); an empty
// path goes back to the default. Changing it forgets the cached clips.
void SetDirectory(std::filesystem::path dir);
std::filesystem::path Directory();
}  // namespace AudioClips

// ---- voices and backends --------------------------------------------------------------------

using VoiceId = std::uint64_t;  // 0 is none; ids are never reused

struct VoiceSettings {
    float volume = 1.0f;  // 0 to 1
    bool loop = false;
    bool muted = false;               // plays on, silently (a muted voice keeps its place)
    std::optional<Vector3> position;  // set for positional sounds
    std::string channel;              // who started it, for the record ("Music", an object's name)
};

// What a backend has to do. All calls come from the main thread.
class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    // Starts a voice; returns 0 when the clip is empty.
    virtual VoiceId Play(const AudioClip& clip, const VoiceSettings& settings) = 0;
    virtual void Stop(VoiceId voice) = 0;
    virtual void SetVolume(VoiceId voice, float volume) = 0;
    virtual void SetMuted(VoiceId voice, bool muted) = 0;
    // True from Play until Stop, or until a voice that does not loop has played its clip through.
    virtual bool IsPlaying(VoiceId voice) const = 0;
    // Seconds into the clip (wrapping for loops); 0 for a voice that is not playing.
    virtual float PlaybackTime(VoiceId voice) const = 0;
    // Moves the audio clock on by real seconds; voices that reach their end finish.
    virtual void Advance(float realSeconds) = 0;
};

// One voice as the null backend remembers it.
struct PlayRecord {
    VoiceId voice = 0;
    std::string clip;
    std::string channel;
    double startTime = 0;  // audio clock when it started
    double played = 0;     // seconds it has sounded so far (stops growing once it ends)
    float volume = 0;      // latest volume
    float maxVolume = 0;   // loudest it has been
    bool loop = false;
    bool muted = false;  // latest mute state
    bool playing = true;
    bool stopped = false;  // ended by Stop rather than by reaching its end
    std::optional<Vector3> position;
};

// Renders nothing; keeps each voice's clock, the voices that have ended (bounded) and play counts.
class NullAudioBackend final : public AudioBackend {
public:
    // Older ended voices beyond this are dropped; PlayCount still counts them.
    static constexpr std::size_t kHistoryLimit = 4096;

    VoiceId Play(const AudioClip& clip, const VoiceSettings& settings) override;
    void Stop(VoiceId voice) override;
    void SetVolume(VoiceId voice, float volume) override;
    void SetMuted(VoiceId voice, bool muted) override;
    bool IsPlaying(VoiceId voice) const override;
    float PlaybackTime(VoiceId voice) const override;
    void Advance(float realSeconds) override;

    // --- for tests and the headless runner's report ---
    double clock() const { return clock_; }
    // Plays of a clip since the start (or the last ClearHistory), muted ones included.
    int PlayCount(std::string_view clip) const;
    // Plays of a clip that were audible when they started.
    int AudiblePlayCount(std::string_view clip) const;
    // The record of a voice, playing or ended; nullptr once it has left the history.
    const PlayRecord* Find(VoiceId voice) const;
    // Voices still playing, oldest first.
    std::vector<const PlayRecord*> Playing() const;
    // Voices that have ended, oldest first (at most kHistoryLimit).
    const std::deque<PlayRecord>& history() const { return history_; }
    // Forgets ended voices and the play counts; playing voices stay.
    void ClearHistory();

private:
    struct Voice {
        AudioClip clip;
        PlayRecord record;
    };
    void Finish(std::map<VoiceId, Voice>::iterator it, bool stopped);

    double clock_ = 0;
    VoiceId nextId_ = 1;
    std::map<VoiceId, Voice> voices_;
    std::deque<PlayRecord> history_;
    std::map<std::string, std::pair<int, int>, std::less<>> counts_;  // clip -> (plays, audible plays)
};

namespace Audio {
// The backend in use; a NullAudioBackend until another is installed.
AudioBackend& backend();
// Installs a backend (voices of the old one are dropped); returns it for the caller's use.
AudioBackend& SetBackend(std::unique_ptr<AudioBackend> backend);
// The installed backend when it is the null one, else nullptr.
NullAudioBackend* nullBackend();
// Called by the World once per frame with the unscaled frame time.
void Advance(float realSeconds);
// A fire-and-forget sound at a world position (not tied to any object).
VoiceId PlayClipAtPoint(const AudioClip& clip, Vector3 position, float volume = 1.0f);
}  // namespace Audio

// A clip field in content is the clip's name, or null for none.
template <>
struct FieldTraits<AudioClip> {
    static void Load(const nlohmann::json& j, AudioClip& v, FieldVisitor&) {
        if (j.is_null()) {
            v = AudioClip{};
            return;
        }
        if (!j.is_string()) detail::ThrowFieldError("expected a clip name");
        AudioClip clip = AudioClips::Get(j.get<std::string>());
        if (!clip && !j.get<std::string>().empty())
            detail::ThrowFieldError("no clip named " + j.get<std::string>());
        v = std::move(clip);
    }
};

}  // namespace engine
