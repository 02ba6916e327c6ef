/*
 * Encodes bytes to Base64 text and decodes them back, checking known pairs first and then random
 * data of many lengths. Decoding yields an optional result plus an error text, so the tests cover
 * both outcomes: white space is tolerated, while foreign characters and wrong padding give no
 * result and a message.
 */
#include <gtest/gtest.h>

#include <random>

#include "data/Base64.h"

namespace {

std::vector<std::uint8_t> Of(std::string_view s) {
    return {s.begin(), s.end()};
}

TEST(Base64, EncodesTheStandardVectors) {
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {"\xff\xfe\xfd", "//79"},
    };
    // Each pair is checked in both directions. "fo" has two bytes, one short of a full group of
    // three, so its text ends in one "=".
    for (const auto& [plain, text] : cases) {
        EXPECT_EQ(Base64::Encode(Of(plain)), text) << plain;
        std::string error;
        auto back = Base64::Decode(text, error);
        ASSERT_TRUE(back) << text << ": " << error;
        EXPECT_EQ(*back, Of(plain));
    }
}

TEST(Base64, RoundTripsEveryLengthAndByte) {
    std::mt19937 rng(7);
    // Lengths 0 to 299 pass through all three padding cases many times, and the fixed seed makes a
    // failure repeatable.
    for (std::size_t n = 0; n < 300; ++n) {
        std::vector<std::uint8_t> bytes(n);
        for (auto& b : bytes) b = static_cast<std::uint8_t>(rng());
        std::string error;
        EXPECT_EQ(Base64::Decode(Base64::Encode(bytes), error), bytes) << n;
    }
}

TEST(Base64, SkipsWhiteSpaceBetweenCharacters) {
    std::string error;
    EXPECT_EQ(Base64::Decode(" Zm9v\r\nYmFy\t", error), Of("foobar"));
    EXPECT_EQ(Base64::Decode("Zm8 =", error), Of("fo"));
}

TEST(Base64, RejectsWhatIsNotBase64) {
    const char* bad[] = {
        "Zm9v!",     // foreign character
        "Zm9-",      // URL-safe alphabet is not the standard one
        "Zm9",       // unpadded
        "Zg=",       // short padding
        "Zg===",     // excess padding
        "Z===",      // padding after one character
        "=Zg=",      // padding first
        "Zg==Zg==",  // data after padding
        "Zm9vYmFy\xc3\xa9",
    };
    for (const char* text : bad) {
        std::string error;
        EXPECT_FALSE(Base64::Decode(text, error)) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
}

}  // namespace
