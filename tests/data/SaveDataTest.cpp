// The save record: a new player's record, reconciling stored lists with the
// enumerations, and the first-start bookkeeping against the clock statics.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "data/SaveData.h"
#include "data/SaveDataJson.h"
#include "data/TimeManager.h"
#include "engine/Log.h"

namespace {

using engine::LogCapture;

// Loads the expected record from the JSON form of a reference stream. If the file is missing, the
// text is empty and the check on Parse reports it.
SaveData FromVector(const char* name) {
    std::ifstream in(std::string(VEXLINGS_TEST_DATA) + "/nrbf/" + name + ".json");
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    SaveData d;
    std::string error;
    EXPECT_TRUE(SaveDataJson::Parse(text, d, error)) << error;
    return d;
}

// The defaults describe a hero the program adds by itself: level 1, no counts, closed. Tests can
// therefore compare added entries with Hero(kind).
HeroData Hero(int type, int level = 1, bool open = false) {
    return HeroData{static_cast<HeroType>(type), level, 0, 0, open};
}

class SaveDataTest : public ::testing::Test {
protected:
    // The clock is static and outlives each test. It is reset before and after, so a date set
    // through Known() cannot reach another test.
    void SetUp() override { Unknown(); }
    void TearDown() override { Unknown(); }
    static void Unknown() {
        TimeManager::gotDateTime = false;
        TimeManager::currentTime = DateTime::MinValue();
    }
    static void Known(DateTime now) {
        TimeManager::gotDateTime = true;
        TimeManager::currentTime = now;
    }
    // A loaded record already in line with the program, first date known.
    static SaveData InLine() {
        SaveData d;
        d.Init();
        // Init leaves the first date unset while the clock is unknown, and CheckNewData would
        // report that as pending. Setting it by hand makes false the expected answer.
        d.firstEnterDate = DateTime::FromDate(2026, 1, 1, DateTimeKind::Local);
        return d;
    }
};

TEST_F(SaveDataTest, InitMakesTheNewPlayerRecord) {
    LogCapture log;
    SaveData d;
    d.Init();
    // Exactly the reference serialiser's new player.
    EXPECT_EQ(d, FromVector("fresh"));
    ASSERT_EQ(d.heroData.size(), 9u);
    // Entry i holds kind i, so a fresh record can also be indexed by kind.
    for (int i = 0; i < 9; ++i) EXPECT_EQ(d.heroData[static_cast<std::size_t>(i)], Hero(i));
    EXPECT_EQ(d.zombieData.size(), 7u);
    EXPECT_EQ(d.boosters,
              (std::vector<BoostersData>{
                  {BoosterType::NewSurvivor, 3}, {BoosterType::IncSpeed, 3}, {BoosterType::KillAll, 3}}));
    EXPECT_EQ(d.totalDaysInRow, -1);
    EXPECT_EQ(d.survivorMaxLevel, 150);
    ASSERT_TRUE(d.killedBosses.has_value());
    EXPECT_TRUE(d.killedBosses->empty());
    EXPECT_TRUE(d.firstEnterDate.IsMinValue());  // the clock has no date yet
    EXPECT_TRUE(log.Contains("Data initialized"));
}

TEST_F(SaveDataTest, InitTakesTheFirstDateFromAKnownClock) {
    const DateTime now = DateTime::FromParts(2026, 12, 22, 9, 30, 0, DateTimeKind::Local);
    // Init reads the clock only once, when it runs, so the date must be known beforehand.
    Known(now);
    LogCapture log;
    SaveData d;
    d.Init();
    EXPECT_EQ(d.firstEnterDate, now);
    EXPECT_TRUE(log.Contains("First enter date: 2026-12-22 09:30:00"));
}

TEST_F(SaveDataTest, FewerEntriesGainTheMissingKindsAtTheEnd) {
    struct Case {
        const char* what;
        std::vector<int> stored;
        std::vector<int> after;
        std::vector<std::string> lines;
    };
    // There are nine kinds, and each list here is shorter than that. Missing kinds are appended in
    // enum order while stored ones keep their places. With kind 42 in the list, 6 and 8 are both
    // missing, so eight entries grow to ten.
    const Case cases[] = {
        {"no PISTOL", {0, 1, 2, 3, 4, 5, 6, 7}, {0, 1, 2, 3, 4, 5, 6, 7, 8}, {"New Data:PISTOL"}},
        {"no MEDIC", {0, 1, 3, 4, 5, 6, 7, 8}, {0, 1, 3, 4, 5, 6, 7, 8, 2}, {"New Data:MEDIC"}},
        {"unknown kind kept",
         {0, 1, 2, 3, 4, 5, 42, 7},
         {0, 1, 2, 3, 4, 5, 42, 7, 6, 8},
         {"New Data:RPG", "New Data:PISTOL"}},
        {"empty", {}, {0, 1, 2, 3, 4, 5, 6, 7, 8}, {"New Data:AUTOMATIC", "New Data:PISTOL"}},
    };
    for (const Case& c : cases) {
        std::vector<HeroData> list;
        // Stored heroes get level 7 and are open, which sets them apart from added ones at level 1
        // and closed.
        for (int t : c.stored) list.push_back(Hero(t, 7, true));
        LogCapture log;
        // The extra parentheses keep the comma between the template arguments from splitting the
        // macro's argument.
        EXPECT_TRUE((SaveData::CheckEnumData<HeroData, HeroType>(list))) << c.what;
        std::vector<int> kinds;
        for (const HeroData& h : list) kinds.push_back(static_cast<int>(h.heroType));
        EXPECT_EQ(kinds, c.after) << c.what;
        EXPECT_EQ(list.back(), Hero(c.after.back())) << c.what;  // added: level 1, closed
        // The first entry must keep its stored level. Only the empty list has an added hero in
        // front.
        EXPECT_EQ(list.front().currentLevel, c.stored.empty() ? 1 : 7) << c.what;
        for (const std::string& line : c.lines) EXPECT_TRUE(log.Contains(line)) << c.what << ": " << line;
    }
}

TEST_F(SaveDataTest, MoreEntriesLoseTheUndefinedKinds) {
    std::vector<HeroData> list;
    // Ten entries against nine kinds. Kind 9 is not defined, so it is the one that goes, and
    // PISTOL, kind 8, is last again.
    for (int t = 0; t <= 9; ++t) list.push_back(Hero(t));
    LogCapture log;
    EXPECT_TRUE((SaveData::CheckEnumData<HeroData, HeroType>(list)));
    EXPECT_EQ(list.size(), 9u);
    EXPECT_EQ(list.back().heroType, HeroType::PISTOL);
    EXPECT_TRUE(log.Contains("SaveData+HeroData+HeroType Data Removed"));

    // Too many but all defined (a duplicate): nothing removed, nothing added, still reported.
    std::vector<BoostersData> boosters = {{BoosterType::NewSurvivor, 1},
                                          {BoosterType::NewSurvivor, 2},
                                          {BoosterType::IncSpeed, 3},
                                          {BoosterType::IncSpeed, 4}};
    const auto before = boosters;
    EXPECT_TRUE((SaveData::CheckEnumData<BoostersData, BoosterType>(boosters)));
    EXPECT_EQ(boosters, before);
}

TEST_F(SaveDataTest, AsManyEntriesAsKindsAreTrustedUnchanged) {
    std::vector<ZombieData> list;
    // Seven entries match the seven kinds in number, which is all that is compared. The doubled 0,
    // the undefined 99 and the missing 5 and 6 therefore all stay.
    for (int t : {0, 0, 1, 2, 3, 4, 99}) list.push_back(ZombieData{static_cast<ZombieType>(t), 0, t});
    const auto before = list;
    LogCapture log;
    EXPECT_FALSE((SaveData::CheckEnumData<ZombieData, ZombieType>(list)));
    EXPECT_EQ(list, before);
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(SaveDataTest, CheckNewDataBringsAStoredRecordInLine) {
    SaveData d = InLine();
    // The starting point has to report no change; otherwise a true further down would prove
    // nothing about the part that was altered.
    EXPECT_FALSE(d.CheckNewData());

    d.survivorMaxLevel = 100;
    EXPECT_TRUE(d.CheckNewData());
    EXPECT_EQ(d.survivorMaxLevel, 150);

    d.killedBosses.reset();  // stored before the boss list existed
    EXPECT_TRUE(d.CheckNewData());
    ASSERT_TRUE(d.killedBosses.has_value());
    EXPECT_TRUE(d.killedBosses->empty());

    d.boosters.pop_back();
    EXPECT_TRUE(d.CheckNewData());
    EXPECT_EQ(d.boosters.back(), (BoostersData{BoosterType::KillAll, 3}));
    // A second call finds nothing left to do, so a repair is reported once and does not cause a
    // save on every start.
    EXPECT_FALSE(d.CheckNewData());

    // An unknown first date stays pending (true) until the clock fills it in.
    d.firstEnterDate = DateTime::MinValue();
    EXPECT_TRUE(d.CheckNewData());
    EXPECT_TRUE(d.firstEnterDate.IsMinValue());
    Known(DateTime::FromDate(2026, 12, 22));
    // Filling in the date is itself a change, so this call still returns true and only the next
    // one returns false.
    EXPECT_TRUE(d.CheckNewData());
    EXPECT_EQ(d.firstEnterDate, DateTime::FromDate(2026, 12, 22));
    EXPECT_FALSE(d.CheckNewData());
}

TEST_F(SaveDataTest, TheEightHeroRecordGainsPistolAndLevelCap) {
    SaveData d = FromVector("eight-heroes");
    LogCapture log;
    EXPECT_TRUE(d.CheckNewData());
    ASSERT_EQ(d.heroData.size(), 9u);
    // The added hero comes last and as a beginner, whatever levels the stored heroes have.
    EXPECT_EQ(d.heroData.back(), Hero(8));
    EXPECT_EQ(d.survivorMaxLevel, 150);
    EXPECT_TRUE(log.Contains("New Data:PISTOL"));
}

TEST_F(SaveDataTest, LookupsByKind) {
    SaveData d = InLine();
    // Kind 3 appears twice with opposite states, so the answer shows which entry was used.
    d.heroData = {Hero(3, 5, true), Hero(3, 9, false), Hero(1, 1, false)};
    EXPECT_TRUE(d.IsHeroOpened(HeroType::SNIPER));  // the first entry of the kind decides
    EXPECT_FALSE(d.IsHeroOpened(HeroType::SHOTGUN));
    EXPECT_FALSE(d.IsHeroOpened(HeroType::PISTOL));  // no entry at all

    // Index 5 is the BOSS entry, as the lookup by kind on the next line confirms.
    d.zombieData[5].totalTimesKilled = 12;
    ZombieData boss = d.GetZombieByType(ZombieType::BOSS);
    EXPECT_EQ(boss.totalTimesKilled, 12);
    boss.totalTimesKilled = 0;  // a copy: the record keeps its count
    EXPECT_EQ(d.zombieData[5].totalTimesKilled, 12);

    // A boss counts as killed once its count is above zero: the default record has 0, the next one
    // has 1.
    EXPECT_FALSE(KilledBosses{}.IsKilled());
    EXPECT_TRUE((KilledBosses{"Boss", 1, false, 0}.IsKilled()));
}

TEST_F(SaveDataTest, TimeInGameNeedsBothDates) {
    SaveData d = InLine();
    // Starting with a value other than zero shows that a failed call clears the span and does not
    // just leave it alone.
    TimeSpan span{12345};
    EXPECT_FALSE(d.GetTimeInGameCount(span));  // clock unknown
    EXPECT_EQ(span.ticks, 0);

    Known(DateTime::FromParts(2026, 1, 3, 18, 0, 0, DateTimeKind::Local));
    ASSERT_TRUE(d.GetTimeInGameCount(span));
    // From midnight on 1 January to 18:00 on 3 January is two days and 18 hours, 66 in all.
    EXPECT_DOUBLE_EQ(span.TotalHours(), 2 * 24 + 18);

    d.firstEnterDate = DateTime::MinValue();
    span = {99};
    EXPECT_FALSE(d.GetTimeInGameCount(span));
    EXPECT_EQ(span.ticks, 0);
}

TEST_F(SaveDataTest, AFirstDateInTheFutureCountsFromTodaysMidnight) {
    SaveData d = InLine();
    d.firstEnterDate = DateTime::FromParts(2026, 1, 10, 12, 0, 0);
    Known(DateTime::FromParts(2026, 1, 10, 8, 0, 0));
    TimeSpan span;
    EXPECT_TRUE(d.GetTimeInGameCount(span));  // true even though still negative
    // The first date is noon and the clock says 8:00 on the same day. Plain subtraction would give
    // -4 hours; counting from midnight gives 0 - 12 = -12.
    EXPECT_DOUBLE_EQ(span.TotalHours(), -12);
    EXPECT_EQ(d.firstEnterDate, DateTime::FromParts(2026, 1, 10, 12, 0, 0));  // a set date is kept
}

TEST_F(SaveDataTest, CloneSharesNoBossRecords) {
    SaveData d = InLine();
    d.killedBosses->push_back(std::make_shared<KilledBosses>(KilledBosses{"Phil", 2, false, 1}));
    // The copy has to carry an empty slot over as empty and not try to duplicate a record behind
    // it.
    d.killedBosses->push_back(nullptr);
    SaveData copy = d.Clone();
    // The two hold different pointers by now, so equality has to compare the boss records by
    // content.
    EXPECT_EQ(copy, d);
    (*copy.killedBosses)[0]->count = 5;
    // Had the copy shared the pointer, the 5 written through it would show up here.
    EXPECT_EQ((*d.killedBosses)[0]->count, 2);
    EXPECT_FALSE(copy == d);
}

TEST(DateTime, CalendarAndStoredForm) {
    // Tick counts of the platform's date type.
    EXPECT_EQ(DateTime::FromDate(1970, 1, 1).ticks, 621355968000000000);
    // The difference from 1970 is 10957 days of 864,000,000,000 ticks each: 30 × 365 days plus the
    // seven leap days from 1972 to 1996.
    EXPECT_EQ(DateTime::FromDate(2000, 1, 1).ticks, 630822816000000000);
    // A second has 10,000,000 ticks, so 9,999,999 more reach the last tick of the last second.
    EXPECT_EQ(DateTime::FromParts(9999, 12, 31, 23, 59, 59).ticks + 9'999'999, DateTime::MaxTicks);
    // A leap day checks the month and day arithmetic where it is most likely to slip.
    const DateTime t = DateTime::FromParts(2024, 2, 29, 13, 14, 15, DateTimeKind::Utc);
    EXPECT_EQ(t.Year(), 2024);
    EXPECT_EQ(t.Month(), 2);
    EXPECT_EQ(t.Day(), 29);
    EXPECT_EQ(t.ToString(), "2024-02-29 13:14:15");
    EXPECT_EQ(t.Date(), DateTime::FromDate(2024, 2, 29, DateTimeKind::Utc));
    EXPECT_EQ(DateTime::FromBinaryRaw(t.ToBinaryRaw()), t);
    // The kind sits in the top two bits above the ticks, and Utc is stored there as 1.
    EXPECT_EQ(t.ToBinaryRaw() >> 62, 1u);
    // Arithmetic clamps at the ends of the range instead of wrapping.
    EXPECT_EQ(DateTime::MinValue().AddDays(-1).ticks, 0);
    // Adding these as plain 64-bit numbers would overflow, so the limit has to be applied without
    // forming the sum first.
    EXPECT_EQ(t.Add(TimeSpan{INT64_MAX}).ticks, DateTime::MaxTicks);
    EXPECT_EQ(t.ToUniversalTime(), t);
    // The local offset depends on the machine running the test, so only the round trip is checked,
    // where it cancels out.
    EXPECT_EQ(t.ToLocalTime().ToUniversalTime().ticks, t.ticks);
}

}  // namespace
