/*
 * Loads WAV clips into a cache by name and simulates their playback without producing sound.
 * AudioClips::Get tries the cache, then reads the file and has Decode turn its bytes into samples,
 * remembering failures as well as clips. The Audio functions forward to one installed backend, a
 * NullAudioBackend unless another is set. In that one a voice stays in voices_ from Play until
 * Finish moves its record to history_, and its clock moves only through Advance.
 */
#include "engine/Audio.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <set>

#include "engine/Application.h"
#include "engine/AudioSource.h"
#include "engine/Log.h"

namespace engine {

// ---- clips --------------------------------------------------------------------------------

const std::string& AudioClip::name() const {
    // Static, so the reference returned for an empty clip stays valid after the call.
    static const std::string empty;
    return data_ ? data_->name : empty;
}

std::span<const std::int16_t> AudioClip::samples() const {
    // The span borrows the clip's samples without copying them, so it must not outlive the data.
    if (!data_) return {};
    return data_->samples;
}

namespace {

// A name is never in both clips and failed: Get adds to one only after finding it in neither, and
// CreateSilent erases the failure before it inserts.
struct ClipCache {
    std::map<std::string, AudioClip, std::less<>> clips;
    std::set<std::string, std::less<>> failed;  // names already reported
    // While unset, Directory() works out the "audio" folder from the content path on each call.
    std::optional<std::filesystem::path> directory;
};

ClipCache& Cache() {
    static ClipCache cache;
    return cache;
}

// Builds the value from little-endian bytes by shifting, so host byte order and alignment don't
// matter: 44 AC 00 00 gives 44100. There is no bounds check; the caller must know that four bytes
// follow `at`.
std::uint32_t ReadU32(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
           static_cast<std::uint32_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

std::uint16_t ReadU16(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}

bool ChunkIs(std::span<const std::uint8_t> b, std::size_t at, const char* id) {
    return std::equal(id, id + 4, b.begin() + static_cast<std::ptrdiff_t>(at));
}

// Returns nullopt itself, so each rejection in Decode is a single return statement.
std::optional<AudioClip> DecodeFailure(const std::string& name, const char* why) {
    Log::Error("Audio clip " + name + " is not a usable WAV file: " + why);
    return std::nullopt;
}

}  // namespace

namespace AudioClips {

// Walks the chunks, remembering the format fields and the sample bytes, and judges most of them
// only after the loop. The format and data chunks may therefore come in either order, and unknown
// chunks are stepped over. If a kind repeats, the last one counts.
std::optional<AudioClip> Decode(std::string name, std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 12 || !ChunkIs(bytes, 0, "RIFF") || !ChunkIs(bytes, 8, "WAVE"))
        return DecodeFailure(name, "no RIFF/WAVE header");

    int channels = 0, frequency = 0, bits = 0;
    std::optional<std::span<const std::uint8_t>> pcm;
    std::size_t at = 12;
    // A chunk header is a four-byte id and a four-byte size. Fewer than eight bytes left over at
    // the end are ignored.
    while (at + 8 <= bytes.size()) {
        std::uint32_t size = ReadU32(bytes, at + 4);
        std::size_t body = at + 8;
        // Written as a subtraction because body + size could wrap where size_t has 32 bits; body
        // never exceeds bytes.size() here.
        if (size > bytes.size() - body) {
            // A data chunk cut short is common in hand-made files: keep what is there.
            if (!ChunkIs(bytes, at, "data")) return DecodeFailure(name, "a chunk runs past the end");
            size = static_cast<std::uint32_t>(bytes.size() - body);
        }
        if (ChunkIs(bytes, at, "fmt ")) {
            if (size < 16) return DecodeFailure(name, "format chunk too short");
            if (ReadU16(bytes, body) != 1) return DecodeFailure(name, "not PCM");
            channels = ReadU16(bytes, body + 2);
            // Capped before the cast so a huge rate cannot turn negative as an int. The cap,
            // 1048576, still fails the range check below.
            frequency = static_cast<int>(std::min<std::uint32_t>(ReadU32(bytes, body + 4), 1u << 20));
            bits = ReadU16(bytes, body + 14);
        } else if (ChunkIs(bytes, at, "data")) {
            pcm = bytes.subspan(body, size);
        }
        // Chunks are padded to an even size.
        std::size_t next = body + size + (size & 1u);
        // Ends the walk if the sum above wrapped around, which would otherwise send it back over
        // earlier chunks.
        if (next <= at) break;
        at = next;
    }
    if (channels == 0) return DecodeFailure(name, "no format chunk");
    if (channels != 1 && channels != 2) return DecodeFailure(name, "only mono and stereo are supported");
    if (bits != 8 && bits != 16) return DecodeFailure(name, "only 8- and 16-bit samples are supported");
    if (frequency < 1000 || frequency > 192000) return DecodeFailure(name, "sample rate out of range");
    if (!pcm) return DecodeFailure(name, "no data chunk");

    auto data = std::make_shared<AudioClipData>();
    data->name = std::move(name);
    data->frequency = frequency;
    data->channels = channels;
    const std::size_t bytesPerSample = static_cast<std::size_t>(bits / 8);
    // Dividing and multiplying by the channel count drops an incomplete last frame: 10 bytes of
    // 16-bit stereo are 5 samples, of which 4 are kept.
    const std::size_t count = pcm->size() / bytesPerSample / static_cast<std::size_t>(channels) *
                              static_cast<std::size_t>(channels);
    data->samples.resize(count);
    // Both depths end up as signed 16-bit. From 8-bit input, 0 becomes -32768, 128 becomes 0 and
    // 255 becomes 32512.
    for (std::size_t i = 0; i < count; ++i) {
        if (bits == 16)
            data->samples[i] = static_cast<std::int16_t>(ReadU16(*pcm, i * 2));
        else  // 8-bit WAV samples are unsigned around 128
            data->samples[i] = static_cast<std::int16_t>((static_cast<int>((*pcm)[i]) - 128) << 8);
    }
    // Length counts frames, not samples: 88200 stereo samples at 44100 Hz last 1 second.
    data->length = static_cast<float>(static_cast<double>(count / static_cast<std::size_t>(channels)) /
                                      static_cast<double>(frequency));
    return AudioClip(std::move(data));
}

std::filesystem::path Directory() {
    const ClipCache& c = Cache();
    return c.directory ? *c.directory : std::filesystem::path(Application::contentPath()) / "audio";
}

// Clears first, because cached clips and failures belong to the old folder and would otherwise
// keep answering for the same names. This also drops clips made by CreateSilent. An empty path
// restores the default folder.
void SetDirectory(std::filesystem::path dir) {
    Clear();
    if (dir.empty())
        Cache().directory.reset();
    else
        Cache().directory = std::move(dir);
}

// A failed name is remembered, so a missing clip is logged once and not at every play. It is tried
// again only after Clear or SetDirectory.
AudioClip Get(std::string_view name) {
    if (name.empty()) return {};
    ClipCache& c = Cache();
    if (auto it = c.clips.find(name); it != c.clips.end()) return it->second;
    if (c.failed.contains(name)) return {};

    auto fail = [&](const std::string& why) {
        Log::Error("Audio clip " + std::string(name) + " cannot be loaded: " + why);
        c.failed.emplace(name);
        return AudioClip{};
    };
    // Names come from content; a name that climbs out of the clip folder is refused.
    if (name.find('/') != std::string_view::npos || name.find('\\') != std::string_view::npos ||
        name.find("..") != std::string_view::npos)
        return fail("not a plain clip name");
    std::filesystem::path file = Directory() / (std::string(name) + ".wav");
    std::error_code ec;
    auto size = std::filesystem::file_size(file, ec);
    if (ec) return fail(file.string() + ": " + ec.message());
    if (size > kMaxClipFileBytes) return fail(file.string() + " is too large");
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    std::ifstream in(file, std::ios::binary);
    // If the file shrank after its size was taken, the short read sets the fail bit and the clip
    // is refused.
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!in) return fail(file.string() + " cannot be read");
    auto clip = Decode(std::string(name), bytes);
    // Decode has already logged the reason; calling fail() here would report it twice.
    if (!clip) {
        c.failed.emplace(name);
        return {};
    }
    c.clips.emplace(std::string(name), *clip);
    return *clip;
}

// Puts the clip in the cache under its name, replacing one already there, so a later Get returns
// it without touching the disk.
AudioClip CreateSilent(std::string name, float lengthSeconds, int frequency) {
    auto data = std::make_shared<AudioClipData>();
    data->name = name;
    data->frequency = frequency;
    data->channels = 1;
    // A negative length gives an empty clip; 0.5 s at 8000 Hz gives 4000 samples. The stored
    // length is then computed from the whole samples, so it can be slightly shorter than
    // requested.
    data->samples.assign(
        static_cast<std::size_t>(std::max(0.0f, lengthSeconds) * static_cast<float>(frequency)), 0);
    data->length = static_cast<float>(static_cast<double>(data->samples.size()) / frequency);
    AudioClip clip(std::move(data));
    ClipCache& c = Cache();
    c.failed.erase(name);
    c.clips.insert_or_assign(std::move(name), clip);
    return clip;
}

void Clear() {
    Cache().clips.clear();
    Cache().failed.clear();
}

}  // namespace AudioClips

// ---- null backend ---------------------------------------------------------------------------

VoiceId NullAudioBackend::Play(const AudioClip& clip, const VoiceSettings& settings) {
    // An empty clip gets id 0 and leaves no record and no count.
    if (!clip) return 0;
    VoiceId id = nextId_++;
    PlayRecord r;
    r.voice = id;
    r.clip = clip.name();
    r.channel = settings.channel;
    r.startTime = clock_;
    // SetVolume only ever raises maxVolume, so the record still shows the loudest setting after a
    // fade to zero.
    r.volume = r.maxVolume = settings.volume;
    r.loop = settings.loop;
    r.muted = settings.muted;
    r.position = settings.position;

    // The first number counts every play, the second those that start unmuted and above zero
    // volume. Later volume or mute changes don't alter either.
    auto& count = counts_[clip.name()];
    ++count.first;
    if (!settings.muted && settings.volume > 0) ++count.second;

    voices_.emplace(id, Voice{clip, std::move(r)});
    // A clip of no length has played through at once.
    if (clip.length() <= 0 && !settings.loop) Finish(voices_.find(id), false);
    return id;
}

// Moves the record out before the erase destroys it. The caller's iterator, and any reference into
// that voice, are invalid afterwards.
void NullAudioBackend::Finish(std::map<VoiceId, Voice>::iterator it, bool stopped) {
    PlayRecord r = std::move(it->second.record);
    r.playing = false;
    r.stopped = stopped;
    voices_.erase(it);
    history_.push_back(std::move(r));
    if (history_.size() > kHistoryLimit) history_.pop_front();
}

// Searches history from the newest entry back. A pointer to a live record goes stale once the
// voice finishes, and a voice pushed out of the history gives nullptr.
const PlayRecord* NullAudioBackend::Find(VoiceId voice) const {
    if (auto it = voices_.find(voice); it != voices_.end()) return &it->second.record;
    for (auto it = history_.rbegin(); it != history_.rend(); ++it)
        if (it->voice == voice) return &*it;
    return nullptr;
}

// A voice that already ended is left alone, so its record keeps stopped == false.
void NullAudioBackend::Stop(VoiceId voice) {
    if (auto it = voices_.find(voice); it != voices_.end()) Finish(it, true);
}

void NullAudioBackend::SetVolume(VoiceId voice, float volume) {
    auto it = voices_.find(voice);
    if (it == voices_.end()) return;
    it->second.record.volume = volume;
    it->second.record.maxVolume = std::max(it->second.record.maxVolume, volume);
}

void NullAudioBackend::SetMuted(VoiceId voice, bool muted) {
    if (auto it = voices_.find(voice); it != voices_.end()) it->second.record.muted = muted;
}

bool NullAudioBackend::IsPlaying(VoiceId voice) const {
    return voices_.contains(voice);
}

// A looping voice's played time grows past the clip length and is wrapped only here: 7.5 s into a
// 2 s clip reports 1.5. A voice that has ended reports 0.
float NullAudioBackend::PlaybackTime(VoiceId voice) const {
    auto it = voices_.find(voice);
    if (it == voices_.end()) return 0;
    double length = it->second.clip.length();
    double t = it->second.record.played;
    if (length > 0 && t >= length) t = std::fmod(t, length);
    return static_cast<float>(t);
}

void NullAudioBackend::Advance(float realSeconds) {
    if (realSeconds <= 0) return;
    clock_ += realSeconds;
    for (auto it = voices_.begin(); it != voices_.end();) {
        PlayRecord& r = it->second.record;
        double length = it->second.clip.length();
        r.played += realSeconds;
        if (!r.loop && r.played >= length) {
            // A step may overshoot the end; a 1 s clip advanced by 1.5 s records 1 s played.
            r.played = length;
            // Step on before Finish erases the entry; erasing from a std::map invalidates only the
            // erased iterator.
            auto done = it++;
            Finish(done, false);
            continue;
        }
        ++it;
    }
}

int NullAudioBackend::PlayCount(std::string_view clip) const {
    auto it = counts_.find(clip);
    return it == counts_.end() ? 0 : it->second.first;
}

int NullAudioBackend::AudiblePlayCount(std::string_view clip) const {
    auto it = counts_.find(clip);
    return it == counts_.end() ? 0 : it->second.second;
}

// The pointers lead into voices_, so use them before the next call that may finish a voice.
std::vector<const PlayRecord*> NullAudioBackend::Playing() const {
    std::vector<const PlayRecord*> out;
    for (const auto& [id, voice] : voices_) out.push_back(&voice.record);
    return out;
}

// Voices still playing are kept and enter the history when they end, but their plays are gone from
// the counts.
void NullAudioBackend::ClearHistory() {
    history_.clear();
    counts_.clear();
}

// ---- the installed backend ----------------------------------------------------------------

namespace {
// Created on first use and never left null: SetBackend swaps a null argument for a new
// NullAudioBackend, so backend() can dereference without a check.
std::unique_ptr<AudioBackend>& Installed() {
    static std::unique_ptr<AudioBackend> backend = std::make_unique<NullAudioBackend>();
    return backend;
}
}  // namespace

namespace Audio {

AudioBackend& backend() {
    return *Installed();
}

// The previous backend is destroyed here along with its voices, so references from backend() and
// pointers to its records must not be kept across this call.
AudioBackend& SetBackend(std::unique_ptr<AudioBackend> b) {
    Installed() = b ? std::move(b) : std::make_unique<NullAudioBackend>();
    return *Installed();
}

// Gives nullptr when the installed backend is of another kind.
NullAudioBackend* nullBackend() {
    return dynamic_cast<NullAudioBackend*>(Installed().get());
}

void Advance(float realSeconds) {
    backend().Advance(realSeconds);
}

VoiceId PlayClipAtPoint(const AudioClip& clip, Vector3 position, float volume) {
    VoiceSettings s;
    // Clamped here because NullAudioBackend::Play records the volume as given.
    s.volume = Mathf::Clamp01(volume);
    s.position = position;
    s.channel = "PlayClipAtPoint";
    AudioSystem::EnsureInCurrentWorld();
    return backend().Play(clip, s);
}

}  // namespace Audio

}  // namespace engine
