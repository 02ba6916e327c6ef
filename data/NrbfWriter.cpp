/*
 * Turns calls into MS-NRBF bytes at the end of the caller's buffer: a record method emits its type
 * byte, then its fields in the order the format fixes. Nothing is patched afterwards, so counts
 * and ids must be known when a record begins. Besides the buffer, metadataIds_ is the state kept
 * between calls; it lets BeginObject spell out a class once and refer back to it later. Order is
 * the caller's duty: header first, values straight after their object or array, message end last.
 */
#include "data/NrbfWriter.h"

#include <bit>
#include <limits>
#include <stdexcept>

namespace nrbf {

std::int32_t NrbfWriter::CheckedCount(std::size_t n) {
    if (n > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        throw std::length_error("NRBF: count " + std::to_string(n) + " does not fit a 32-bit field");
    return static_cast<std::int32_t>(n);
}

// Lowest byte first: 0x0102 in 4 bytes becomes 02 01 00 00. Signed callers cast to the unsigned
// type of the same width, so -1 as an Int32 gives four FF bytes.
void NrbfWriter::WriteLE(std::uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void NrbfWriter::WriteSingle(float v) {
    WriteLE(std::bit_cast<std::uint32_t>(v), 4);
}
void NrbfWriter::WriteDouble(double v) {
    WriteLE(std::bit_cast<std::uint64_t>(v), 8);
}

void NrbfWriter::WriteLengthPrefixedString(std::string_view s) {
    std::uint32_t n = static_cast<std::uint32_t>(CheckedCount(s.size()));
    // Seven bits per byte, low group first, high bit set while more follow: 300 gives AC 02. The
    // test at the end makes an empty string still write its single 0 byte.
    do {
        std::uint8_t b = n & 0x7F;
        n >>= 7;
        if (n) b |= 0x80;
        WriteU8(b);
    } while (n);
    out_.insert(out_.end(), s.begin(), s.end());
}

void NrbfWriter::WriteHeader(std::int32_t rootId, std::int32_t headerId) {
    WriteRecord(RecordType::SerializedStreamHeader);
    WriteInt32(rootId);
    WriteInt32(headerId);
    WriteInt32(1);  // major version
    WriteInt32(0);  // minor version
}

void NrbfWriter::WriteLibrary(std::int32_t id, std::string_view name) {
    WriteRecord(RecordType::BinaryLibrary);
    WriteInt32(id);
    WriteLengthPrefixedString(name);
}

void NrbfWriter::WriteMessageEnd() {
    WriteRecord(RecordType::MessageEnd);
}

void NrbfWriter::WriteMemberTypes(std::span<const Member> members) {
    for (const Member& m : members) WriteU8(static_cast<std::uint8_t>(m.type.binaryType));
    // A second pass, because the format puts the type codes of all members before the extra
    // details of any.
    for (const Member& m : members) {
        switch (m.type.binaryType) {
            case BinaryType::Primitive:
            case BinaryType::PrimitiveArray:
                WriteU8(static_cast<std::uint8_t>(m.type.primitive));
                break;
            case BinaryType::SystemClass:
                WriteLengthPrefixedString(m.type.className);
                break;
            case BinaryType::Class:
                WriteLengthPrefixedString(m.type.className);
                WriteInt32(m.type.libraryId);
                break;
            default:
                break;
        }
    }
}

void NrbfWriter::BeginObject(std::int32_t id, const ClassLayout& layout) {
    // Members are not part of the key: a later layout with the same library id and name is written
    // as a back-reference, so its values must follow the first layout's members.
    const std::string key = std::to_string(layout.libraryId) + ':' + layout.name;
    if (auto it = metadataIds_.find(key); it != metadataIds_.end()) {
        WriteRecord(RecordType::ClassWithId);
        WriteInt32(id);
        WriteInt32(it->second);
        return;
    }
    metadataIds_.emplace(key, id);
    const bool system = layout.libraryId == 0;
    WriteRecord(system ? RecordType::SystemClassWithMembersAndTypes : RecordType::ClassWithMembersAndTypes);
    WriteInt32(id);
    WriteLengthPrefixedString(layout.name);
    WriteInt32(CheckedCount(layout.members.size()));
    for (const Member& m : layout.members) WriteLengthPrefixedString(m.name);
    WriteMemberTypes(layout.members);
    if (!system) WriteInt32(layout.libraryId);
}

void NrbfWriter::WriteBinaryArraySingle(std::int32_t id, std::size_t length, const MemberType& elementType) {
    WriteRecord(RecordType::BinaryArray);
    WriteInt32(id);
    WriteU8(static_cast<std::uint8_t>(BinaryArrayType::Single));
    WriteInt32(1);  // rank
    WriteInt32(CheckedCount(length));
    // An element type is encoded like a one-member class, a type code and then its details, so a
    // nameless member serves.
    const Member element{{}, elementType};
    WriteMemberTypes(std::span(&element, 1));
}

void NrbfWriter::WriteString(std::int32_t id, std::string_view value) {
    WriteRecord(RecordType::BinaryObjectString);
    WriteInt32(id);
    WriteLengthPrefixedString(value);
}

void NrbfWriter::WriteMemberReference(std::int32_t id) {
    WriteRecord(RecordType::MemberReference);
    WriteInt32(id);
}

void NrbfWriter::WriteNull() {
    WriteRecord(RecordType::ObjectNull);
}

void NrbfWriter::WriteNulls(std::size_t count) {
    if (count == 0) return;
    if (count == 1) {
        // The run length is a single byte here, so 255 is the longest run; 256 takes the 32-bit
        // form.
        WriteNull();
    } else if (count < 256) {
        WriteRecord(RecordType::ObjectNullMultiple256);
        WriteU8(static_cast<std::uint8_t>(count));
    } else {
        WriteRecord(RecordType::ObjectNullMultiple);
        WriteInt32(CheckedCount(count));
    }
}

}  // namespace nrbf
