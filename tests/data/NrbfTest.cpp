// The save record's stored form against the reference streams, and the reader
// against damaged and hostile streams.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <random>

#include "data/Base64.h"
#include "data/NrbfReader.h"
#include "data/NrbfWriter.h"
#include "data/SaveDataJson.h"
#include "data/SaveDataNrbf.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Binary mode keeps line endings and zero bytes as they are, which matters because the tests
// compare whole files exactly. A missing file is reported but does not stop the test; the caller
// then gets an empty string.
std::string ReadText(const std::string& name) {
    std::ifstream in(std::string(VEXLINGS_TEST_DATA) + "/nrbf/" + name, std::ios::binary);
    EXPECT_TRUE(in) << name;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
// Each char becomes an unsigned byte, so values above 127 arrive as 128 to 255 even where char is
// signed.
Bytes ReadBytes(const std::string& name) {
    const std::string text = ReadText(name);
    return {text.begin(), text.end()};
}

constexpr const char* kPeer = "NrbfPeer, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";
constexpr const char* kOldPeer = "NrbfPeerOld, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";

// One reference record. The name is the stem of its .nrbf, .json and .b64 files, and the library
// is the name written into the stream, which the encoder needs to reproduce it.
struct Vector {
    const char* name;
    const char* library;
};
constexpr Vector kVectors[] = {
    {"fresh", kPeer}, {"played", kPeer}, {"eight-heroes", kPeer}, {"old-no-bosses", kOldPeer}};

class ReferenceStream : public ::testing::TestWithParam<Vector> {};

TEST_P(ReferenceStream, DecodesToItsJsonRecord) {
    const Vector v = GetParam();
    SaveData record;
    std::string error;
    ASSERT_TRUE(SaveDataNrbf::Decode(ReadBytes(std::string(v.name) + ".nrbf"), record, error)) << error;
    // The comparison is on the formatted text, so the JSON layout has to match the reference file
    // as well as the values.
    EXPECT_EQ(SaveDataJson::Format(record), ReadText(std::string(v.name) + ".json"));
}

TEST_P(ReferenceStream, EncodingItsJsonGivesTheSameBytes) {
    const Vector v = GetParam();
    SaveData record;
    std::string error;
    ASSERT_TRUE(SaveDataJson::Parse(ReadText(std::string(v.name) + ".json"), record, error)) << error;
    // The library name is part of the stream, so byte equality is possible only with the vector's
    // own name.
    const Bytes encoded = SaveDataNrbf::Encode(record, v.library);
    EXPECT_EQ(encoded, ReadBytes(std::string(v.name) + ".nrbf"));
    EXPECT_EQ(Base64::Encode(encoded), ReadText(std::string(v.name) + ".b64"));
}

TEST_P(ReferenceStream, RoundTripsUnderTheGameLibraryName) {
    const Vector v = GetParam();
    SaveData record, back;
    std::string error;
    ASSERT_TRUE(SaveDataJson::Parse(ReadText(std::string(v.name) + ".json"), record, error)) << error;
    // Without a library argument the encoder uses its default name. The bytes may then differ from
    // the reference, so this test compares records instead.
    const Bytes encoded = SaveDataNrbf::Encode(record);
    ASSERT_TRUE(SaveDataNrbf::Decode(encoded, back, error)) << error;
    EXPECT_EQ(back, record);
    // A list that was absent has to come back absent and not as an empty list, because the two
    // mean different things to code that checks for old records.
    EXPECT_EQ(back.killedBosses.has_value(), record.killedBosses.has_value());
}

INSTANTIATE_TEST_SUITE_P(Vectors, ReferenceStream, ::testing::ValuesIn(kVectors), [](const auto& info) {
    std::string n = info.param.name;
    // Test names may not contain hyphens, so "eight-heroes" becomes "eightheroes".
    std::erase(n, '-');
    return n;
});

TEST(SaveDataNrbf, KeepsBossSlotsSharingAndNullsAndExactFloats) {
    SaveData record;
    record.Init();
    // These values lose something under careless storage: 0.1 changes if narrowed to float, minus
    // zero can lose its sign, and the next ones sit at the very ends of their ranges.
    record.money = 0.1;
    record.experience = -0.0;
    record.totalDamage = 3.4028235e38f;
    record.bestScore = INT64_MIN;
    record.firstEnterDate = {DateTime::MaxTicks, 2};
    auto shared = std::make_shared<KilledBosses>(KilledBosses{"Twice", 4, false, 2});
    // Six entries: capacity 8, a run of nulls inside and after the entries.
    record.killedBosses =
        KilledBossesList{shared,
                         nullptr,
                         nullptr,
                         shared,
                         std::make_shared<KilledBosses>(KilledBosses{std::nullopt, 1, true, 0}),
                         nullptr};
    SaveData back;
    std::string error;
    ASSERT_TRUE(SaveDataNrbf::Decode(SaveDataNrbf::Encode(record), back, error)) << error;
    EXPECT_EQ(back, record);
    // Minus zero compares equal to zero, so the record comparison above cannot notice a lost sign.
    EXPECT_TRUE(std::signbit(back.experience));
    ASSERT_EQ(back.killedBosses->size(), 6u);
    // This compares the pointers, so two separate records with equal contents would fail.
    EXPECT_EQ((*back.killedBosses)[0], (*back.killedBosses)[3]);  // still one shared record
    EXPECT_FALSE((*back.killedBosses)[4]->name.has_value());
}

// ---- damaged and hostile streams -------------------------------------------

// Decoding must fail with a reason and leave the target untouched.
void ExpectRejected(const Bytes& bytes, const std::string& what) {
    SaveData target;
    // A marker value: if decoding wrote any part into the target before failing, the 42 could be
    // gone. Decode has to build the record aside and hand it over only on success.
    target.money = 42;
    std::string error;
    EXPECT_FALSE(SaveDataNrbf::Decode(bytes, target, error)) << what;
    EXPECT_FALSE(error.empty()) << what;
    EXPECT_EQ(target.money, 42) << what;
}

// Overwrites four bytes in place, lowest byte first: 1000 is 0x3E8 and is stored as E8 03 00 00.
// The caller must leave room for all four.
void Patch32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Gives the offset of the first match at or after from. A miss is reported as a failure and
// returns the size of the stream, which is not a valid position.
std::size_t Find(const Bytes& b, std::string_view s, std::size_t from = 0) {
    auto it = std::search(b.begin() + static_cast<std::ptrdiff_t>(from), b.end(), s.begin(), s.end());
    EXPECT_NE(it, b.end()) << s;
    return static_cast<std::size_t>(it - b.begin());
}

TEST(NrbfDamage, EveryTruncationIsRejected) {
    const Bytes played = ReadBytes("played.nrbf");
    // Cuts are sampled every 97 bytes, starting with an empty stream.
    for (std::size_t n = 0; n < played.size(); n += 97)
        ExpectRejected(Bytes(played.begin(), played.begin() + static_cast<std::ptrdiff_t>(n)),
                       "truncated to " + std::to_string(n));
    // Here all the content is present and only the last byte is gone, so the reader may not accept
    // a stream merely because the record is complete.
    ExpectRejected(Bytes(played.begin(), played.end() - 1), "message end missing");
}

TEST(NrbfDamage, FlippedStructureBytesAreRejected) {
    const Bytes played = ReadBytes("played.nrbf");
    // The root class record up to its list types: record kind, id, name,
    // member count, member names, binary and primitive type codes.
    const std::size_t from = Find(played, "\x08SaveData") - 5, to = Find(played, "System.Collections");
    // A misspelt boss-list member reads as a record from before the list existed.
    const std::size_t bossName = Find(played, "\x0ckilledBosses") + 1;
    for (std::size_t at = from; at < to; at += 7) {
        // The range covers the twelve letters of the member name; the + 1 above steps over the
        // length byte in front of them.
        if (at >= bossName && at < bossName + 12) continue;
        Bytes b = played;
        // Inverting all eight bits guarantees a different byte, for example 0x08 becomes 0xF7.
        b[at] ^= 0xFF;
        ExpectRejected(b, "byte " + std::to_string(at) + " flipped");
    }
}

TEST(NrbfDamage, RandomFlipsNeverCrashAndFailCleanly) {
    const Bytes played = ReadBytes("played.nrbf");
    // The fixed seed gives the same flips on every run, so a failing round can be repeated.
    std::mt19937 rng(20261222);
    for (int round = 0; round < 2000; ++round) {
        Bytes b = played;
        // Between one and four flips per round. The mask runs from 1 to 255 and is never zero, so
        // no single flip leaves its byte unchanged.
        for (int k = 0; k < 1 + round % 4; ++k)
            b[rng() % b.size()] ^= static_cast<std::uint8_t>(1 + rng() % 255);
        SaveData target;
        std::string error;
        // Success is allowed, since a flip inside a plain number still leaves a readable stream.
        // Only a failure has to come with a reason.
        if (!SaveDataNrbf::Decode(b, target, error)) {
            EXPECT_FALSE(error.empty());
        }
    }
}

TEST(NrbfDamage, HugeLengthsAreBoundedByTheStream) {
    const Bytes played = ReadBytes("played.nrbf");
    struct Case {
        const char* what;
        std::size_t at;
        std::uint32_t value;
    };
    const std::size_t heroArray = Find(played, "\x07\x08\x00\x00\x00\x00\x01\x00\x00\x00");
    const std::size_t bossArray = Find(played, "\x07\x0c\x00\x00\x00\x00\x01\x00\x00\x00");
    // An array record holds one byte of kind, four of id and one of shape, so its rank starts at
    // offset 6 and its length at 10. Read as signed numbers, 0xFFFFFFFF is -1 and 0x80000000 is
    // the lowest value there is.
    const Case cases[] = {
        {"member count", Find(played, "SaveData") + 8, 0x7FFFFFFF},
        {"negative member count", Find(played, "SaveData") + 8, 0xFFFFFFFF},
        {"hero array length", heroArray + 10, 0x7FFFFFFF},
        {"negative array length", heroArray + 10, 0x80000000},
        {"boss array length", bossArray + 10, 0x40000000},
        {"hero list size", Find(played, "_version") + 36, 1000},
        {"rank", heroArray + 6, 0x7FFFFFFF},
    };
    for (const Case& c : cases) {
        // Every case starts from an undamaged copy, so the patches do not add up.
        Bytes b = played;
        Patch32(b, c.at, c.value);
        ExpectRejected(b, c.what);
    }
    // A string whose 7-bit length claims 2^31 - 1 bytes.
    Bytes b = played;
    // The ten-letter name has a one-byte length in front, which the - 1 steps back to.
    const std::size_t name = Find(played, "Angry_Phil") - 1;
    b.erase(b.begin() + static_cast<std::ptrdiff_t>(name));
    // Each byte carries seven bits, lowest first, and its high bit says that another follows. Four
    // times 0xFF gives 28 set bits and 0x07 adds three more, which makes 2^31 - 1.
    const std::uint8_t huge[] = {0xFF, 0xFF, 0xFF, 0xFF, 0x07};
    b.insert(b.begin() + static_cast<std::ptrdiff_t>(name), std::begin(huge), std::end(huge));
    ExpectRejected(b, "string length");
    // A length that does not stop after five bytes.
    b = played;
    // All six bytes announce a successor. The true length is left in place behind them, because
    // the reader has to give up before it gets there.
    const std::uint8_t endless[] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    b.insert(b.begin() + static_cast<std::ptrdiff_t>(name), std::begin(endless), std::end(endless));
    ExpectRejected(b, "endless length");
}

TEST(NrbfDamage, ForeignClassesAreRefused) {
    const Bytes played = ReadBytes("played.nrbf");
    // Same length, other class names: nothing outside the save classes loads.
    const std::pair<std::string, std::string> swaps[] = {
        {"KilledBosses,", "System.Data,,"},
        {"SaveData+BoostersData+BoosterType", "System.IO.FileSystemInfo.Delete__"},
        {"\x08SaveData", "\x08SaveDatb"},
        {"System.Collections.Generic.List`1[[SaveData+HeroData",
         "System.Collections.Generic.List`1[[SaveData+HeroDatx"},
    };
    for (const auto& [from, to] : swaps) {
        Bytes b = played;
        const std::size_t at = Find(b, from);
        // Overwriting in place with a name of equal length keeps all length prefixes and later
        // offsets valid, so the rejection comes from the name and not from broken structure.
        std::copy(to.begin(), to.end(), b.begin() + static_cast<std::ptrdiff_t>(at));
        ExpectRejected(b, to);
    }
}

// Hand-made streams for structure the reference writer never produces.
struct Stream {
    Bytes bytes;
    // The writer appends to bytes, so bytes must be declared first. Tests mix writer calls with
    // raw push_back on the same buffer to form records byte by byte.
    nrbf::NrbfWriter w{bytes};
    // Library 2 is declared up front, so test classes can name it without further set-up.
    Stream(std::int32_t root = 1) {
        w.WriteHeader(root);
        w.WriteLibrary(2, "Lib");
    }
    // Ends the stream and returns a copy. The buffer keeps the end record too, so tests that need
    // the stream a second time use bytes instead of calling this again.
    Bytes End() {
        w.WriteMessageEnd();
        return bytes;
    }
};

TEST(NrbfDamage, DeepNestingIsCutOff) {
    // 100000 nested object arrays: the reader must stop long before its stack does.
    Stream s;
    // Each array has length 1, and its single element is the array record written in the next
    // turn, so every turn goes one level deeper.
    for (int i = 0; i < 100000; ++i) {
        s.bytes.push_back(static_cast<std::uint8_t>(nrbf::RecordType::ArraySingleObject));
        s.w.WriteInt32(i + 1);
        s.w.WriteInt32(1);
    }
    ExpectRejected(s.End(), "nested arrays");

    nrbf::Graph g;
    std::string error;
    // The header promises a root with id 1, but only a library record follows.
    EXPECT_FALSE(nrbf::Read(Stream().End(), {}, g, error)) << "root missing";
}

TEST(NrbfDamage, IdsAndReferencesAreValidated) {
    // Opens a SaveData object with one member and leaves that member's value unwritten. Whatever
    // the test writes next becomes the value.
    auto saveRoot = [](Stream& s, std::int32_t id) {
        s.w.BeginObject(id, {"SaveData", 2, {{"heroData", nrbf::MemberType::SystemClass("x")}}});
    };
    {
        Stream s;
        saveRoot(s, 1);
        s.w.WriteMemberReference(99);
        ExpectRejected(s.End(), "dangling reference");
    }
    {
        Stream s;
        saveRoot(s, 1);
        // Id 1 already belongs to the root object, so its own member cannot claim it again.
        s.w.WriteString(1, "again");
        ExpectRejected(s.End(), "duplicate id");
    }
    {
        Stream s;
        s.w.WriteMemberReference(1);  // a bare reference at top level
        ExpectRejected(s.End(), "reference record at top level");
    }
    {
        // A class record pointing at metadata that was never written.
        Stream s;
        s.bytes.push_back(static_cast<std::uint8_t>(nrbf::RecordType::ClassWithId));
        // The first number is the object's own id, the second names the earlier object whose
        // layout it wants to reuse. No object 5 exists.
        s.w.WriteInt32(1);
        s.w.WriteInt32(5);
        ExpectRejected(s.End(), "unknown metadata");
    }
    {
        // Library id never declared.
        Stream s;
        s.w.BeginObject(1, {"SaveData", 7, {}});
        ExpectRejected(s.End(), "unknown library");
    }
}

TEST(NrbfDamage, CyclesAndWrongShapesAreRejectedNotFollowed) {
    // The hero list's _items points back at the list itself, and at the root.
    for (const std::int32_t target : {3, 1}) {
        Stream s;
        const nrbf::ClassLayout list{"System.Collections.Generic.List`1[[SaveData+HeroData, Lib]]",
                                     0,
                                     {{"_items", nrbf::MemberType{}},
                                      {"_size", nrbf::MemberType::Primitive(nrbf::PrimitiveType::Int32)},
                                      {"_version", nrbf::MemberType::Primitive(nrbf::PrimitiveType::Int32)}}};
        s.w.BeginObject(1, {"SaveData", 2, {{"heroData", nrbf::MemberType{}}}});
        s.w.WriteMemberReference(3);
        s.w.BeginObject(3, list);
        // The decoder expects an array behind _items, but both targets are class objects.
        // Following them without checking the kind would lead back to where it started.
        s.w.WriteMemberReference(target);
        s.w.WriteInt32(1);
        s.w.WriteInt32(1);
        ExpectRejected(s.End(), "cycle to " + std::to_string(target));
    }
    // An array whose only element is the array itself parses as a graph and
    // stays harmless.
    Stream s;
    s.bytes.push_back(static_cast<std::uint8_t>(nrbf::RecordType::ArraySingleObject));
    s.w.WriteInt32(1);
    s.w.WriteInt32(1);
    s.w.WriteMemberReference(1);
    nrbf::Graph g;
    std::string error;
    // Reading works because graph references are kept as ids to look up, so an array naming itself
    // is only a number until someone follows it.
    ASSERT_TRUE(nrbf::Read(s.End(), {}, g, error)) << error;
    ExpectRejected(s.bytes, "self-containing array as root");
}

TEST(NrbfDamage, NullRunsCannotInflateMemory) {
    Stream s;
    // The declared length and the null run agree, so no mismatch gives this stream away. Only a
    // limit on size can refuse a few bytes that ask for two billion slots.
    s.w.WriteBinaryArraySingle(1, 0x7FFFFFFF, nrbf::MemberType{});
    s.w.WriteNulls(0x7FFFFFFF);
    ExpectRejected(s.End(), "2^31 nulls");
    Stream t;
    t.w.WriteBinaryArraySingle(1, 4, nrbf::MemberType{});
    // Here the size is modest, but the run claims 200 slots in an array of 4.
    t.w.WriteNulls(200);
    ExpectRejected(t.End(), "null run past the array");
}

TEST(NrbfReader, ReadsRecordsTheReferenceWriterAlsoUses) {
    // Untyped class members carry their primitives as typed member records, and
    // libraries may appear just before the first class that names them.
    Stream s(1);
    s.bytes.push_back(static_cast<std::uint8_t>(nrbf::RecordType::ClassWithMembers));
    s.w.WriteInt32(1);
    s.w.WriteLengthPrefixedString("Thing");
    s.w.WriteInt32(2);
    s.w.WriteLengthPrefixedString("a");
    s.w.WriteLengthPrefixedString("b");
    // This number is the library id; the 2 before the names was the member count. No member types
    // follow, so each value must come as a full record.
    s.w.WriteInt32(2);
    s.bytes.push_back(static_cast<std::uint8_t>(nrbf::RecordType::MemberPrimitiveTyped));
    s.bytes.push_back(static_cast<std::uint8_t>(nrbf::PrimitiveType::Int64));
    s.w.WriteInt64(-5);
    // The library record sits between the two member values, and the reader must register it
    // without taking it as the value of b.
    s.w.WriteLibrary(3, "Other");
    s.bytes.push_back(static_cast<std::uint8_t>(nrbf::RecordType::ArraySinglePrimitive));
    s.w.WriteInt32(4);
    s.w.WriteInt32(2);
    s.bytes.push_back(static_cast<std::uint8_t>(nrbf::PrimitiveType::Int16));
    // The low byte is written first, giving FF FF 02 00.
    s.w.WriteInt32(0x0002FFFF);  // two Int16: -1, 2
    nrbf::Graph g;
    std::string error;
    ASSERT_TRUE(nrbf::Read(s.End(), {}, g, error)) << error;
    const nrbf::ClassObject* thing = g.GetClass(1);
    ASSERT_NE(thing, nullptr);
    EXPECT_TRUE(thing->Find("a")->IsPrimitive(nrbf::PrimitiveType::Int64));
    // Primitives are held as raw 64-bit patterns, so the sign returns only with the cast.
    EXPECT_EQ(static_cast<std::int64_t>(thing->Find("a")->bits), -5);
    // The member holds only the array's id, and the graph turns it into the object.
    const nrbf::ArrayObject* shorts = g.GetArray(thing->Find("b")->id);
    ASSERT_NE(shorts, nullptr);
    ASSERT_EQ(shorts->elements.size(), 2u);
    EXPECT_EQ(shorts->elements[1].bits, 2u);
    EXPECT_EQ(g.libraries.at(3), "Other");

    nrbf::ReadOptions strict;
    strict.allowClass = [](std::string_view name, std::string_view) { return name != "Thing"; };
    // The same stream is read again from bytes, as it already has its end record. Only the class
    // filter differs, and the error has to name the class that was refused.
    EXPECT_FALSE(nrbf::Read(s.bytes, strict, g, error));
    EXPECT_NE(error.find("Thing"), std::string::npos);
}

}  // namespace
