// MS-NRBF stream parser for untrusted bytes. It reads the whole record
// vocabulary of the format into an object graph keyed by object id and checks
// the structure on the way: every length is bounded by the bytes that remain,
// ids are unique and non-zero, class metadata and libraries are declared before
// use, every reference resolves, nesting depth and the total number of objects
// and values are capped. Classes are admitted by a caller-supplied filter, so
// a stream naming anything else is refused before it is materialised.
//
// The graph is plain data; turning it into typed records (following
// references, checking member types) is the caller's job — see SaveDataNrbf.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "data/NrbfFormat.h"

namespace nrbf {

struct Value {
    enum class Kind : std::uint8_t { Null, Primitive, Reference };
    Kind kind = Kind::Null;
    PrimitiveType primitive = PrimitiveType::None;
    std::uint64_t bits = 0;  // fixed-size primitives, little-endian value zero-extended
    std::string text;        // Char, Decimal and String primitives (UTF-8)
    std::int32_t id = 0;     // Reference: the object it points at

    bool IsNull() const { return kind == Kind::Null; }
    bool IsReference() const { return kind == Kind::Reference; }
    bool IsPrimitive(PrimitiveType p) const { return kind == Kind::Primitive && primitive == p; }
};

struct ClassInfo {
    std::string name;
    std::int32_t libraryId = 0;  // 0 for system classes
    std::vector<std::string> memberNames;
    std::vector<MemberType> memberTypes;  // BinaryType::Object for untyped members
};

struct ClassObject {
    std::shared_ptr<const ClassInfo> info;
    std::vector<Value> members;  // in memberNames order

    // The member of that name, or nullptr.
    const Value* Find(std::string_view member) const;
};

struct ArrayObject {
    MemberType elementType;
    std::vector<std::int32_t> lengths;  // one per rank
    std::vector<Value> elements;        // row-major, null runs expanded
};

struct StringObject {
    std::string value;
};

using Object = std::variant<ClassObject, ArrayObject, StringObject>;

struct Graph {
    std::int32_t rootId = 0;
    std::unordered_map<std::int32_t, std::string> libraries;
    std::unordered_map<std::int32_t, Object> objects;

    const Object* Get(std::int32_t id) const;
    // Typed lookups: nullptr when the id is unknown or of another kind.
    const ClassObject* GetClass(std::int32_t id) const;
    const ArrayObject* GetArray(std::int32_t id) const;
    const StringObject* GetString(std::int32_t id) const;
};

struct Limits {
    int maxDepth = 32;                  // nested inline objects and arrays
    std::size_t maxObjects = 100'000;   // objects with ids (classes, arrays, strings)
    std::size_t maxValues = 1'000'000;  // member and element values, null runs counted
    int maxRank = 32;
};

struct ReadOptions {
    Limits limits;
    // Admits a class by name and library name (empty for system classes); it
    // sees object classes and the class names of member and element types
    // (array types end in "[]"). Unset: every class is admitted.
    std::function<bool(std::string_view className, std::string_view libraryName)> allowClass;
};

// Parses a whole message (header to message end; bytes after the end are
// ignored). On failure returns false with a one-line reason in `error` and
// leaves `graph` in an unspecified but valid state.
bool Read(std::span<const std::uint8_t> bytes, const ReadOptions& options, Graph& graph, std::string& error);

}  // namespace nrbf
