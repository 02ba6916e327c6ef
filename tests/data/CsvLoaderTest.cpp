/*
 * Turns table text into numbers and checks each stage: splitting into lines and fields, parsing
 * single values, and filling a grid or a list from a whole asset. The stages rely on each other's
 * habits: line splitting leaves carriage returns in place, and number parsing ignores them. Bad
 * input does not stop a load; it reads as zero, and the tests look for a warning where cells or
 * fields do not fit.
 */
#include "data/CsvLoader.h"

#include <gtest/gtest.h>

#include <limits>

#include "engine/Log.h"

namespace {

TextAsset Asset(std::string text) {
    return TextAsset{"tables/Test.csv", std::move(text)};
}

TEST(CsvLoader, SplitLinesKeepsEmptyLinesAndCarriageReturns) {
    EXPECT_EQ(CsvLoader::SplitLines("a\nb\n"), (std::vector<std::string>{"a", "b", ""}));
    EXPECT_EQ(CsvLoader::SplitLines("a\r\n\nb"), (std::vector<std::string>{"a\r", "", "b"}));
    EXPECT_EQ(CsvLoader::SplitLines(""), (std::vector<std::string>{""}));
}

TEST(CsvLoader, SplitFieldsKeepsEmptyFields) {
    EXPECT_EQ(CsvLoader::SplitFields(",a,,b,", ','), (std::vector<std::string_view>{"", "a", "", "b", ""}));
    EXPECT_EQ(CsvLoader::SplitFields("1;x,y;2", ';'), (std::vector<std::string_view>{"1", "x,y", "2"}));
}

TEST(CsvLoader, ParsesNumbersLikeTheInvariantConversion) {
    struct Case {
        const char* text;
        bool ok;
        double real;
    };
    const Case cases[] = {
        {"12.5\r", true, 12.5}, {" -3 ", true, -3},  {"+7", true, 7},   {".5", true, 0.5},
        {"5.", true, 5},        {"1e3", true, 1000}, {"abc", false, 0}, {"", false, 0},
        {"1.2.3", false, 0},    {"12a", false, 0},   {"NaN", false, 0}, {"Infinity", false, 0},
        {"-", false, 0},        {"1e", false, 0},    {"1 2", false, 0}, {"0x10", false, 0},
    };
    for (const Case& c : cases) {
        // Starting from 99 shows that a failed parse overwrites the target with 0 and does not
        // leave the old value.
        double d = 99;
        float f = 99;
        EXPECT_EQ(CsvLoader::CustomTryParse(c.text, d), c.ok) << c.text;
        EXPECT_EQ(d, c.real) << c.text;
        EXPECT_EQ(CsvLoader::CustomTryParse(c.text, f), c.ok) << c.text;
        EXPECT_EQ(f, static_cast<float>(c.real)) << c.text;
    }
}

TEST(CsvLoader, IntegersRefuseFractionsAndOverflow) {
    int v = 99;
    EXPECT_TRUE(CsvLoader::CustomTryParse(" 42\r", v));
    EXPECT_EQ(v, 42);
    EXPECT_FALSE(CsvLoader::CustomTryParse("4.5", v));
    EXPECT_EQ(v, 0);
    // Too large for a 32-bit int, whose maximum is 2147483647, yet fine for the long long below.
    // In the same way 1e39 is beyond a float, which ends near 3.4e38.
    EXPECT_FALSE(CsvLoader::CustomTryParse("99999999999", v));
    EXPECT_EQ(v, 0);
    long long big = 0;
    EXPECT_TRUE(CsvLoader::CustomTryParse("99999999999", big));
    EXPECT_EQ(big, 99999999999LL);
    // A float beyond its range is no number either.
    float f = 1;
    EXPECT_FALSE(CsvLoader::CustomTryParse("1e39", f));
    EXPECT_EQ(f, 0.0f);
}

TEST(CsvLoader, TypesWithoutConversionReadAsDefault) {
    std::string s = "kept?";
    EXPECT_FALSE(CsvLoader::CustomTryParse("12", s));
    EXPECT_EQ(s, "");
}

TEST(CsvLoader, GridFillsByLineAndFieldLeavingGapsAtZero) {
    std::vector<std::vector<float>> grid(3, std::vector<float>(3, 0.0f));
    // In the second line "x" is no number and the third field is absent; both cells end as 0. The
    // empty first field of the last line still counts, so 12.5 lands in column two.
    CsvLoader::SplitText(Asset("1,2,3\r\n4,x\r\n,12.5\r"), ',', grid);
    EXPECT_EQ(grid[0], (std::vector<float>{1, 2, 3}));
    EXPECT_EQ(grid[1], (std::vector<float>{4, 0, 0}));
    EXPECT_EQ(grid[2], (std::vector<float>{0, 12.5f, 0}));
}

TEST(CsvLoader, GridSkipsCellsOutsideAndNamesTheAsset) {
    engine::LogCapture log;
    std::vector<std::vector<int>> grid(1, std::vector<int>(2, 0));
    // The grid has one row of two cells. The 3 falls outside the columns and the 4 outside the
    // rows, which makes the two cells of the warning.
    CsvLoader::SplitText(Asset("1,2,3\n4\n"), ',', grid);
    EXPECT_EQ(grid[0], (std::vector<int>{1, 2}));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "tables/Test.csv: 2 cells"));

    // A final line feed alone is no stray cell.
    log.Clear();
    CsvLoader::SplitText(Asset("1,2\n"), ',', grid);
    EXPECT_TRUE(log.lines().empty());
}

TEST(CsvLoader, ListTakesTheSecondFieldOfEveryLine) {
    std::vector<double> values;
    CsvLoader::SplitText(Asset("1,0\n2,100\n"), ',', values);
    EXPECT_EQ(values, (std::vector<double>{0, 100}));

    engine::LogCapture log;
    // The list is replaced, not extended. "broken" has no second field and "x" is no number, so
    // both give 0 and keep later values in position. Blank lines, even with a carriage return, add
    // nothing.
    CsvLoader::SplitText(Asset("1,5\nbroken\n3,x,9\r\n\r\n"), ',', values);
    EXPECT_EQ(values, (std::vector<double>{5, 0, 0}));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "tables/Test.csv: line 2"));
}

}  // namespace
