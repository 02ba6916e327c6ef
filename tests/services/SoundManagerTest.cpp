// The music rotation's repeat rule and pool growth, effect gating, switches and first-start values.
#include <string>
#include <vector>

#include "data/SaveData.h"  // the hero kinds the hurt voices are chosen by
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/PlayerPrefs.h"
#include "services/AdsManager.h"
#include "services/AnalyticsManager.h"
#include "services/LanguageManager.h"
#include "services/SoundManager.h"
#include "tests/services/ServiceFixture.h"

namespace {

using engine::AudioClip;
using engine::AudioClips::CreateSilent;

// Fixture for the music rotation, effects and mute switches. Silent clips of known length stand in
// for real ones, and the null audio backend records every voice, so tests check what was played by
// clip name, channel and volume.
class SoundManagerTest : public ServiceFixture {
protected:
    // Gives the manager clips and a buff delay but does not read the stored settings. Tests that
    // depend on switches or volumes call GetSavedInfo themselves, after writing any preferences.
    // The audio sources already exist once the component is added, with no frame needed.
    SoundManager& MakeManager() {
        auto& m = engine::GameObject::Create("Sound").AddComponent<SoundManager>();
        m.healSound = CreateSilent("heal", 0.5f);
        m.buffSound = CreateSilent("buff", 0.1f);
        m.buffPlayDelay = 1.0f;
        m.clickSound = CreateSilent("click", 0.05f);
        m.stepsLoopSource->SetClip(CreateSilent("steps", 0.4f));
        m.survivorsTakeDamage.maleSounds = {CreateSilent("male", 0.2f)};
        m.survivorsTakeDamage.femaleSounds = {CreateSilent("female", 0.2f)};
        return m;
    }
    // Clip names of the music channel's voices, in start order.
    std::vector<std::string> MusicPlayed(const SoundManager& m) {
        std::vector<std::string> out;
        // Finished voices are in the history and current ones in Playing. Adding them in that
        // order keeps start order, since music tracks follow one another.
        for (const auto& r : audio->history())
            if (IsMusic(m, r)) out.push_back(r.clip);
        for (const auto* r : audio->Playing())
            if (IsMusic(m, *r)) out.push_back(r->clip);
        return out;
    }
    static bool IsMusic(const SoundManager& m, const engine::PlayRecord& r) {
        // Three conditions pick out music: the channel named after the manager's object, no
        // looping, which leaves out footsteps, and a clip name starting with "track". The rfind
        // call with position 0 is a prefix test, so music clips in these tests must keep that
        // prefix.
        return r.channel == m.gameObject().name && !r.loop && r.clip.rfind("track", 0) == 0;
    }
    // Length of the longest stretch of equal neighbours. For A, A, B the run goes 1, 2, 1 and the
    // result is 2; an empty list gives 0.
    static int LongestRun(const std::vector<std::string>& v) {
        int best = 0, run = 0;
        for (std::size_t i = 0; i < v.size(); ++i) {
            run = i > 0 && v[i] == v[i - 1] ? run + 1 : 1;
            best = std::max(best, run);
        }
        return best;
    }
};

// Tracks of 2.5 s fade out at once: a track takes 50 frames in and 50 out.
constexpr float kShortTrack = 2.5f;
// The 100 frames of fading plus two to spare for the change to the next track.
constexpr int kFramesPerTrack = 102;

TEST_F(SoundManagerTest, RotationNeverDrawsTheSameClipAFourthTimeInARow) {
    SoundManager& m = MakeManager();
    m.menuMusic = {{CreateSilent("trackA", kShortTrack), 1.0f}, {CreateSilent("trackB", kShortTrack), 1.0f}};
    m.PlayMusic(m.menuMusic[0].clip);
    // 20400 frames, enough for about 200 tracks. The world's fixed seed keeps the draws
    // repeatable.
    Frames(kFramesPerTrack * 200);
    auto played = MusicPlayed(m);
    // A lower bound well under 200 leaves room for small changes in timing, yet is long enough for
    // runs of three to turn up.
    ASSERT_GE(played.size(), 150u);
    EXPECT_EQ(LongestRun(played), 3);  // three in a row happen; a fourth never does
}

TEST_F(SoundManagerTest, DuplicatePoolEntriesCanStillRepeatAClip) {
    SoundManager& m = MakeManager();
    AudioClip only = CreateSilent("trackA", kShortTrack);
    // Both entries hold the same clip, so whichever one is drawn, the clip repeats. The repeat
    // rule cannot help here and the music must simply go on.
    m.menuMusic = {{only, 1.0f}, {only, 1.0f}};
    m.PlayMusic(only);
    Frames(kFramesPerTrack * 6);
    auto played = MusicPlayed(m);
    // About six tracks fit in the 612 frames, and five in a row is already beyond the normal limit
    // of three.
    EXPECT_GE(LongestRun(played), 5);
    // The counter goes on past 2 when there is no different clip to change to.
    EXPECT_GT(m.musicRepeatCount(), 2);
}

TEST_F(SoundManagerTest, TrackFadesToItsMaximumAndInGameTracksJoinThePool) {
    SoundManager& m = MakeManager();
    m.menuMusic = {{CreateSilent("trackMenu", 4.0f), 0.6f}};
    m.inGameMusic = {{CreateSilent("trackGame", 4.0f), 0.8f}};
    m.PlayMusic(m.menuMusic[0].clip);
    // One menu track plus one in-game track. PlayMusic appends the in-game list to the menu list
    // itself, so the pool must not be taken as fixed after this call.
    EXPECT_EQ(m.menuMusic.size(), 2u);  // grown at the first track start
    // 0.6 / 0.02 = 30 frames to reach the maximum; the ten extra frames show that the volume stops
    // there.
    Frames(40);
    EXPECT_FLOAT_EQ(m.musicSource->volume(), 0.6f);  // 30 steps of 0.02, then held
    Frames(kFramesPerTrack * 20);
    EXPECT_GT(m.menuMusic.size(), 10u);  // grows by the in-game list at every start
    auto played = MusicPlayed(m);
    EXPECT_NE(std::find(played.begin(), played.end(), "trackGame"), played.end());
    // The first voice to finish is the menu track. Its recorded peak proves the volume did not
    // pass 0.6 at any time in its life, not just at the frame checked above.
    const engine::PlayRecord* first = audio->Find(audio->history().front().voice);
    EXPECT_FLOAT_EQ(first->maxVolume, 0.6f);
}

TEST_F(SoundManagerTest, HealSoundIsDroppedWhilePlayingAndBuffWithinItsDelay) {
    SoundManager& m = MakeManager();
    m.PlayHealSound();
    m.PlayHealSound();
    Frames(20);  // 0.33 s: still playing
    m.PlayHealSound();
    EXPECT_EQ(audio->PlayCount("heal"), 1);
    // 20 + 15 = 35 frames, or 0.58 s, so the 0.5 s clip has ended and the sound may play again.
    Frames(15);  // past the clip's 0.5 s
    m.PlayHealSound();
    EXPECT_EQ(audio->PlayCount("heal"), 2);

    m.PlayBuffSound();
    // The buff clip lasts only 0.1 s, or six frames. After 30 frames, 0.5 s have passed, so only
    // the 1.0 s delay can be what blocks the second call.
    Frames(30);  // the clip is over, the delay is not
    m.PlayBuffSound();
    EXPECT_EQ(audio->PlayCount("buff"), 1);
    // 30 + 35 = 65 frames, or 1.08 s, just past the delay.
    Frames(35);
    m.PlayBuffSound();
    EXPECT_EQ(audio->PlayCount("buff"), 2);
}

TEST_F(SoundManagerTest, FirstStartStoresSwitchesOnAndFullVolume) {
    SoundManager& m = MakeManager();
    m.GetSavedInfo();
    // The default of -1 tells a stored 0 from a missing entry. The value is a muted flag, so 0
    // means the switch is on.
    EXPECT_EQ(engine::PlayerPrefs::GetInt("MusicMuted", -1), 0);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("SoundMuted", -1), 0);
    EXPECT_FLOAT_EQ(engine::PlayerPrefs::GetFloat("MusicVolume"), 1.0f);
    EXPECT_FLOAT_EQ(engine::PlayerPrefs::GetFloat("SoundVolume"), 1.0f);
    EXPECT_FALSE(m.musicIsMuted);
    EXPECT_FALSE(m.soundIsMuted);
    EXPECT_FLOAT_EQ(m.soundSource->volume(), 1.0f);
}

TEST_F(SoundManagerTest, StoredSwitchesAreReadAndOutOfRangeVolumesKeptSane) {
    engine::PlayerPrefs::SetInt("MusicMuted", 1);
    engine::PlayerPrefs::SetInt("SoundMuted", 0);
    // Above the valid range, so it must be read as 1.0, while the 0.25 below is in range and kept.
    engine::PlayerPrefs::SetFloat("MusicVolume", 7.0f);
    engine::PlayerPrefs::SetFloat("SoundVolume", 0.25f);
    SoundManager& m = MakeManager();
    m.GetSavedInfo();
    EXPECT_TRUE(m.musicIsMuted);
    EXPECT_TRUE(m.musicSource->mute());
    EXPECT_FALSE(m.soundSource->mute());
    EXPECT_FLOAT_EQ(m.musicVolume, 1.0f);
    EXPECT_FLOAT_EQ(m.soundVolume, 0.25f);
    m.PlayClickSound();
    // Stops the test before front() is called on an empty list. The count of one also shows that
    // no music voice runs while music is muted.
    ASSERT_EQ(audio->Playing().size(), 1u);
    EXPECT_FLOAT_EQ(audio->Playing().front()->volume, 0.25f);  // -1: the player's sound volume
}

TEST_F(SoundManagerTest, MutingSoundSilencesFootstepsAndMutingMusicLeavesEffects) {
    SoundManager& m = MakeManager();
    m.GetSavedInfo();
    m.PlayStepsSound(true);
    m.PlayStepsSound(true);  // already playing: not restarted
    EXPECT_EQ(audio->PlayCount("steps"), 1);

    m.MuteMusic();
    EXPECT_TRUE(m.musicSource->mute());
    m.PlaySound(m.clickSound, 1.0f);
    // Counts audible plays only, so a click that was started but muted would fail here.
    EXPECT_EQ(audio->AudiblePlayCount("click"), 1);

    m.MuteSound();
    EXPECT_EQ(engine::PlayerPrefs::GetInt("SoundMuted"), 1);
    EXPECT_TRUE(m.stepsLoopSource->mute());
    // The voice already running has to be muted as well, not only its source, or the current
    // footsteps would still be heard.
    EXPECT_TRUE(audio->Find(m.stepsLoopSource->mainVoice())->muted);
    m.PlaySound(m.clickSound, 1.0f);
    EXPECT_EQ(audio->PlayCount("click"), 1);  // dropped, not played muted

    m.PlayStepsSound(false);
    // Muting left the loop running silently; it is this explicit stop that ends it.
    EXPECT_FALSE(m.stepsLoopSource->isPlaying());
}

TEST_F(SoundManagerTest, MuteAllAndUnMuteAllRestoreTheSwitches) {
    SoundManager& m = MakeManager();
    m.GetSavedInfo();
    m.MuteAll();
    EXPECT_TRUE(m.soundIsMuted);
    EXPECT_TRUE(m.musicSource->mute() && m.soundSource->mute() && m.stepsLoopSource->mute());
    // The switches were on before MuteAll, as stored at first start, so everything is expected to
    // be audible again.
    m.UnMuteAll();
    EXPECT_FALSE(m.soundIsMuted);
    EXPECT_FALSE(m.musicSource->mute() || m.soundSource->mute() || m.stepsLoopSource->mute());
}

TEST_F(SoundManagerTest, HurtSoundsFollowTheHeroKind) {
    SoundManager& m = MakeManager();
    m.GetSavedInfo();
    struct Case {
        HeroType type;
        const char* clip;
    };
    for (Case c :
         {Case{HeroType::MEDIC, "female"}, Case{HeroType::COOK, "female"}, Case{HeroType::PISTOL, "female"},
          Case{HeroType::AUTOMATIC, "male"}, Case{HeroType::SNIPER, "male"}, Case{HeroType::SMG, "male"}}) {
        // Several cases share a clip, so each compares with the count just before its own call.
        // Each list holds a single clip, which makes the choice within a list certain.
        int before = audio->PlayCount(c.clip);
        m.PlaySurvivorTakeDamage(c.type);
        EXPECT_EQ(audio->PlayCount(c.clip), before + 1) << c.clip;
    }
}

TEST_F(SoundManagerTest, ShippedTemplateWiresItsChannelsAndClips) {
    // Starts before the template is fetched, so that errors from loading it are caught too.
    engine::LogCapture log;
    engine::GameObject* original = engine::Templates::Get("SoundManager");
    ASSERT_NE(original, nullptr);
    auto& m = *engine::Instantiate(*original).GetComponent<SoundManager>();
    for (const auto& line : log.lines()) EXPECT_NE(line.level, engine::LogLevel::Error) << line.text;
    EXPECT_EQ(m.musicSource->gameObject().name, "Music");
    EXPECT_TRUE(m.stepsLoopSource->loop());
    EXPECT_TRUE(m.healSound && m.buffSound && m.clickSound && m.claimSound);
    EXPECT_EQ(m.survivorsTakeDamage.femaleSounds.size(), 3u);
    // Reading the stored settings also starts the menu music; until then nothing has asked for a
    // track.
    m.GetSavedInfo();
    EXPECT_TRUE(m.musicSource->isPlaying());
    EXPECT_EQ(m.musicSource->clip().name().rfind("menu_theme_", 0), 0u);
}

// The service managers' shipped templates load without a content error and become the instance.
TEST_F(SoundManagerTest, OtherServiceTemplatesLoadCleanly) {
    engine::LogCapture log;
    for (const char* name : {"AdsManager", "AnalyticsManager", "LanguageManager"}) {
        engine::GameObject* original = engine::Templates::Get(name);
        ASSERT_NE(original, nullptr) << name;
        engine::Instantiate(*original);
    }
    for (const auto& line : log.lines()) EXPECT_NE(line.level, engine::LogLevel::Error) << line.text;
    EXPECT_NE(AdsManager::instance, nullptr);
    EXPECT_NE(AnalyticsManager::instance, nullptr);
    // Stops the test here on a null instance, because the next line dereferences it.
    ASSERT_NE(LanguageManager::instance, nullptr);
    // An exact count, so adding or removing a shipped language means changing this number.
    EXPECT_EQ(LanguageManager::instance->languages.size(), 5u);
}

}  // namespace
