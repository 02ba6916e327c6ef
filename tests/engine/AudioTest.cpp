// Clips from WAV bytes and content, the null backend's clocks and records, and sources in a World.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/AudioSource.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Time.h"
#include "engine/World.h"

using namespace engine;

namespace {

// WAV numbers are little-endian, so the low byte goes first: 8000 is 0x1F40 and is written as 40
// 1F.
void Put16(std::vector<std::uint8_t>& b, unsigned v) {
    b.push_back(static_cast<std::uint8_t>(v & 0xff));
    b.push_back(static_cast<std::uint8_t>((v >> 8) & 0xff));
}
void Put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
    Put16(b, v & 0xffff);
    Put16(b, v >> 16);
}
// Chunk ids are exactly four bytes with no terminator, so shorter names carry their own padding,
// as in "fmt ".
void PutId(std::vector<std::uint8_t>& b, const char* id) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(id[i]));
}

// The defaults describe a valid file, and each test overrides only what it wants to vary.
// Designated initializers must follow the order of declaration, so reordering fields breaks the
// callers.
struct WavSpec {
    unsigned format = 1, channels = 1, rate = 8000, bits = 16;
    std::uint32_t dataBytes = 1600;  // 0.1 s of mono 16-bit at 8 kHz
    std::int64_t declaredData = -1;  // data chunk size to write; -1: the real one
    bool withFormat = true, withData = true;
};

std::vector<std::uint8_t> MakeWav(const WavSpec& s) {
    std::vector<std::uint8_t> b;
    PutId(b, "RIFF");
    // The RIFF size stays 0, yet clips built here are expected to decode, so the decoder must not
    // depend on it.
    Put32(b, 0);
    PutId(b, "WAVE");
    if (s.withFormat) {
        PutId(b, "fmt ");
        Put32(b, 16);
        Put16(b, s.format);
        Put16(b, s.channels);
        Put32(b, s.rate);
        // Bytes per second, then bytes per frame: the defaults give 8000 * 1 * 16 / 8 = 16000 and
        // 1 * 16 / 8 = 2.
        Put32(b, s.rate * s.channels * s.bits / 8);
        Put16(b, s.channels * s.bits / 8);
        Put16(b, s.bits);
    }
    PutId(b, "LIST");  // an unknown chunk of odd size, padded: must be skipped
    // The declared size is 3 while four bytes follow, as RIFF chunks are padded to an even length.
    // A reader that moves on by 3 would look for the next chunk id one byte too early.
    Put32(b, 3);
    b.insert(b.end(), {'a', 'b', 'c', 0});
    if (s.withData) {
        PutId(b, "data");
        // Only the size field changes with declaredData; the bytes that follow still number
        // dataBytes. This is how a truncated file is made.
        Put32(b, s.declaredData >= 0 ? static_cast<std::uint32_t>(s.declaredData) : s.dataBytes);
        // A repeating pattern that wraps at 256. Its first byte is 0, which the 8-bit check in the
        // decoding test relies on.
        for (std::uint32_t i = 0; i < s.dataBytes; ++i) b.push_back(static_cast<std::uint8_t>(i * 7));
    }
    return b;
}

// Gives each test a new null backend and its own World, so voices, history and play counts start
// from nothing. The world's steps drive the audio clock, while some tests advance the backend by
// hand instead.
class AudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Audio owns the backend; the fixture keeps a plain pointer to reach the recording
        // functions. The cast holds because the object passed in is a NullAudioBackend.
        backend = static_cast<NullAudioBackend*>(&Audio::SetBackend(std::make_unique<NullAudioBackend>()));
    }
    // The clip directory is static state, so it is put back after every test, including the one
    // that moves it.
    void TearDown() override { AudioClips::SetDirectory({}); }

    // Frames of 0.1 s of real time.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.Step(0.1);
    }

    World world;
    NullAudioBackend* backend = nullptr;
};

TEST_F(AudioTest, DecodesPcmWavAndRefusesDamagedFiles) {
    auto clip = AudioClips::Decode("tone", MakeWav({}));
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->name(), "tone");
    EXPECT_EQ(clip->channels(), 1);
    EXPECT_EQ(clip->frequency(), 8000);
    // 1600 bytes at two bytes per sample make 800 samples, and 800 / 8000 Hz is 0.1 s.
    EXPECT_EQ(clip->samples().size(), 800u);
    EXPECT_FLOAT_EQ(clip->length(), 0.1f);

    // 8-bit stereo: unsigned samples around 128, length counts frames not samples.
    auto stereo = AudioClips::Decode("st", MakeWav({.channels = 2, .bits = 8, .dataBytes = 1600}));
    ASSERT_TRUE(stereo);
    // 1600 bytes over two one-byte channels are 800 frames, again 0.1 s. Counting samples instead
    // would give 0.2 s.
    EXPECT_FLOAT_EQ(stereo->length(), 0.1f);
    // The first byte is 0; less the midpoint 128 it is -128, and scaled to 16 bits it becomes
    // -32768.
    EXPECT_EQ(stereo->samples()[0], static_cast<std::int16_t>(-128 << 8));

    // A data chunk cut short keeps what is there.
    auto cut = AudioClips::Decode("cut", MakeWav({.declaredData = 100000}));
    ASSERT_TRUE(cut);
    // The header promises 100000 bytes but 1600 are present, so the length must come from the
    // bytes found.
    EXPECT_FLOAT_EQ(cut->length(), 0.1f);

    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<std::uint8_t> noHeader = {'R', 'I', 'F', 'F'};
    const std::vector<Case> damaged = {
        {"empty", {}},
        {"no header", noHeader},
        {"not pcm", MakeWav({.format = 3})},
        {"24 bit", MakeWav({.bits = 24})},
        {"six channels", MakeWav({.channels = 6})},
        {"no format", MakeWav({.withFormat = false})},
        {"no data", MakeWav({.withData = false})},
        {"zero rate", MakeWav({.rate = 0})},
    };
    for (const Case& c : damaged) {
        // A new capture per case keeps one file's error from satisfying the check for the next.
        // The message must contain the clip name given to Decode.
        LogCapture log;
        EXPECT_FALSE(AudioClips::Decode(c.name, c.bytes)) << c.name;
        EXPECT_TRUE(log.Contains(LogLevel::Error, c.name)) << c.name;
    }
}

TEST_F(AudioTest, ContentClipsLoadByNameAndBadNamesAreReportedOnce) {
    AudioClip click = AudioClips::Get("ui_click");
    ASSERT_TRUE(click);
    EXPECT_GT(click.length(), 0.0f);
    EXPECT_EQ(AudioClips::Get("ui_click"), click);  // cached: the same asset

    LogCapture log;
    EXPECT_FALSE(AudioClips::Get("no_such_clip"));
    EXPECT_FALSE(AudioClips::Get("no_such_clip"));
    // The second lookup of the same missing name fails as well, but without another line in the
    // log.
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_FALSE(AudioClips::Get("../audio/ui_click"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "not a plain clip name"));
    EXPECT_FALSE(AudioClips::Get(""));  // "no sound": silent
    // One line for the missing name and one for the path.
    EXPECT_EQ(log.lines().size(), 2u);
}

TEST_F(AudioTest, ClipFieldLoadsByNameAndNamesABadOne) {
    AudioClip clip;
    const nlohmann::json good = {{"clip", "ui_click"}}, missing = {{"clip", "missing_clip"}};
    auto v = FieldVisitor::ForLoad(good, nullptr, "test asset");
    v.Field("clip", clip);
    EXPECT_EQ(clip.name(), "ui_click");

    LogCapture log;
    auto bad = FieldVisitor::ForLoad(missing, nullptr, "test asset");
    // The field already holds "ui_click" from the first load, so a failed load that cleared it
    // would be noticed.
    bad.Field("clip", clip);
    EXPECT_EQ(clip.name(), "ui_click");  // a misfit keeps the value
    EXPECT_TRUE(log.Contains(LogLevel::Error, "missing_clip"));
}

TEST_F(AudioTest, NullBackendEndsVoicesAtTheirLengthAndKeepsLoopsGoing) {
    AudioClip half = AudioClips::CreateSilent("half", 0.5f);
    VoiceId once = backend->Play(half, {});
    VoiceSettings looping;
    looping.loop = true;
    VoiceId loop = backend->Play(half, looping);
    VoiceId stopped = backend->Play(half, {});

    backend->Advance(0.2f);
    backend->Stop(stopped);
    EXPECT_NEAR(backend->PlaybackTime(once), 0.2f, 1e-5);
    // Now 0.6 s have passed for the voices not stopped, more than the clip's 0.5 s.
    backend->Advance(0.4f);

    EXPECT_FALSE(backend->IsPlaying(once));
    // Played time is capped at the clip length, 0.5 and not 0.6. The stopped flag stays false,
    // which tells a natural end from a call to Stop.
    EXPECT_DOUBLE_EQ(backend->Find(once)->played, 0.5);
    EXPECT_FALSE(backend->Find(once)->stopped);
    EXPECT_TRUE(backend->IsPlaying(loop));
    EXPECT_NEAR(backend->PlaybackTime(loop), 0.1f, 1e-5);  // wrapped
    EXPECT_TRUE(backend->Find(stopped)->stopped);
    // Frozen at the moment of Stop: the later 0.4 s are not added.
    EXPECT_NEAR(backend->Find(stopped)->played, 0.2, 1e-6);
    EXPECT_EQ(backend->PlayCount("half"), 3);
    EXPECT_EQ(backend->Playing().size(), 1u);
    EXPECT_EQ(backend->Play(AudioClip{}, {}), 0u);  // the empty clip plays nothing
}

TEST_F(AudioTest, NullBackendHistoryIsBoundedButCountsEverything) {
    AudioClip blip = AudioClips::CreateSilent("blip", 0.01f);
    // 100 more plays than the history holds. Each advance of 0.02 s outlasts the 0.01 s clip, so
    // every voice has ended before the next begins.
    const int plays = static_cast<int>(NullAudioBackend::kHistoryLimit) + 100;
    for (int i = 0; i < plays; ++i) {
        backend->Play(blip, {});
        backend->Advance(0.02f);
    }
    EXPECT_EQ(backend->history().size(), NullAudioBackend::kHistoryLimit);
    EXPECT_EQ(backend->PlayCount("blip"), plays);
}

TEST_F(AudioTest, SourceVolumeAndMuteReachPlayingVoices) {
    AudioClip clip = AudioClips::CreateSilent("long", 10.0f);
    auto& source = GameObject::Create("Effects").AddComponent<AudioSource>();
    source.SetVolume(0.5f);
    // Source volume times one-shot scale: 0.5 * 0.5 = 0.25. It is played before the main voice so
    // that it comes first in Playing().
    source.PlayOneShot(clip, 0.5f);
    source.SetClip(clip);
    source.Play();
    ASSERT_EQ(backend->Playing().size(), 2u);
    const PlayRecord* shot = backend->Playing().front();  // oldest first: the one-shot
    EXPECT_FLOAT_EQ(shot->volume, 0.25f);

    source.SetVolume(1.0f);
    source.SetMute(true);
    for (const PlayRecord* r : backend->Playing()) EXPECT_TRUE(r->muted);
    // The one-shot keeps its own scale, so the new source volume gives 1.0 * 0.5, while the main
    // voice follows the source directly.
    EXPECT_FLOAT_EQ(backend->Find(shot->voice)->volume, 0.5f);
    EXPECT_FLOAT_EQ(backend->Find(source.mainVoice())->volume, 1.0f);

    // A muted one-shot still plays (silently): it is counted but not as audible.
    source.PlayOneShot(clip);
    EXPECT_EQ(backend->PlayCount("long"), 3);
    // The first two plays began unmuted and still count as audible, although they were muted
    // later.
    EXPECT_EQ(backend->AudiblePlayCount("long"), 2);

    // Deactivating the object ends its one-shots as well as the main voice.
    source.gameObject().SetActive(false);
    EXPECT_TRUE(backend->Playing().empty());
    EXPECT_FALSE(source.isPlaying());
}

TEST_F(AudioTest, SoundKeepsRealTimeWhileTheGameIsPaused) {
    AudioClip clip = AudioClips::CreateSilent("two", 2.0f);
    auto& source = GameObject::Create("Music").AddComponent<AudioSource>();
    source.SetClip(clip);
    source.Play();
    Time::SetTimeScale(0.0f);
    // Ten frames of 0.1 s make 1.0 s of sound even though game time stands still.
    Frames(10);
    EXPECT_NEAR(source.time(), 1.0f, 1e-4);
    // Brings the total to 2.1 s. The extra frame past the 2 s length keeps rounding of 0.1 from
    // deciding the result.
    Frames(11);
    EXPECT_FALSE(source.isPlaying());
    Time::SetTimeScale(1.0f);
}

TEST_F(AudioTest, PositionalOneShotsRecordWhereTheyPlayed) {
    VoiceId id = Audio::PlayClipAtPoint(AudioClips::CreateSilent("roar", 1.0f), {1, 2, 3}, 0.7f);
    const PlayRecord* r = backend->Find(id);
    ASSERT_NE(r, nullptr);
    ASSERT_TRUE(r->position);
    EXPECT_EQ(*r->position, (Vector3{1, 2, 3}));
    EXPECT_FLOAT_EQ(r->volume, 0.7f);
    Frames(11);  // the world advances the audio clock on its own
    EXPECT_FALSE(backend->IsPlaying(id));
}

TEST_F(AudioTest, ClipDirectoryCanBeMovedForTests) {
    // The process id keeps test processes that run at the same time out of each other's directory.
    auto dir = std::filesystem::temp_directory_path() / ("vexlings_audio_test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    auto bytes = MakeWav({});
    // The temporary stream closes at the end of the statement, so the whole file is on disk before
    // Get reads it.
    std::ofstream(dir / "made.wav", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    AudioClips::SetDirectory(dir);
    EXPECT_FLOAT_EQ(AudioClips::Get("made").length(), 0.1f);
    std::filesystem::remove_all(dir);
}

}  // namespace
