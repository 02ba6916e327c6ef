/*
 * Tests a typed key-value store that lives in a text file, and the static facade over it, against
 * real files in a temporary directory made for each test. The usual pattern is to save with one
 * store, or write the file by hand, and then open a second store on the same directory to see what
 * the disk really holds. Cases that need lost privileges, a size limit or a violent death run in a
 * forked child, whose exit code or leftover files the parent checks. Where log messages matter,
 * the capture has to exist before the call that is expected to log.
 */
#include "engine/PlayerPrefs.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/Log.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

class PlayerPrefsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X's in place, so it needs a writable string, and the directory's
        // name is known only after the call.
        std::string pattern = (fs::temp_directory_path() / "vexlings-prefs-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override {
        // The facade's current store is shared by the whole process; dropping it before the
        // directory is removed keeps it from reaching into the next test.
        PlayerPrefs::Reset();
        fs::remove_all(dir);
    }

    fs::path storeFile() const { return dir / PreferenceStore::kFileName; }
    // A store holding Coins 1 whose directory only its owner (root) may write: a save made by anybody
    // else fails.
    void SaveCoinsThatNobodyMayReplace() const {
        {
            // The inner scope ends this store before the permissions change, so it has no part in
            // what follows.
            PreferenceStore store(dir);
            store.SetInt("Coins", 1);
            ASSERT_TRUE(store.Save());
        }
        // Others may list and enter the directory but not create or rename anything in it. The
        // file itself stays writable to them, so a save fails because it needs a new name in the
        // directory, not because of the file's own mode.
        fs::permissions(dir, fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
        fs::permissions(storeFile(), fs::perms::owner_all | fs::perms::others_all);
    }
    void WriteStoreFile(const std::string& text) const {
        // Binary mode keeps line ends and NUL bytes as given. The unnamed stream closes at the end
        // of the statement, so the text is complete on disk before a store opens it.
        std::ofstream(storeFile(), std::ios::binary) << text;
    }
    // Directory iteration has no fixed order, so callers may not assume that the first entry is
    // the oldest.
    std::vector<fs::path> MovedAside() const {
        std::vector<fs::path> found;
        for (const auto& e : fs::directory_iterator(dir))
            if (e.path().filename().string().starts_with("prefs.txt.damaged-")) found.push_back(e.path());
        return found;
    }
    static std::string ReadFile(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    fs::path dir;
};

TEST_F(PlayerPrefsTest, ValuesSurviveARestartExactly) {
    // The raw bytes entry needs the s suffix: as a plain literal it would end at its NUL, after
    // three characters.
    const std::vector<std::pair<std::string, std::string>> texts = {
        {"empty", ""},
        {"lines and quotes", "line one\nline \"two\"\r\n\ttabbed \\ back\\slash"},
        {"non-ASCII", "Überlebende 생존자 幸存者 🧟"},
        {"raw bytes", "nul\0byte \xff\xfe bad utf8 \xc3"s},
        {"key with \"quotes\" = and\nnewline", "v"},
        {"/home/user/.local/share/vexlings/PlayerData.dat", "AAEAAAD/////AQAAAAAAAAAMAgAAAE"},
    };
    const std::vector<std::pair<std::string, float>> floats = {
        {"tenth", 0.1f},
        {"negative zero", -0.0f},
        {"denormal", std::numeric_limits<float>::denorm_min()},
        {"max", std::numeric_limits<float>::max()},
        {"lowest", std::numeric_limits<float>::lowest()},
        {"inf", std::numeric_limits<float>::infinity()},
        {"-inf", -std::numeric_limits<float>::infinity()},
        {"third", 1.0f / 3.0f},
    };
    const std::vector<std::pair<std::string, int>> ints = {
        {"zero", 0}, {"min", std::numeric_limits<int>::min()}, {"max", std::numeric_limits<int>::max()}};
    {
        PreferenceStore store(dir);
        for (const auto& [k, v] : texts) store.SetString(k, v);
        // The prefixes keep the groups apart: both the floats and the ints have an entry named
        // "max", and without them the later set would replace the earlier one.
        for (const auto& [k, v] : floats) store.SetFloat("f " + k, v);
        for (const auto& [k, v] : ints) store.SetInt("i " + k, v);
        store.SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
        ASSERT_TRUE(store.Save());
    }
    PreferenceStore reopened(dir);
    // The fallback differs from every stored text, so the empty string that was saved can't be
    // confused with a key that got lost.
    for (const auto& [k, v] : texts) EXPECT_EQ(reopened.GetString(k, "missing"), v) << k;
    for (const auto& [k, v] : floats) {
        const float got = reopened.GetFloat("f " + k, 42.0f);
        // Comparing bits is stricter than ==, which would accept 0.0 for the saved -0.0.
        EXPECT_EQ(std::bit_cast<std::uint32_t>(got), std::bit_cast<std::uint32_t>(v)) << k << " read " << got;
    }
    for (const auto& [k, v] : ints) EXPECT_EQ(reopened.GetInt("i " + k, 42), v) << k;
    // NaN is unequal even to itself, so it is kept out of the table and checked on its own.
    EXPECT_TRUE(std::isnan(reopened.GetFloat("nan")));
    // The 1 is the separate NaN entry: 6 + 8 + 3 + 1 = 18 keys.
    EXPECT_EQ(reopened.size(), texts.size() + floats.size() + ints.size() + 1);
    EXPECT_TRUE(MovedAside().empty());

    // Human-readable: floats in their shortest form, text as written.
    const std::string onDisk = ReadFile(storeFile());
    EXPECT_NE(onDisk.find("float \"f tenth\" 0.1\n"), std::string::npos) << onDisk;
    EXPECT_NE(onDisk.find("Überlebende 생존자"), std::string::npos);
}

TEST_F(PlayerPrefsTest, TypedGettersDeletionAndUnsavedChanges) {
    PreferenceStore store(dir);
    store.SetInt("Coins", 5);
    store.SetString("Name", "Ana");
    store.SetFloat("Volume", 0.5f);
    EXPECT_EQ(store.GetString("Coins", "dflt"), "dflt");  // another type gives the fallback
    EXPECT_EQ(store.GetInt("Volume", -1), -1);
    EXPECT_EQ(store.GetFloat("Name", 2.5f), 2.5f);
    EXPECT_EQ(store.GetInt("Missing"), 0);
    EXPECT_EQ(store.GetString("Missing"), "");
    EXPECT_TRUE(store.HasKey("Coins"));

    store.SetString("Coins", "many");  // a set replaces the type too
    EXPECT_EQ(store.GetInt("Coins", -1), -1);
    EXPECT_EQ(store.GetString("Coins"), "many");
    store.DeleteKey("Name");
    // Deleting a key that is already gone must do no harm.
    store.DeleteKey("Name");
    EXPECT_FALSE(store.HasKey("Name"));
    ASSERT_TRUE(store.Save());

    // Neither this value nor the DeleteAll after it is saved, so the second store still finds the
    // state of the last Save: Coins and Volume, without Name.
    store.SetInt("Unsaved", 1);
    store.DeleteAll();
    EXPECT_EQ(store.size(), 0u);
    PreferenceStore other(dir);  // only Save reaches the disk
    EXPECT_EQ(other.GetString("Coins"), "many");
    EXPECT_EQ(other.GetFloat("Volume"), 0.5f);
    EXPECT_FALSE(other.HasKey("Unsaved"));
    EXPECT_FALSE(other.HasKey("Name"));
}

TEST_F(PlayerPrefsTest, LeftoverTemporariesOfDeadProcessesGoAndThoseOfLiveOnesStay) {
    {
        PreferenceStore store(dir);
        store.SetInt("Coins", 100);
        ASSERT_TRUE(store.Save());
    }
    // The child exits at once and is reaped, which leaves a process id that belonged to a real
    // process but no longer names a running one. The temporary's name carries that id, and opening
    // a store uses it to decide which leftovers to delete.
    const pid_t gone = ::fork();
    if (gone == 0) ::_exit(0);
    ::waitpid(gone, nullptr, 0);
    const fs::path dead = dir / ("prefs.txt.tmp-" + std::to_string(gone) + "-0");
    // The parent of the test process stands in for another live process that is in the middle of a
    // save.
    const fs::path live = dir / ("prefs.txt.tmp-" + std::to_string(::getppid()) + "-0");
    // The text breaks off inside a string, like an interrupted write. Its 9999 would show up in
    // place of 100 if a temporary were ever loaded.
    for (const fs::path& p : {dead, live})
        std::ofstream(p, std::ios::binary) << "# Vexlings\nint \"Coins\" 9999\nstring \"Na";
    LogCapture capture;
    PreferenceStore store(dir);
    EXPECT_EQ(store.GetInt("Coins"), 100);
    EXPECT_FALSE(fs::exists(dead));
    EXPECT_TRUE(fs::exists(live)) << "another process's temporary is not ours to delete";
    EXPECT_TRUE(MovedAside().empty());
    EXPECT_FALSE(capture.Contains(LogLevel::Error, "skipped"));
}

// Kills a process that saves over and over at random instants: what is on disk afterwards must always
// load, and hold one whole generation of values, never a mix.
TEST_F(PlayerPrefsTest, KilledMidSaveLeavesALoadableStore) {
    // With over 40 characters per value, one generation is more than 160,000 bytes, which gives a
    // kill a fair chance to land inside a save.
    constexpr int kKeys = 4000;
    {
        PreferenceStore store(dir);
        for (int k = 0; k < kKeys; ++k) store.SetInt("key " + std::to_string(k), 0);
        ASSERT_TRUE(store.Save());
    }
    // The fixed seed repeats the same sequence of random numbers, though the instants still depend
    // on the measured cycle.
    std::mt19937 rng(12345);
    int newestSeen = 0;
    for (int round = 0; round < 12; ++round) {
        // The child sends one byte through this pipe after each Save, which tells the parent how
        // far it has come.
        int saved[2];
        ASSERT_EQ(::pipe(saved), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            Log::SetStderr(false);
            PreferenceStore store(dir);
            // The loop has no normal end: the child leaves by SIGKILL or _exit and never returns
            // into the test framework. Numbering restarts at 1 in each round, on top of whatever
            // the previous round left.
            for (int generation = 1;; ++generation) {
                for (int k = 0; k < kKeys; ++k)
                    store.SetString("key " + std::to_string(k),
                                    std::to_string(generation) + std::string(40, '.'));
                store.Save();
                const char done = 1;
                if (::write(saved[1], &done, 1) != 1) ::_exit(1);
            }
        }
        ::close(saved[1]);
        // Time one whole cycle, then kill at a random instant of a later one.
        char byte = 0;
        // The parent has closed its own write end, so if the child dies early this read returns 0
        // and the test fails instead of hanging.
        ASSERT_EQ(::read(saved[0], &byte, 1), 1);
        const auto start = std::chrono::steady_clock::now();
        ASSERT_EQ(::read(saved[0], &byte, 1), 1);
        const auto cycle =
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
        // The delay lies between 0 and one full cycle: for a cycle of 5000 microseconds the
        // remainder by 5001 gives 0 to 5000. The + 1 also rules out a division by zero.
        std::this_thread::sleep_for(std::chrono::microseconds(rng() % (cycle.count() + 1)));
        ::kill(child, SIGKILL);
        // The child has to be reaped before the store is reopened: only then have its writes
        // stopped, and only then does its process id count as dead for the temporary it may have
        // left.
        int status = 0;
        ::waitpid(child, &status, 0);
        ::close(saved[0]);

        LogCapture capture;
        PreferenceStore store(dir);
        ASSERT_FALSE(capture.Contains(LogLevel::Error, "damaged")) << "round " << round;
        ASSERT_EQ(store.size(), static_cast<std::size_t>(kKeys));
        // Generation 0 was stored as ints, which GetString answers with the fallback "0". A mix of
        // it with a later generation would therefore show up as differing strings.
        const std::string first = store.GetString("key 0", "0");
        for (int k = 1; k < kKeys; ++k) ASSERT_EQ(store.GetString("key " + std::to_string(k), "0"), first);
        newestSeen = std::max(newestSeen, std::atoi(first.c_str()));
    }
    // Two saves were reported before each kill, so generation 2 or later must be on disk. This
    // guards against passing on a store that never changed.
    EXPECT_GE(newestSeen, 2);
}

// One bad line loses that line only: the rest is kept, the line is named, and the original is kept
// aside byte for byte (once, however often the same file is opened).
TEST_F(PlayerPrefsTest, BadLinesAreSkippedAndTheRestIsKept) {
    // These are two lines, so a bad line put in front is number 1 and one added behind is number
    // 3; counting starts at 1.
    const std::string good = "int \"Coins\" 5\nstring \"/d/PlayerData.dat\" \"AAEAAAD\"\n";
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::size_t> badLines;
    };
    // A newline inside a key splits the entry into two bad lines, 3 and 4. The overflowing Coins
    // entry must leave the earlier 5 in place, and the appended junk is reported even without a
    // final newline.
    const std::vector<Case> cases = {
        {"garbage", "\x00\x01\x02 not a store \xff\n"s + good, {1}},
        {"unknown type", "bool \"Sound\" true\n" + good, {1}},
        {"key with a raw newline", good + "int \"Co\nins\" 5\n", {3, 4}},
        {"NUL byte", good + "string \"Name\" \"A\0B\"\n"s, {3}},
        {"integer overflow", good + "int \"Coins\" 99999999999\n", {3}},
        {"junk line appended", good + "]]]junk", {3}},
        {"bad escape", "string \"a\" \"\\q\"\n" + good, {1}},
        {"float that is no number", good + "float \"Volume\" loud\n", {3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Copies from the previous case have to go first, or the count of exactly one below would
        // be off.
        for (const auto& p : MovedAside()) fs::remove(p);
        WriteStoreFile(c.text);
        // The second open meets the same damaged text again: it must report the lines anew but add
        // no second copy.
        for (int open = 0; open < 2; ++open) {
            LogCapture capture;
            PreferenceStore store(dir);
            EXPECT_EQ(store.GetInt("Coins"), 5);
            EXPECT_EQ(store.GetString("/d/PlayerData.dat"), "AAEAAAD");
            ASSERT_EQ(store.skippedLines().size(), c.badLines.size());
            for (std::size_t i = 0; i < c.badLines.size(); ++i) {
                EXPECT_EQ(store.skippedLines()[i].line, c.badLines[i]);
                EXPECT_TRUE(capture.Contains(
                    LogLevel::Error,
                    storeFile().string() + " line " + std::to_string(c.badLines[i]) + " skipped"));
            }
            // Since the original is safe in its copy, the store may still be saved.
            EXPECT_TRUE(store.writesBlocked().empty());
            const auto aside = MovedAside();
            ASSERT_EQ(aside.size(), 1u) << "opened " << open + 1 << " times";
            EXPECT_EQ(ReadFile(aside[0]), c.text);
            EXPECT_EQ(store.keptAside(), aside[0]);
            EXPECT_EQ(ReadFile(storeFile()), c.text) << "opening changes nothing on disk";
        }
    }
}

TEST_F(PlayerPrefsTest, AByteOrderMarkIsIgnored) {
    // The first three bytes are the UTF-8 byte-order mark. It costs a warning only: no line counts
    // as skipped and nothing is set aside.
    WriteStoreFile("\xEF\xBB\xBF# Vexlings preferences\nint \"Coins\" 5\n");
    LogCapture capture;
    PreferenceStore store(dir);
    EXPECT_EQ(store.GetInt("Coins"), 5);
    EXPECT_TRUE(store.skippedLines().empty());
    EXPECT_TRUE(MovedAside().empty());
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, "byte-order mark"));
}

// Runs `body` in a child process that has given up root, so file permissions hold; its exit code is
// the number of failed checks.
int AsNobody(const std::function<int()>& body) {
    const pid_t child = ::fork();
    if (child == 0) {
        Log::SetStderr(false);
        // The group has to go first, because after setuid the process no longer has the right to
        // change it. Exit code 100 marks a failure to drop root.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(100);
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child that was killed instead of exiting yields 200, so callers that expect 0 fail in that
    // case too.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 200;
}

TEST_F(PlayerPrefsTest, AStoreThatCannotBeReadIsLeftAsItIs) {
    const std::string text = "int \"Coins\" 5\n";
    WriteStoreFile(text);
    // The directory is open to everybody, so the file's own mode is the one thing that stands in
    // the way.
    fs::permissions(dir, fs::perms::all);
    fs::permissions(storeFile(), fs::perms::none);
    const int failures = AsNobody([&] {
        LogCapture capture;
        PreferenceStore store(dir);
        store.SetInt("Coins", 0);
        // Each term adds 1 for a failed check. Save has to return false: the contents are unknown,
        // and writing would replace them with the 0 set above.
        return int(store.writesBlocked().empty()) + int(store.Save()) +
               int(!capture.Contains(LogLevel::Error, "can't be read (Permission denied)")) +
               int(!store.skippedLines().empty());
    });
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(ReadFile(storeFile()), text);
    EXPECT_TRUE(MovedAside().empty());
}

TEST_F(PlayerPrefsTest, ADamagedStoreThatCannotBeKeptAsideIsNotWrittenOver) {
    const std::string text = "int \"Coins\" 5\njunk\n";
    WriteStoreFile(text);
    // The file can be read, but no new name can be made in the directory, so there is nowhere to
    // put the copy.
    fs::permissions(dir, fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(storeFile(), fs::perms::owner_all | fs::perms::others_all);
    const int failures = AsNobody([&] {
        LogCapture capture;
        PreferenceStore store(dir);
        // The good line still loads, yet writing is blocked and Save returns false, since the
        // damaged original exists nowhere else.
        return int(store.GetInt("Coins") != 5) + int(store.writesBlocked().empty()) + int(store.Save()) +
               int(!capture.Contains(LogLevel::Error, "could not be kept aside"));
    });
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(ReadFile(storeFile()), text);
}

TEST_F(PlayerPrefsTest, OversizedFileIsMovedAsideUnread) {
    { std::ofstream out(storeFile(), std::ios::binary); }
    // One byte over the limit is the smallest size that must be refused.
    fs::resize_file(storeFile(), PreferenceStore::kMaxFileBytes + 1);  // sparse: costs no disk
    LogCapture capture;
    PreferenceStore store(dir);
    EXPECT_EQ(store.size(), 0u);
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "over the limit"));
    EXPECT_EQ(MovedAside().size(), 1u);
}

TEST_F(PlayerPrefsTest, SecondDamagedFileDoesNotOverwriteTheFirstSetAside) {
    LogCapture capture;
    WriteStoreFile("junk one");
    { PreferenceStore store(dir); }
    // This replaces the live file with different damage, so the second open needs a copy of its
    // own under another name.
    WriteStoreFile("junk two");
    { PreferenceStore store(dir); }
    const auto aside = MovedAside();
    ASSERT_EQ(aside.size(), 2u);
    // The two are compared with each other rather than with fixed texts, because their order in
    // the directory is not known.
    EXPECT_NE(ReadFile(aside[0]), ReadFile(aside[1]));
}

TEST_F(PlayerPrefsTest, SaveFailureIsReportedAndKeepsTheOldFile) {
    SaveCoinsThatNobodyMayReplace();
    const int failures = AsNobody([&] {
        PreferenceStore store(dir);
        store.SetInt("Coins", 2);
        LogCapture capture;
        return int(store.Save()) + int(!capture.Contains(LogLevel::Error, "Preferences not saved")) +
               int(store.lastSaveError().find("Permission denied") == std::string::npos);
    });
    EXPECT_EQ(failures, 0);
    // The parent opens the directory afresh, and the old value proves that the failed save did not
    // touch the file.
    EXPECT_EQ(PreferenceStore(dir).GetInt("Coins"), 1);
    for (const auto& e : fs::directory_iterator(dir))
        EXPECT_FALSE(e.path().filename().string().starts_with("prefs.txt.tmp")) << e.path();

    // A store made without a directory has nowhere to write, so Save reports failure.
    PreferenceStore memoryOnly;
    EXPECT_FALSE(memoryOnly.Save());
}

// In the background a save returns at once; the disk gets the newest store, and a store going away
// writes what is still queued.
TEST_F(PlayerPrefsTest, BackgroundSavesReachTheDiskAndTheNewestWins) {
    {
        PreferenceStore store(dir);
        store.WriteInBackground(true);
        // Intermediate values may be overtaken by newer ones in the queue; the test relies on the
        // last one alone.
        for (int coins = 1; coins <= 50; ++coins) {
            store.SetInt("Coins", coins);
            ASSERT_TRUE(store.Save());
        }
        // Flush waits for the queued write, so another store can read 50 while this one is still
        // open.
        EXPECT_TRUE(store.Flush());
        EXPECT_EQ(PreferenceStore(dir).GetInt("Coins"), 50);
        store.SetString("Name", "queued at the end");
        // No Flush follows: the end of the scope has to write this save out.
        ASSERT_TRUE(store.Save());
    }
    PreferenceStore reopened(dir);
    EXPECT_EQ(reopened.GetInt("Coins"), 50);
    EXPECT_EQ(reopened.GetString("Name"), "queued at the end");
    for (const auto& e : fs::directory_iterator(dir))
        EXPECT_FALSE(e.path().filename().string().starts_with("prefs.txt.tmp")) << e.path();
}

TEST_F(PlayerPrefsTest, AFailedBackgroundWriteKeepsTheOldFileAndIsReported) {
    SaveCoinsThatNobodyMayReplace();
    const int failures = AsNobody([&] {
        PreferenceStore store(dir);
        store.WriteInBackground(true);
        store.SetInt("Coins", 2);
        LogCapture capture;
        // Queueing succeeds even though the write will fail; the failure comes out only through
        // Flush. The separate statements fix the order of save, flush and reading the log.
        const bool queued = store.Save();
        const bool flushed = store.Flush();
        const bool reported = capture.Contains(LogLevel::Error, "Preferences not saved") &&
                              store.lastSaveError().find("Permission denied") != std::string::npos;
        // Reported once: a second flush has nothing new to say.
        return int(!queued) + int(flushed) + int(!reported) + int(!store.Flush());
    });
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(PreferenceStore(dir).GetInt("Coins"), 1);
    for (const auto& e : fs::directory_iterator(dir))
        EXPECT_FALSE(e.path().filename().string().starts_with("prefs.txt.tmp")) << e.path();
}

// A full disk: the write fails part way, the old store stays whole and no temporary is left.
TEST_F(PlayerPrefsTest, AFullDiskKeepsTheOldStore) {
    {
        PreferenceStore store(dir);
        store.SetInt("Coins", 1);
        ASSERT_TRUE(store.Save());
    }
    // The size limit can't be raised again by an ordinary process, so it is set in a child and the
    // test process keeps its own.
    const pid_t child = ::fork();
    if (child == 0) {
        Log::SetStderr(false);
        ::signal(SIGXFSZ, SIG_IGN);
        // With SIGXFSZ ignored, a write past the limit returns an error instead of killing the
        // child. The limit of 4096 bytes lets the 8192 character filler start but not finish.
        const rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        PreferenceStore store(dir);
        store.SetInt("Coins", 2);
        store.SetString("Filler", std::string(8192, 'x'));
        ::_exit(store.Save() || store.lastSaveError().find("File too large") == std::string::npos ? 1 : 0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(PreferenceStore(dir).GetInt("Coins"), 1);
    for (const auto& e : fs::directory_iterator(dir))
        EXPECT_FALSE(e.path().filename().string().starts_with("prefs.txt.tmp")) << e.path();
}

TEST_F(PlayerPrefsTest, FacadeWorksOnTheCurrentStore) {
    PlayerPrefs::Open(dir / "nested" / "data");  // created on first save
    PlayerPrefs::SetInt("Coins", 7);
    PlayerPrefs::SetFloat("Volume", 0.25f);
    PlayerPrefs::SetString("Name", "Bo");
    EXPECT_EQ(PlayerPrefs::GetFloat("Coins", 1.5f), 1.5f);
    ASSERT_TRUE(PlayerPrefs::Save());
    // This delete is not saved, so Name is back when the same directory is opened again below.
    PlayerPrefs::DeleteKey("Name");
    EXPECT_FALSE(PlayerPrefs::HasKey("Name"));

    PreferenceStore mine;
    // The facade now works on this local object itself, not on a copy. It must be pointed
    // elsewhere before the object goes out of scope, which the later Open does.
    PlayerPrefs::Use(mine);
    PlayerPrefs::SetInt("Only here", 1);
    EXPECT_TRUE(mine.HasKey("Only here"));
    // This empties the store in use only; the file saved under the nested directory keeps its
    // values.
    PlayerPrefs::DeleteAll();
    EXPECT_EQ(mine.size(), 0u);

    PlayerPrefs::Open(dir / "nested" / "data");
    EXPECT_EQ(PlayerPrefs::GetInt("Coins"), 7);
    EXPECT_EQ(PlayerPrefs::GetFloat("Volume"), 0.25f);
    EXPECT_EQ(PlayerPrefs::GetString("Name"), "Bo");  // deleted after the save, never saved again
}

}  // namespace
}  // namespace engine
