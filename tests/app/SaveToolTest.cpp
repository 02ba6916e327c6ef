// The `vexlings save` tool, run as a program: decoding the reference streams,
// encoding them back, showing a data directory's record, and failing cleanly.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "data/StaticConstants.h"
#include "engine/Application.h"
#include "engine/PlayerPrefs.h"

namespace {

namespace fs = std::filesystem;

std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
void Spit(const fs::path& p, std::string_view s) {
    std::ofstream(p, std::ios::binary) << s;
}

fs::path Vector(const std::string& file) {
    return fs::path(VEXLINGS_TEST_DATA) / "nrbf" / file;
}

struct Outcome {
    int exit = -1;
    std::string out, err;
};

class SaveTool : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("vexlings-savetool-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    static std::string Quote(const std::string& s) {
        std::string q = "'";
        for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
        return q + "'";
    }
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
    static void ExpectCleanFailure(const Outcome& r, const std::string& what) {
        EXPECT_EQ(r.exit, 1) << what;
        EXPECT_TRUE(r.out.empty()) << what;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << what << ": " << r.err;
    }

    fs::path dir_;
};

constexpr const char* kVectors[] = {"fresh", "played", "eight-heroes", "old-no-bosses"};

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
    const std::pair<std::string, std::string> peers[] = {
        {"played", "NrbfPeer, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null"},
        {"old-no-bosses", "NrbfPeerOld, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null"}};
    for (const auto& [v, library] : peers) {
        const std::string out = (dir_ / (v + ".nrbf")).string();
        ASSERT_EQ(Vexlings({"save", "encode", Vector(v + ".json").string(), out, "--library", library}).exit,
                  0);
        EXPECT_EQ(Slurp(out), Slurp(Vector(v + ".nrbf"))) << v;
    }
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
    Spit(fs::path(data) / "prefs.txt", "int \"CurrentWorld\" 3\n");
    ExpectCleanFailure(Vexlings({"save", "show", "--data-dir", data}), "store without a record");
}

TEST_F(SaveTool, FailuresPrintOneLineAndExitOne) {
    const std::string played = Slurp(Vector("played.nrbf"));
    std::string foreign = played;
    foreign.replace(foreign.find("KilledBosses"), 12, "System.Int99");
    std::string huge = played;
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
    Spit(dir_ / "bad.b64", "not*base64");
    ExpectCleanFailure(Vexlings({"save", "decode", (dir_ / "bad.b64").string(), "--base64"}), "bad Base64");
    ExpectCleanFailure(Vexlings({"save", "decode", (dir_ / "missing").string()}), "missing file");

    const std::string json = Slurp(Vector("played.json"));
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
        EXPECT_FALSE(fs::exists(out)) << what;
    }
}

}  // namespace
