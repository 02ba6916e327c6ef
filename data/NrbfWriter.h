// Low-level MS-NRBF record writer: appends records to a byte buffer, little
// endian, strings as 7-bit length-prefixed UTF-8. It knows the record layouts,
// not any class: the caller decides the order of records and their ids, the way
// the platform's formatter would (see SaveDataNrbf for the save record).
//
// Throws std::length_error when a count does not fit the format's 32-bit fields.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "data/NrbfFormat.h"

namespace nrbf {

struct Member {
    std::string name;
    MemberType type;
};

// A class's record layout: name, library (0 for system classes) and members.
struct ClassLayout {
    std::string name;
    std::int32_t libraryId = 0;  // 0: a system class (no library record)
    std::vector<Member> members;
};

class NrbfWriter {
public:
    explicit NrbfWriter(std::vector<std::uint8_t>& out) : out_(out) {}

    // ---- framing ----
    void WriteHeader(std::int32_t rootId, std::int32_t headerId = -1);
    void WriteLibrary(std::int32_t id, std::string_view name);
    void WriteMessageEnd();

    // ---- objects ----
    // Starts an object of `layout` with this id: the full class record the first
    // time the layout is written, a ClassWithId record referring to that first
    // object afterwards. The member values follow, written by the caller in
    // member order.
    void BeginObject(std::int32_t id, const ClassLayout& layout);
    // One-dimensional zero-based array of `length` elements of `elementType`;
    // the elements follow.
    void WriteBinaryArraySingle(std::int32_t id, std::size_t length, const MemberType& elementType);
    void WriteString(std::int32_t id, std::string_view value);
    void WriteMemberReference(std::int32_t id);
    void WriteNull();
    // A run of null elements in the shortest record form.
    void WriteNulls(std::size_t count);

    // ---- untagged primitive values (members typed Primitive) ----
    void WriteBoolean(bool v) { WriteU8(v ? 1 : 0); }
    void WriteInt32(std::int32_t v) { WriteLE(static_cast<std::uint32_t>(v), 4); }
    void WriteInt64(std::int64_t v) { WriteLE(static_cast<std::uint64_t>(v), 8); }
    void WriteSingle(float v);
    void WriteDouble(double v);
    // The 64-bit date-time value: ticks in the low 62 bits, kind in the top two.
    void WriteDateTime(std::uint64_t raw) { WriteLE(raw, 8); }
    void WriteLengthPrefixedString(std::string_view s);

    std::size_t size() const { return out_.size(); }

private:
    void WriteU8(std::uint8_t v) { out_.push_back(v); }
    void WriteLE(std::uint64_t v, int bytes);
    void WriteRecord(RecordType t) { WriteU8(static_cast<std::uint8_t>(t)); }
    void WriteMemberTypes(std::span<const Member> members);
    static std::int32_t CheckedCount(std::size_t n);

    std::vector<std::uint8_t>& out_;
    // Layout key (library id and class name) -> id of the first object written with it.
    std::unordered_map<std::string, std::int32_t> metadataIds_;
};

}  // namespace nrbf
