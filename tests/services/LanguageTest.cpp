// Language choice and fallback, padding of short files, lookups by key and by English text, the
// localizers' refresh, and the shipped language files.
#include <algorithm>
#include <fstream>
#include <string>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "engine/Text.h"
#include "services/LanguageManager.h"
#include "services/LanguageTextLocalizer.h"
#include "tests/services/ServiceFixture.h"

namespace {

// Checks how a language is chosen, stored and replaced by English when missing, and how texts are
// then found by key or by English wording. A key's number is the index of its line in a language
// file, so the enum and the files must stay in step. The manager reads the stored choice and the
// content folder while it is created, so tests prepare both first. Most tests use the shipped
// files, while some write a small content folder of their own. This assertion pins one key to the
// 142 used in the last test; the identifier's first letter is a Cyrillic one, not a Latin C.
static_assert(static_cast<int>(LanguageKeysEnum::Сheck_your_internet_connection) == 142);
// Makes kLanguageKeyCount one past the last key, so it can serve as the end of a range of lines.
static_assert(static_cast<int>(LanguageKeysEnum::Quarantine_Zone) == kLanguageKeyCount - 1);

// Must be the same preference name the manager uses, because tests write it before creation and
// read it back afterwards.
constexpr const char* kLanguageKey = "lastselectedlanguage";

// Adds a manager factory and a replaceable content folder to the service fixture.
class LanguageTest : public ServiceFixture {
protected:
    // The content path is shared by the whole process. Without this reset, later tests would look
    // in this test's private folder instead of the shipped content.
    ~LanguageTest() override { engine::Application::SetContentPath(""); }

    // Creation alone loads a language, with no frame needed. Call UseContent or set the stored
    // choice before this, or they come too late for the first load.
    LanguageManager& MakeManager() {
        return engine::GameObject::Create("Languages").AddComponent<LanguageManager>();
    }

    // A content folder with the given language list and files.
    void UseContent(const std::string& list,
                    std::initializer_list<std::pair<std::string, std::string>> files) {
        std::filesystem::path root = dataDir / "content";
        // An output stream does not create folders, so this must come before the files are
        // written.
        std::filesystem::create_directories(root / "languages");
        std::ofstream(root / LanguageManager::kLanguageListAsset) << list;
        // Binary mode keeps line feeds as they are on every platform, which matters because lines
        // are split at that byte alone. Each temporary stream closes at the end of its statement,
        // so the text is on disk before the path is switched.
        for (const auto& [name, text] : files)
            std::ofstream(root / "languages" / name, std::ios::binary) << text;
        engine::Application::SetContentPath(root.string());
    }
};

// Lists only numbers 10 and 22, English and Japanese. Chinese and Korean are left out on purpose,
// so that asking for them reaches the fallback.
const char* kEnglishAndJapanese = R"({"languages": [
    {"languageName": "English", "language": 10, "languageTextAsset": "languages/en.txt", "font": "VexSans-Latin"},
    {"languageName": "日本語", "language": 22, "languageTextAsset": "languages/ja.txt", "font": "VexSans-Japanese"}]})";

TEST_F(LanguageTest, FirstStartSelectsChineseSimplifiedAndStoresIt) {
    engine::LogCapture log;
    LanguageManager& m = MakeManager();
    EXPECT_EQ(m.currentLanguage().language, LanguageNumbers::ChineseSimplified);
    EXPECT_EQ(engine::PlayerPrefs::GetInt(kLanguageKey), LanguageNumbers::ChineseSimplified);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "Language set: ChineseSimplified"));
    EXPECT_EQ(m.GetLocalizedText(LanguageKeysEnum::Shop), "商店");
    // Silence here means no Chinese line had to be filled in from English.
    EXPECT_FALSE(log.Contains(engine::LogLevel::Warning, "TextNotLocalized"));
}

TEST_F(LanguageTest, FirstStartWithoutChineseAndUnknownChoicesFallBackToEnglish) {
    UseContent(kEnglishAndJapanese, {{"en.txt", "Play\nShop"}, {"ja.txt", "プレイ\nショップ"}});
    LanguageManager& m = MakeManager();
    EXPECT_EQ(m.currentLanguage().language, LanguageNumbers::English);
    EXPECT_EQ(engine::PlayerPrefs::GetInt(kLanguageKey), LanguageNumbers::English);

    // Moves away from English first, so the next step proves a real fallback and not just a
    // language left unchanged.
    m.SetCurrentLanguage(LanguageNumbers::Japanese);
    EXPECT_EQ(m.GetLocalizedText(LanguageKeysEnum::Shop), "ショップ");
    m.SetCurrentLanguage(LanguageNumbers::Korean);  // not in the list
    EXPECT_EQ(m.currentLanguage().languageName, "English");
    // The fallback is stored too, so the refused Korean number does not come back at the next
    // start.
    EXPECT_EQ(engine::PlayerPrefs::GetInt(kLanguageKey), LanguageNumbers::English);
}

TEST_F(LanguageTest, StoredChoiceIsLoadedAtCreation) {
    engine::PlayerPrefs::SetInt(kLanguageKey, LanguageNumbers::Korean);
    LanguageManager& m = MakeManager();
    EXPECT_EQ(m.currentLanguage().language, LanguageNumbers::Korean);
    EXPECT_EQ(m.currentLanguage().font.name, "VexSans-Korean");
}

TEST_F(LanguageTest, ShortFileIsPaddedWithEnglishLinesEachWarned) {
    UseContent(kEnglishAndJapanese, {{"en.txt", "Zombie Vexlings\nShop\nCoins"}, {"ja.txt", "ゾンビ"}});
    engine::PlayerPrefs::SetInt(kLanguageKey, LanguageNumbers::Japanese);
    engine::LogCapture log;
    LanguageManager& m = MakeManager();
    // The Japanese file has one line and the English file three, so indexes 1 and 2 are taken from
    // English and each gives a warning.
    EXPECT_EQ(m.currentLanguageString, (std::vector<std::string>{"ゾンビ", "Shop", "Coins"}));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "TextNotLocalized: Shop"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "TextNotLocalized: Coins"));

    // A key beyond every line is empty, reported once.
    log.Clear();
    // This key's number lies beyond the three loaded lines. The two identical calls must leave one
    // log line between them, which is why the log was cleared first.
    EXPECT_EQ(m.GetLocalizedText(LanguageKeysEnum::Sister_Scarrie), "");
    EXPECT_EQ(m.GetLocalizedText(LanguageKeysEnum::Sister_Scarrie), "");
    EXPECT_EQ(log.lines().size(), 1u);
}

TEST_F(LanguageTest, MissingOrDamagedFilesLeaveADefinedState) {
    // This is valid JSON of the wrong shape, a number where a list is expected, and there are no
    // text files either.
    UseContent("{\"languages\": 5}", {});
    engine::LogCapture log;
    LanguageManager& m = MakeManager();
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "languages"));
    EXPECT_EQ(m.currentLanguage().language, LanguageNumbers::English);
    // With no lines loaded, a lookup by key has nothing to return but an empty string, while a
    // lookup by text gives back its argument, so a label can still show English.
    EXPECT_EQ(m.GetLocalizedText(LanguageKeysEnum::Play), "");
    EXPECT_EQ(m.GetLocalizedText("Play"), "Play");
}

TEST_F(LanguageTest, LookupByEnglishTextIgnoresCaseAndBlanks) {
    engine::PlayerPrefs::SetInt(kLanguageKey, LanguageNumbers::Japanese);
    LanguageManager& m = MakeManager();
    const std::string play = m.GetLocalizedText(LanguageKeysEnum::Play);
    EXPECT_EQ(play, "プレイ");

    engine::LogCapture log;
    // A text is matched against the English lines, and the line at the same index in the current
    // language is returned.
    EXPECT_EQ(m.GetLocalizedText("Play"), play);
    EXPECT_EQ(m.GetLocalizedText(" play"), play);
    EXPECT_EQ(m.GetLocalizedText("\tPLAY  "), play);
    EXPECT_EQ(m.GetLocalizedText("Ben Hills"), "ベン・ヒルズ");
    EXPECT_EQ(m.GetLocalizedText(play), play);  // already Japanese: unchanged, no warning
    // Has to come before the unknown text below, whose warning goes to the same capture.
    EXPECT_FALSE(log.Contains("TextNotLocalized"));

    EXPECT_EQ(m.GetLocalizedText("Nowhere Town"), "Nowhere Town");
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "TextNotLocalized: Nowhere Town"));
}

TEST_F(LanguageTest, ChangingLanguageRefreshesEveryLocalizerIncludingInactiveOnes) {
    LanguageManager& m = MakeManager();
    auto& shown = engine::GameObject::Create("Play label");
    shown.AddComponent<engine::Text>();
    auto& label = shown.AddComponent<LanguageTextLocalizer>();
    // The key is set after the component is added but before any frame runs, so the first
    // localization already sees it.
    label.key = LanguageKeysEnum::Play;
    label.addedString = " >";

    auto& hidden = engine::GameObject::Create("Hidden label");
    auto& hiddenText = hidden.AddComponent<engine::Text>();
    hidden.AddComponent<LanguageTextLocalizer>().key = LanguageKeysEnum::Shop;
    // Switched off before the first frame, so this label depends on the manager's refresh and not
    // on a tick of its own.
    hidden.SetActive(false);
    Frames(1);
    EXPECT_EQ(shown.GetComponent<engine::Text>()->text, "开始 >");  // localized before its first tick

    m.SetCurrentLanguage(LanguageNumbers::English);
    // No frame runs after the change: SetCurrentLanguage itself updates the labels, their fonts
    // included.
    EXPECT_EQ(shown.GetComponent<engine::Text>()->text, "Play >");
    EXPECT_EQ(shown.GetComponent<engine::Text>()->font.name, "VexSans-Latin");
    EXPECT_EQ(hiddenText.text, "Shop");

    engine::LogCapture log;
    // This object has no Text component, so Localize must log an error instead of using a null
    // pointer.
    engine::GameObject::Create("Bare").AddComponent<LanguageTextLocalizer>().Localize();
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Localization text null"));
}

TEST(LanguageRulesTest, ReverseLanguagesAndTheFileFormat) {
    for (int n : {22, 23, 40, 41}) EXPECT_TRUE(LanguageManager::IsReverseLanguage(n)) << n;
    for (int n : {10, 14, 30, -1}) EXPECT_FALSE(LanguageManager::IsReverseLanguage(n)) << n;
    // Split at line feeds only; a carriage return stays in the line.
    EXPECT_EQ(LanguageManager::SplitLines("a\r\nb\n\nc"), (std::vector<std::string>{"a\r", "b", "", "c"}));
    // The escaped bytes are a no-break space and an ideographic space in UTF-8. Both are trimmed
    // like plain blanks, while the space between the words stays.
    EXPECT_EQ(LanguageManager::Normalize("\xC2\xA0 Go go\xE3\x80\x80"), "GO GO");
    EXPECT_STREQ(SystemLanguageName(41), "ChineseTraditional");
    EXPECT_STREQ(SystemLanguageName(99), "Unknown");
}

// Every shipped language has a line for every key, and the placeholder screens replace is there.
TEST(LanguageFilesTest, ShippedLanguagesCoverEveryKey) {
    // Needs no manager or world, since the loaders are static. It reads the shipped folder only
    // because the fixture above resets the content path.
    auto languages = LanguageManager::LoadLanguageList();
    // Also keeps the loop below from passing with nothing to check.
    ASSERT_GE(languages.size(), 5u);
    for (const Language& language : languages) {
        SCOPED_TRACE(language.languageName);
        auto lines = LanguageManager::LoadLines(language.languageTextAsset);
        // Must be an assertion that stops the test, because the code below indexes up to the last
        // key without further checks.
        ASSERT_GE(lines.size(), static_cast<std::size_t>(kLanguageKeyCount));
        EXPECT_FALSE(language.font.empty());
        for (int key : {0, 13, 128, 142, 232})
            EXPECT_FALSE(lines[static_cast<std::size_t>(key)].empty()) << key;
        const std::string& unlock =
            lines[static_cast<std::size_t>(LanguageKeysEnum::Reach_x_Level_to_Unlock)];
        // With exactly one x, putting a level number in its place cannot touch another letter of
        // the sentence. A translation whose own words contain an x would fail here.
        EXPECT_EQ(std::count(unlock.begin(), unlock.end(), 'x'), 1) << unlock;
        // Only the ten numbers without a key are left blank.
        EXPECT_EQ(std::count(lines.begin(), lines.begin() + kLanguageKeyCount, std::string()), 10);
    }
}

}  // namespace
