// The `vexlings save` tool, run as a program: decoding the reference streams,
// encoding them back, showing a data directory's record, and failing cleanly.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>
#include <vector>

#include "data/StaticConstants.h"
#include "engine/Application.h"
#include "engine/DirectoryLock.h"
#include "engine/PlayerPrefs.h"

namespace {

namespace fs = std::filesystem;

// Reads the bytes unchanged. A file that cannot be opened gives an empty string and no error, so a
// missing reference file shows up as a failed comparison.
std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
// Replaces the whole file. The stream is a temporary, so the data is flushed and closed before the
// caller starts the program on it.
void Spit(const fs::path& p, std::string_view s) {
    std::ofstream(p, std::ios::binary) << s;
}

fs::path Vector(const std::string& file) {
    return fs::path(VEXLINGS_TEST_DATA) / "nrbf" / file;
}

// What one run left behind; exit stays -1 when the program did not end by itself, for example when
// a signal killed it.
struct Outcome {
    int exit = -1;
    std::string out, err;
};

// Each test works in its own directory, named after the process id and the test, so tests run side
// by side do not see each other's files. The captured output of the runs goes there too.
class SaveTool : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("vexlings-savetool-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Makes one shell word of any text. A single quote cannot be escaped inside single quotes, so
    // it closes the quotes, adds an escaped one and opens them again: it's becomes 'it'\''s'.
    static std::string Quote(const std::string& s) {
        std::string q = "'";
        for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
        return q + "'";
    }
    // Runs the program through the shell with each argument quoted. Both output streams go to
    // files in dir_ that the next run overwrites, so the texts are copied into the Outcome before
    // it returns. Standard input is /dev/null, so a run cannot wait for someone to type.
    Outcome Vexlings(const std::vector<std::string>& args) const {
        std::string command = Quote(VEXLINGS_BINARY);
        for (const auto& a : args) command += " " + Quote(a);
        const fs::path out = dir_ / "stdout", err = dir_ / "stderr";
        command += " >" + Quote(out.string()) + " 2>" + Quote(err.string()) + " </dev/null";
        const int status = std::system(command.c_str());
        Outcome r;
        r.exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.out = Slurp(out);
        r.err = Slurp(err);
        return r;
    }
    // The contract of a refused command: status 1, nothing on stdout that a pipe could take for a
    // result, and exactly one line on stderr. A crash gives another status and fails here.
    static void ExpectCleanFailure(const Outcome& r, const std::string& what) {
        EXPECT_EQ(r.exit, 1) << what;
        EXPECT_TRUE(r.out.empty()) << what;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << what << ": " << r.err;
    }

    fs::path dir_;
};

// Base names of the reference records. Each one exists as .nrbf (the raw stream), .b64 (the stream
// as Base64 text) and .json (what decoding must print).
constexpr const char* kVectors[] = {"fresh", "played", "eight-heroes", "old-no-bosses"};

// The JSON is compared byte for byte, so layout and number format count as much as the values. The
// Base64 form must lead to the same output as the raw one.
TEST_F(SaveTool, DecodesEveryVectorToItsJson) {
    for (std::string v : kVectors) {
        const Outcome raw = Vexlings({"save", "decode", Vector(v + ".nrbf").string()});
        EXPECT_EQ(raw.exit, 0) << v << raw.err;
        EXPECT_EQ(raw.out, Slurp(Vector(v + ".json"))) << v;
        const Outcome text = Vexlings({"save", "decode", Vector(v + ".b64").string(), "--base64"});
        EXPECT_EQ(text.exit, 0) << v << text.err;
        EXPECT_EQ(text.out, raw.out) << v;
    }
}

TEST_F(SaveTool, EncodeWritesTheReferenceBytesAndRoundTrips) {
    // The library name is handed to the encoder for the byte comparison, so each vector here is
    // paired with the name to pass.
    const std::pair<std::string, std::string> peers[] = {
        {"played", "NrbfPeer, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null"},
        {"old-no-bosses", "NrbfPeerOld, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null"}};
    for (const auto& [v, library] : peers) {
        const std::string out = (dir_ / (v + ".nrbf")).string();
        ASSERT_EQ(Vexlings({"save", "encode", Vector(v + ".json").string(), out, "--library", library}).exit,
                  0);
        EXPECT_EQ(Slurp(out), Slurp(Vector(v + ".nrbf"))) << v;
    }
    // Without --library the bytes are not compared with the reference; what must survive encoding
    // and decoding is the JSON.
    for (std::string v : kVectors) {
        const std::string out = (dir_ / (v + ".b64")).string();
        const Outcome encoded = Vexlings({"save", "encode", Vector(v + ".json").string(), out, "--base64"});
        ASSERT_EQ(encoded.exit, 0) << encoded.err;
        const Outcome back = Vexlings({"save", "decode", out, "--base64"});
        EXPECT_EQ(back.exit, 0) << back.err;
        EXPECT_EQ(back.out, Slurp(Vector(v + ".json"))) << v;
    }
}

TEST_F(SaveTool, ShowPrintsTheRecordOfADataDirectory) {
    const std::string data = (dir_ / "data").string();
    {
        engine::PreferenceStore store{fs::path(data)};
        // The record is an entry of the preference store: its key is the directory's path followed
        // by /PlayerData.dat, its value the Base64 text of the stream. The key therefore depends
        // on how the directory is spelled.
        store.SetString(data + "/PlayerData.dat", Slurp(Vector("played.b64")));
        store.SetInt("CurrentWorld", 3);
        ASSERT_TRUE(store.Save());
    }
    const Outcome r = Vexlings({"save", "show", "--data-dir", data});
    EXPECT_EQ(r.exit, 0) << r.err;
    EXPECT_EQ(r.out, Slurp(Vector("played.json")));
    // Another spelling of the same directory still finds the record.
    const Outcome slash = Vexlings({"save", "show", "--data-dir", data + "/"});
    EXPECT_EQ(slash.out, r.out) << slash.err;

    ExpectCleanFailure(Vexlings({"save", "show", "--data-dir", (dir_ / "nowhere").string()}), "no store");
    // A well-formed store whose only entry is another setting, so the lookup of the record is what
    // fails.
    Spit(fs::path(data) / "prefs.txt", "int \"CurrentWorld\" 3\n");
    ExpectCleanFailure(Vexlings({"save", "show", "--data-dir", data}), "store without a record");
}

TEST_F(SaveTool, FailuresPrintOneLineAndExitOne) {
    const std::string played = Slurp(Vector("played.nrbf"));
    std::string foreign = played;
    // Both names are 12 characters long, so the length stored in front of the name still fits and
    // only the name itself is wrong.
    foreign.replace(foreign.find("KilledBosses"), 12, "System.Int99");
    std::string huge = played;
    // The match is one length byte and the 8 letters of the name, so the count starts 9 bytes on.
    // Little-endian ff ff ff 7f is 2147483647, far more members than the stream can hold; the tool
    // must report that and not try to read or allocate them.
    huge.replace(huge.find("\x08SaveData") + 9, 4, std::string("\xff\xff\xff\x7f", 4));  // member count
    const std::pair<std::string, std::string> streams[] = {
        {"truncated", played.substr(0, played.size() / 2)},
        {"empty", ""},
        {"foreign class", foreign},
        {"huge length", huge},
        {"not a stream", "{\"money\": 1}"},
    };
    for (const auto& [what, bytes] : streams) {
        const fs::path file = dir_ / "damaged.nrbf";
        Spit(file, bytes);
        ExpectCleanFailure(Vexlings({"save", "decode", file.string()}), what);
    }
    // The asterisk is not in the Base64 alphabet.
    Spit(dir_ / "bad.b64", "not*base64");
    ExpectCleanFailure(Vexlings({"save", "decode", (dir_ / "bad.b64").string(), "--base64"}), "bad Base64");
    ExpectCleanFailure(Vexlings({"save", "decode", (dir_ / "missing").string()}), "missing file");

    const std::string json = Slurp(Vector("played.json"));
    // Each case damages a fresh copy of a good record at the first match. 4294967296 is 2 to the
    // power of 32, one more than even an unsigned 32-bit integer holds, and the misspelt field
    // must be refused, not dropped.
    const std::pair<std::string, std::string> records[] = {
        {"cut JSON", json.substr(0, 100)},
        {"wrong type", std::string(json).replace(json.find("150"), 3, "\"150\"")},
        {"int out of range", std::string(json).replace(json.find("150"), 3, "4294967296")},
        {"unknown field", std::string(json).replace(json.find('{'), 1, "{\"monye\": 1, ")},
    };
    for (const auto& [what, text] : records) {
        Spit(dir_ / "bad.json", text);
        const fs::path out = dir_ / "out.nrbf";
        ExpectCleanFailure(Vexlings({"save", "encode", (dir_ / "bad.json").string(), out.string()}), what);
        // The output path is the same for each case, so a file left by any of them would be caught
        // here.
        EXPECT_FALSE(fs::exists(out)) << what;
    }
}

// A record the game could never have written is refused whole, with a line per value out of range.
TEST_F(SaveTool, EncodeRefusesRecordsOutsideTheGamesRanges) {
    const std::string json = Slurp(Vector("played.json"));
    // Returns a copy of the good record with the first match of `from` replaced. When the text is
    // not found the check fails and the copy comes back unchanged, since replace would throw at
    // npos.
    const auto with = [&](const std::string& from, const std::string& to) {
        std::string text = json;
        const std::size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? text : text.replace(at, from.size(), to);
    };
    // One value is changed per case, so the expected message can only come from that change.
    // Levels 0 and 151 lie just outside the allowed 1..150. For the duplicates, hero 8 is renamed
    // to kind 7, which the record already has, and the complaint goes to the later entry,
    // heroData[8].
    const std::pair<std::string, std::string> records[] = {
        {with("\"money\": 123456.75", "\"money\": -5"), "money is negative (-5)"},
        {with("{\"type\": 1, \"count\": 3}", "{\"type\": 1, \"count\": -3}"),
         "boosters[1]: count is negative"},
        {with("\"currentLevel\": 137", "\"currentLevel\": 151"),
         "heroData[8]: currentLevel 151 is outside 1..150"},
        {with("\"currentLevel\": 1,", "\"currentLevel\": 0,"),
         "heroData[0]: currentLevel 0 is outside 1..150"},
        {with("{\"type\": 2, \"count\": 0}", "{\"type\": 7, \"count\": 0}"), "boosters[2]: unknown kind 7"},
        {with("{\"heroType\": 8,", "{\"heroType\": 12,"), "heroData[8]: unknown kind 12"},
        {with("{\"heroType\": 8,", "{\"heroType\": 7,"), "heroData[8]: SMG is listed twice"},
        {with("{\"type\": 2, \"count\": 0}", "{\"type\": 0, \"count\": 0}"),
         "boosters[2]: NewSurvivor is listed twice"},
        {with("\"gamesPlayed\": 321", "\"gamesPlayed\": -1"), "gamesPlayed is negative"},
        {with("\"name\": \"Master Antonio\"", "\"name\": \"Angry_Phil\""),
         "boss \"Angry_Phil\" is listed twice"},
    };
    for (const auto& [text, message] : records) {
        SCOPED_TRACE(message);
        Spit(dir_ / "bad.json", text);
        const fs::path out = dir_ / "out.nrbf";
        // The line count is left open here, unlike in ExpectCleanFailure, because a refused record
        // gets a line for each problem.
        const Outcome r = Vexlings({"save", "encode", (dir_ / "bad.json").string(), out.string()});
        EXPECT_EQ(r.exit, 1);
        EXPECT_NE(r.err.find(message), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(out));
    }
    // Every problem of a record is named, one line each.
    std::string two = with("\"money\": 123456.75", "\"money\": -1");
    const std::string experience = "\"experience\": 98765.4321";
    // Money is already -1 in this text, so the record now has two independent problems and must
    // give two lines.
    two.replace(two.find(experience), experience.size(), "\"experience\": -2");
    Spit(dir_ / "bad.json", two);
    const Outcome both = Vexlings({"save", "encode", (dir_ / "bad.json").string(), (dir_ / "o").string()});
    EXPECT_EQ(std::count(both.err.begin(), both.err.end(), '\n'), 2) << both.err;
}

// What a reset or a salvage kept aside can be put back, and what restore writes over is kept too.
TEST_F(SaveTool, RestorePutsAKeptRecordOrStoreBack) {
    const fs::path data = dir_ / "data";
    const std::string key = data.string() + "/PlayerData.dat";
    {
        // The block ends the store's life before the tool opens the same directory.
        engine::PreferenceStore store{data};
        store.SetString(key, Slurp(Vector("played.b64")));
        store.SetInt("CurrentWorld", 3);
        ASSERT_TRUE(store.Save());
    }
    const auto show = [&] { return Vexlings({"save", "show", "--data-dir", data.string()}).out; };
    // Finds files by the start of their name, because the tool adds an ending of its own that the
    // test does not know.
    const auto keptBefore = [&](const std::string& prefix) {
        std::vector<fs::path> found;
        for (const auto& e : fs::directory_iterator(data))
            if (e.path().filename().string().starts_with(prefix)) found.push_back(e.path());
        return found;
    };

    // A record, as the reset keeps it (its Base64 text).
    Spit(data / "PlayerData.other-1", Slurp(Vector("fresh.b64")));
    Outcome r =
        Vexlings({"save", "restore", (data / "PlayerData.other-1").string(), "--data-dir", data.string()});
    ASSERT_EQ(r.exit, 0) << r.err;
    EXPECT_EQ(show(), Slurp(Vector("fresh.json")));
    // One restore must keep exactly one copy, and it holds the text that was in the store before,
    // not the text just restored.
    ASSERT_EQ(keptBefore("PlayerData.dat.before-restore-").size(), 1u);
    EXPECT_EQ(Slurp(keptBefore("PlayerData.dat.before-restore-")[0]), Slurp(Vector("played.b64")));
    EXPECT_EQ(engine::PreferenceStore(data).GetInt("CurrentWorld"), 3) << "the rest of the store stays";

    // A whole store, as a salvage keeps it: its good lines come back.
    const std::string keptStore =
        "int \"CurrentWorld\" 5\njunk\nstring \"" + key + "\" \"" + Slurp(Vector("played.b64")) + "\"\n";
    Spit(data / "prefs.txt.damaged-1", keptStore);
    r = Vexlings({"save", "restore", (data / "prefs.txt.damaged-1").string(), "--data-dir", data.string()});
    ASSERT_EQ(r.exit, 0) << r.err;
    EXPECT_NE(r.err.find("line 2 skipped"), std::string::npos) << r.err;
    EXPECT_EQ(show(), Slurp(Vector("played.json")));
    // Unlike a single record, a whole store brings its other settings along, so the 3 gives way to
    // 5.
    EXPECT_EQ(engine::PreferenceStore(data).GetInt("CurrentWorld"), 5);
    EXPECT_EQ(keptBefore("prefs.txt.before-restore-").size(), 1u);

    // Refusals change nothing.
    const std::string store = Slurp(data / "prefs.txt");
    Spit(dir_ / "junk", "neither a record nor a store");
    ExpectCleanFailure(Vexlings({"save", "restore", (dir_ / "junk").string(), "--data-dir", data.string()}),
                       "junk");
    // The lock is taken only now because it stays with this process until the test ends, and the
    // restores above need the directory free. The file restored below is one that worked before,
    // so the lock alone explains the refusal, which has its own status, 3.
    engine::DirectoryLock held;
    ASSERT_EQ(held.Acquire(data), engine::DirectoryLock::Outcome::Taken);
    r = Vexlings({"save", "restore", (data / "PlayerData.other-1").string(), "--data-dir", data.string()});
    EXPECT_EQ(r.exit, 3) << r.err;
    EXPECT_NE(r.err.find("is in use by process"), std::string::npos) << r.err;
    EXPECT_EQ(Slurp(data / "prefs.txt"), store);
}

}  // namespace

namespace {

// Follows a record through put, put again and restore: the first put replaces nothing, the second
// keeps the old record in a file, and restore must accept that file as it is.
TEST_F(SaveTool, PutStoresAJsonRecordAsTheGameDoesAndKeepsTheOneItReplaces) {
    const fs::path data = dir_ / "data";
    const auto show = [&] { return Vexlings({"save", "show", "--data-dir", data.string()}); };
    const auto kept = [&] {
        std::vector<fs::path> found;
        for (const auto& e : fs::directory_iterator(data))
            if (e.path().filename().string().starts_with("PlayerData.dat.before-put-"))
                found.push_back(e.path());
        return found;
    };

    // Into a fresh data directory: a store with the record under the game's key.
    Outcome r = Vexlings({"save", "put", Vector("played.json").string(), "--data-dir", data.string()});
    ASSERT_EQ(r.exit, 0) << r.err;
    EXPECT_EQ(show().out, Slurp(Vector("played.json")));
    const std::string key = data.string() + "/PlayerData.dat";
    // The encoder's Base64 output serves as the expected value, which ties put to the same
    // encoding.
    ASSERT_EQ(Vexlings({"save", "encode", Vector("played.json").string(), (dir_ / "played.b64").string(),
                        "--base64"})
                  .exit,
              0);
    const std::string stored = engine::PreferenceStore(data).GetString(key);
    EXPECT_EQ(stored, Slurp(dir_ / "played.b64")) << "the very text the game stores";
    EXPECT_TRUE(kept().empty()) << "nothing was replaced";

    // Over a record: that one is kept beside the store, and restore brings it back.
    {
        // Opening the store loads what put wrote, so saving adds the setting and leaves the record
        // in place. The next put must then carry that setting over.
        engine::PreferenceStore store{data};
        store.SetInt("CurrentWorld", 2);
        ASSERT_TRUE(store.Save());
    }
    r = Vexlings({"save", "put", Vector("fresh.json").string(), "--data-dir", data.string()});
    ASSERT_EQ(r.exit, 0) << r.err;
    EXPECT_EQ(show().out, Slurp(Vector("fresh.json")));
    ASSERT_EQ(kept().size(), 1u);
    EXPECT_EQ(Slurp(kept()[0]), stored);
    EXPECT_EQ(engine::PreferenceStore(data).GetInt("CurrentWorld"), 2) << "the rest of the store stays";
    r = Vexlings({"save", "restore", kept()[0].string(), "--data-dir", data.string()});
    ASSERT_EQ(r.exit, 0) << r.err;
    EXPECT_EQ(show().out, Slurp(Vector("played.json")));

    // Refusals change nothing.
    const std::string before = Slurp(data / "prefs.txt");
    Spit(dir_ / "bad.json", "{\"money\": ");
    ExpectCleanFailure(Vexlings({"save", "put", (dir_ / "bad.json").string(), "--data-dir", data.string()}),
                       "not JSON");
    ExpectCleanFailure(Vexlings({"save", "put", (dir_ / "none.json").string(), "--data-dir", data.string()}),
                       "missing");
    EXPECT_EQ(Slurp(data / "prefs.txt"), before);
}

}  // namespace
