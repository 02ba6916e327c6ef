/*
 * Turns a serialized object stream into a flat Graph of objects keyed by id, and offers typed
 * lookups on it. Read() clears the graph and runs a Parser over the bytes: the header, then
 * top-level records until the end marker, then a check that the root and the referenced ids exist.
 * Class and array records recurse into their inline values through one tag dispatcher; a nested
 * object is stored under its own id, and its holder keeps only a Reference. Class layouts are
 * remembered by the id of the object that defined them, so record order matters. Parse errors
 * travel as exceptions and leave Read() as false plus a text.
 */
#include "data/NrbfReader.h"

#include <limits>

namespace nrbf {

// Names live in the shared ClassInfo and values in the object, paired by index, so both must keep
// the same order. The first match wins, and the returned pointer aims into `members`.
const Value* ClassObject::Find(std::string_view member) const {
    for (std::size_t i = 0; i < info->memberNames.size() && i < members.size(); ++i)
        if (info->memberNames[i] == member) return &members[i];
    return nullptr;
}

const Object* Graph::Get(std::int32_t id) const {
    auto it = objects.find(id);
    return it == objects.end() ? nullptr : &it->second;
}
// nullptr covers two cases the caller cannot tell apart here: no object has this id, or it has one
// of another kind. Get() separates them. GetArray and GetString work the same way.
const ClassObject* Graph::GetClass(std::int32_t id) const {
    const Object* o = Get(id);
    return o ? std::get_if<ClassObject>(o) : nullptr;
}
const ArrayObject* Graph::GetArray(std::int32_t id) const {
    const Object* o = Get(id);
    return o ? std::get_if<ArrayObject>(o) : nullptr;
}
const StringObject* Graph::GetString(std::int32_t id) const {
    const Object* o = Get(id);
    return o ? std::get_if<StringObject>(o) : nullptr;
}

namespace {

// Thrown inside the parser only; Read() turns it into its error text.
struct ParseError {
    std::string message;
};

// Invalid UTF-8 becomes U+FFFD, as the platform's decoder does, so the text
// can be printed and written back.
std::string SanitizeUtf8(std::string_view in) {
    std::string out;
    out.reserve(in.size());
    std::size_t i = 0;
    while (i < in.size()) {
        const auto c = static_cast<unsigned char>(in[i]);
        int len = 0;
        std::uint32_t cp = 0;
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            len = 2, cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            len = 3, cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            len = 4, cp = c & 0x07;
        }
        // `len` is still 0 for a stray continuation byte (0x80..0xBF) and for 0xF8 and above, so
        // both fail here, as does a sequence cut off by the end of the text.
        bool ok = len > 0 && i + static_cast<std::size_t>(len) <= in.size();
        for (int k = 1; ok && k < len; ++k) {
            const auto cc = static_cast<unsigned char>(in[i + static_cast<std::size_t>(k)]);
            if ((cc & 0xC0) != 0x80) ok = false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        if (ok) {
            // Smallest code point that needs each length, indexed by `len`. It refuses overlong
            // forms: C0 80 decodes to 0, below 0x80. The surrogate range and values above 0x10FFFF
            // are refused too.
            static constexpr std::uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
            ok = cp >= kMin[len] && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
        }
        if (ok) {
            out.append(in.substr(i, static_cast<std::size_t>(len)));
            i += static_cast<std::size_t>(len);
        } else {
            out.append("\xEF\xBF\xBD");
            // Only the lead byte is skipped, so the bytes after it are judged afresh and a valid
            // character there survives. C0 80 therefore yields two replacement characters, and the
            // result can be longer than the input.
            ++i;
        }
    }
    return out;
}

// A forward-only cursor for a single stream: no state is reset between runs, so each stream needs
// its own Parser.
class Parser {
public:
    Parser(std::span<const std::uint8_t> bytes, const ReadOptions& options, Graph& graph)
        : bytes_(bytes), options_(options), limits_(options.limits), graph_(graph) {}

    // The root id comes from the header, before any object is known, so its existence can be
    // checked only after the last record. Reading stops at MessageEnd; bytes after it are not
    // looked at.
    void Run() {
        if (ReadU8() != static_cast<std::uint8_t>(RecordType::SerializedStreamHeader))
            Fail("stream does not start with a serialization header");
        graph_.rootId = ReadI32();
        ReadI32();  // header id: unused by the format
        const std::int32_t major = ReadI32();
        const std::int32_t minor = ReadI32();
        if (major != 1 || minor != 0)
            Fail("unsupported format version " + std::to_string(major) + "." + std::to_string(minor));
        if (graph_.rootId == 0) Fail("root object id is 0");
        for (;;) {
            const auto type = static_cast<RecordType>(ReadU8());
            if (type == RecordType::MessageEnd) break;
            ReadTopLevel(type);
        }
        if (!graph_.Get(graph_.rootId)) Fail("root object " + std::to_string(graph_.rootId) + " is missing");
        CheckReferences();
    }

private:
    // The reported position is where the cursor stands, just past the field that was refused, or
    // at the start of a read that did not fit.
    [[noreturn]] void Fail(std::string message) const {
        throw ParseError{std::move(message) + " (at byte " + std::to_string(pos_) + ")"};
    }

    std::size_t Remaining() const { return bytes_.size() - pos_; }
    // Must precede every advance of `pos_`: that keeps `pos_` within the stream, so Remaining()
    // cannot wrap. Comparing against the remainder also avoids overflow that `pos_ + n` could
    // suffer with a huge length.
    void Need(std::size_t n) const {
        if (n > Remaining()) Fail("stream ends early: " + std::to_string(n) + " bytes needed");
    }
    std::uint8_t ReadU8() {
        Need(1);
        return bytes_[pos_++];
    }
    // Assembles the value byte by byte, lowest first, so the host's byte order does not matter: 34
    // 12 gives 0x1234. The result is zero-extended, and signed callers must narrow it themselves
    // as ReadI32 does.
    std::uint64_t ReadLE(int n) {
        Need(static_cast<std::size_t>(n));
        std::uint64_t v = 0;
        for (int i = 0; i < n; ++i) v |= static_cast<std::uint64_t>(bytes_[pos_++]) << (8 * i);
        return v;
    }
    std::int32_t ReadI32() { return static_cast<std::int32_t>(static_cast<std::uint32_t>(ReadLE(4))); }
    // Counts are signed in the stream. Refusing negatives here is what lets callers cast the
    // result to size_t without getting a huge number.
    std::int32_t ReadCount(const char* what) {
        const std::int32_t n = ReadI32();
        if (n < 0) Fail(std::string("negative ") + what + " " + std::to_string(n));
        return n;
    }

    // The length comes in groups of seven bits, lowest first, with the top bit of a byte meaning
    // that another follows: AC 02 is 44 + (2 << 7) = 300. It counts bytes, not characters.
    std::string ReadLengthPrefixedString() {
        std::uint32_t length = 0;
        for (int shift = 0;; shift += 7) {
            const std::uint8_t b = ReadU8();
            // The fifth byte may supply only bits 28 to 30. The mask covers the continuation bit
            // as well, so the loop ends here at the latest and the shift stays below 32.
            if (shift == 28 && (b & 0xF8)) Fail("string length does not fit 31 bits");
            length |= static_cast<std::uint32_t>(b & 0x7F) << shift;
            if (!(b & 0x80)) break;
        }
        Need(length);
        std::string_view raw(reinterpret_cast<const char*>(bytes_.data() + pos_), length);
        pos_ += length;
        return SanitizeUtf8(raw);
    }

    // One UTF-8 encoded character.
    std::string ReadChar() {
        const std::uint8_t lead = ReadU8();
        std::size_t extra = lead < 0x80 ? 0 : (lead & 0xE0) == 0xC0 ? 1 : (lead & 0xF0) == 0xE0 ? 2 : 3;
        // The lead byte is already consumed, so only the rest is requested, and the view below
        // starts one byte back to include it.
        Need(extra);
        std::string_view raw(reinterpret_cast<const char*>(bytes_.data() + pos_ - 1), extra + 1);
        pos_ += extra;
        return SanitizeUtf8(raw);
    }

    PrimitiveType ReadPrimitiveType() {
        const std::uint8_t p = ReadU8();
        // Codes 0 and 4 name no readable type; 4 is a gap in PrimitiveType.
        if (p == 0 || p == 4 || p > 18) Fail("invalid primitive type " + std::to_string(p));
        return static_cast<PrimitiveType>(p);
    }

    Value ReadPrimitive(PrimitiveType p) {
        Value v;
        v.kind = Value::Kind::Primitive;
        v.primitive = p;
        if (const int size = PrimitiveSize(p); size > 0) {
            // Raw bits without sign extension or conversion: an Int16 of -1 is kept as 0xFFFF, and
            // a Single as its 32-bit pattern. Whoever reads the value must interpret it by
            // `primitive`.
            v.bits = ReadLE(size);
        } else if (p == PrimitiveType::Char) {
            v.text = ReadChar();
        } else if (p == PrimitiveType::Decimal || p == PrimitiveType::String) {
            v.text = ReadLengthPrefixedString();
        } else if (p == PrimitiveType::Null) {
            v.kind = Value::Kind::Null;
        } else {
            Fail("primitive type " + std::to_string(static_cast<int>(p)) + " carries no value");
        }
        return v;
    }

    void CountValues(std::size_t n) {
        // `values_` never exceeds the limit, so the subtraction cannot wrap, whereas adding first
        // might. The total runs over the whole stream, not per object.
        if (n > limits_.maxValues - values_) Fail("too many values");
        values_ += n;
    }

    // Objects of all kinds share one id space, so a string and an array cannot have the same id.
    // Zero is refused; negative ids are accepted.
    void Register(std::int32_t id, Object object) {
        if (id == 0) Fail("object id 0");
        if (graph_.objects.size() >= limits_.maxObjects) Fail("too many objects");
        if (!graph_.objects.emplace(id, std::move(object)).second)
            Fail("duplicate object id " + std::to_string(id));
    }

    // A library must be declared before the first class that names it. Since ReadLibrary refuses
    // id 0, passing this check also means the id is not the 0 that marks a system class.
    void RequireLibrary(std::int32_t id) const {
        if (!graph_.libraries.contains(id)) Fail("unknown library id " + std::to_string(id));
    }

    void ReadLibrary() {
        const std::int32_t id = ReadI32();
        std::string name = ReadLengthPrefixedString();
        if (id == 0) Fail("library id 0");
        if (!graph_.libraries.emplace(id, std::move(name)).second)
            Fail("duplicate library id " + std::to_string(id));
    }

    // Reads what follows a binary type tag, which differs by tag: a primitive code, a class name,
    // a name plus library id, or nothing. The tag arrives as an unchecked cast from a byte, and
    // the default branch is where unknown values are caught.
    MemberType ReadAdditionalInfo(BinaryType bt) {
        MemberType t;
        t.binaryType = bt;
        switch (bt) {
            case BinaryType::Primitive:
            case BinaryType::PrimitiveArray:
                t.primitive = ReadPrimitiveType();
                // Strings and nulls have binary types or records of their own, so they are not
                // accepted as the code of a primitive member.
                if (t.primitive == PrimitiveType::String || t.primitive == PrimitiveType::Null)
                    Fail("invalid member primitive type");
                break;
            case BinaryType::SystemClass:
                t.className = ReadLengthPrefixedString();
                Admit(t.className, 0);
                break;
            case BinaryType::Class:
                t.className = ReadLengthPrefixedString();
                t.libraryId = ReadI32();
                RequireLibrary(t.libraryId);
                Admit(t.className, t.libraryId);
                break;
            case BinaryType::String:
            case BinaryType::Object:
            case BinaryType::ObjectArray:
            case BinaryType::StringArray:
                break;
            default:
                Fail("invalid binary type " + std::to_string(static_cast<int>(bt)));
        }
        return t;
    }

    // Classes named anywhere (objects, member types, array element types) pass
    // the caller's filter, so a foreign type is refused before anything uses it.
    void Admit(const std::string& name, std::int32_t libraryId) const {
        // With no filter set, every class is accepted. A system class reaches the filter with an
        // empty library name.
        if (!options_.allowClass) return;
        std::string_view library;
        // at() finds the entry because callers with a nonzero id have passed RequireLibrary first.
        if (libraryId != 0) library = graph_.libraries.at(libraryId);
        if (!options_.allowClass(name, library)) Fail("class not allowed: " + name);
    }

    // Class records of every flavour. `id` is returned for the caller's reference.
    std::int32_t ReadClass(RecordType type, int depth) {
        const std::int32_t id = ReadI32();
        std::shared_ptr<const ClassInfo> info;
        // The short form repeats no layout: it names an earlier object whose record carried the
        // full one. That class was admitted when defined, so the filter is not asked again.
        if (type == RecordType::ClassWithId) {
            const std::int32_t metadataId = ReadI32();
            auto it = metadata_.find(metadataId);
            if (it == metadata_.end()) Fail("class metadata " + std::to_string(metadataId) + " not defined");
            info = it->second;
        } else {
            auto fresh = std::make_shared<ClassInfo>();
            fresh->name = ReadLengthPrefixedString();
            const std::int32_t count = ReadCount("member count");
            // Each member needs at least one byte for its name.
            if (static_cast<std::size_t>(count) > Remaining()) Fail("member count exceeds the stream");
            for (std::int32_t i = 0; i < count; ++i) fresh->memberNames.push_back(ReadLengthPrefixedString());
            const bool typed = type == RecordType::SystemClassWithMembersAndTypes ||
                               type == RecordType::ClassWithMembersAndTypes;
            if (typed) {
                std::vector<BinaryType> kinds;
                // All type tags come first as one block, followed by the extra information of the
                // members that have any. The two loops cannot be merged without misreading the
                // stream.
                for (std::int32_t i = 0; i < count; ++i) kinds.push_back(static_cast<BinaryType>(ReadU8()));
                for (BinaryType bt : kinds) fresh->memberTypes.push_back(ReadAdditionalInfo(bt));
            } else {
                // Untyped records do not tell the member types, so each member is treated as
                // Object and read as a tagged record.
                fresh->memberTypes.assign(static_cast<std::size_t>(count), MemberType{});
            }
            const bool user =
                type == RecordType::ClassWithMembersAndTypes || type == RecordType::ClassWithMembers;
            if (user) {
                fresh->libraryId = ReadI32();
                RequireLibrary(fresh->libraryId);
            }
            Admit(fresh->name, fresh->libraryId);
            if (metadata_.contains(id)) Fail("duplicate object id " + std::to_string(id));
            // Stored before the members are read, so that an object nested inside this one can
            // already refer to this layout, as a list node holding the next node does.
            metadata_.emplace(id, fresh);
            info = std::move(fresh);
        }
        ClassObject object;
        object.info = info;
        // Charged for every instance, because a short ClassWithId record can call for as many
        // members as the full definition did.
        CountValues(info->memberTypes.size());
        object.members.reserve(info->memberTypes.size());
        for (const MemberType& t : info->memberTypes) {
            if (t.binaryType == BinaryType::Primitive)
                object.members.push_back(ReadPrimitive(t.primitive));
            else
                object.members.push_back(ReadValueRecord(depth + 1));
        }
        // Registration follows the members, so nested objects enter the graph before the one that
        // holds them.
        Register(id, std::move(object));
        return id;
    }

    // Fills `count` elements of an array whose elements are records.
    void ReadElementRecords(std::vector<Value>& out, std::size_t count, int depth) {
        // Counts filled slots, not records, since one null run can fill many. With `count` 5 and
        // two elements read, a run of 3 completes the array and a run of 4 is refused below.
        while (out.size() < count) {
            std::uint8_t tag = ReadU8();
            while (tag == static_cast<std::uint8_t>(RecordType::BinaryLibrary)) {
                ReadLibrary();
                tag = ReadU8();
            }
            const auto type = static_cast<RecordType>(tag);
            std::size_t nulls = 0;
            if (type == RecordType::ObjectNullMultiple256) {
                nulls = ReadU8();
            } else if (type == RecordType::ObjectNullMultiple) {
                nulls = static_cast<std::size_t>(ReadCount("null count"));
            } else {
                out.push_back(ReadValueAfterTag(type, depth));
                continue;
            }
            if (nulls > count - out.size()) Fail("null run overflows the array");
            // The new slots are default Values, the same as a single ObjectNull record gives.
            out.resize(out.size() + nulls);
        }
    }

    std::int32_t ReadArray(RecordType type, int depth) {
        if (depth > limits_.maxDepth) Fail("nesting too deep");
        const std::int32_t id = ReadI32();
        ArrayObject array;
        std::size_t total = 1;
        if (type == RecordType::BinaryArray) {
            const std::uint8_t shape = ReadU8();
            if (shape > static_cast<std::uint8_t>(BinaryArrayType::RectangularOffset))
                Fail("invalid array type " + std::to_string(shape));
            const std::int32_t rank = ReadCount("array rank");
            if (rank < 1 || rank > limits_.maxRank) Fail("invalid array rank " + std::to_string(rank));
            for (std::int32_t r = 0; r < rank; ++r) {
                const std::int32_t n = ReadCount("array length");
                array.lengths.push_back(n);
                // Tests the product by division before multiplying, so `total` cannot overflow. A
                // dimension of 0 makes the array empty and must skip the division.
                if (n != 0 && total > limits_.maxValues / static_cast<std::size_t>(n))
                    Fail("array too large");
                total *= static_cast<std::size_t>(n);
            }
            // The three offset shapes have the highest codes. Their lower bounds are read to keep
            // the cursor in step and then dropped, so the graph does not tell where indices start.
            if (shape >= static_cast<std::uint8_t>(BinaryArrayType::SingleOffset))
                for (std::int32_t r = 0; r < rank; ++r) ReadI32();  // lower bounds
            array.elementType = ReadAdditionalInfo(static_cast<BinaryType>(ReadU8()));
        } else {
            const std::int32_t n = ReadCount("array length");
            array.lengths.push_back(n);
            total = static_cast<std::size_t>(n);
            if (type == RecordType::ArraySinglePrimitive) {
                array.elementType = MemberType::Primitive(ReadPrimitiveType());
                // A Null element would occupy no bytes and so break the one-byte minimum that the
                // length check below relies on.
                if (array.elementType.primitive == PrimitiveType::String ||
                    array.elementType.primitive == PrimitiveType::Null)
                    Fail("invalid array primitive type");
            } else if (type == RecordType::ArraySingleString) {
                array.elementType = MemberType::String();
            } else {
                array.elementType = MemberType{};
            }
        }
        // Must come before the elements are reserved or read, as it is the bound on what a null
        // run may expand to.
        CountValues(total);
        if (array.elementType.binaryType == BinaryType::Primitive) {
            // Primitive elements take at least one byte each.
            if (total > Remaining()) Fail("array length exceeds the stream");
            array.elements.reserve(total);
            for (std::size_t i = 0; i < total; ++i)
                array.elements.push_back(ReadPrimitive(array.elementType.primitive));
        } else {
            // Null runs let few bytes stand for many elements; CountValues bounded them.
            array.elements.reserve(std::min(total, Remaining() * 2));
            ReadElementRecords(array.elements, total, depth + 1);
        }
        Register(id, std::move(array));
        return id;
    }

    Value Reference(std::int32_t id) {
        Value v;
        v.kind = Value::Kind::Reference;
        v.id = id;
        return v;
    }

    // A value written as a record (class members not typed Primitive, array elements).
    Value ReadValueRecord(int depth) {
        // Library declarations may stand directly before the value that needs them, so they are
        // taken in until another tag appears.
        std::uint8_t tag = ReadU8();
        while (tag == static_cast<std::uint8_t>(RecordType::BinaryLibrary)) {
            ReadLibrary();
            tag = ReadU8();
        }
        const auto type = static_cast<RecordType>(tag);
        // A member is exactly one value, so a run has no meaning here; ReadElementRecords handles
        // runs itself.
        if (type == RecordType::ObjectNullMultiple256 || type == RecordType::ObjectNullMultiple)
            Fail("null run outside an array");
        return ReadValueAfterTag(type, depth);
    }

    Value ReadValueAfterTag(RecordType type, int depth) {
        // Bounds the recursion, and with it the call stack. A top-level object is at depth 0 and
        // its members at 1: with a limit of 1 the root may hold inline objects, but those may not
        // hold any member written as a record, not even a null.
        if (depth > limits_.maxDepth) Fail("nesting too deep");
        switch (type) {
            case RecordType::ObjectNull:
                return Value{};
            case RecordType::MemberReference: {
                const std::int32_t id = ReadI32();
                if (id == 0) Fail("reference to object id 0");
                // The target may be defined later in the stream, or be an object still being read,
                // so the id is only noted for CheckReferences.
                references_.push_back(id);
                return Reference(id);
            }
            case RecordType::MemberPrimitiveTyped:
                // Here the value carries its own type code, and String and Null are allowed,
                // unlike in member and array types.
                return ReadPrimitive(ReadPrimitiveType());
            case RecordType::BinaryObjectString:
                // Inline strings, classes and arrays are registered by the time their reader
                // returns, so these references need no later check.
                return Reference(ReadStringRecord());
            case RecordType::ClassWithId:
            case RecordType::SystemClassWithMembers:
            case RecordType::ClassWithMembers:
            case RecordType::SystemClassWithMembersAndTypes:
            case RecordType::ClassWithMembersAndTypes:
                return Reference(ReadClass(type, depth));
            case RecordType::BinaryArray:
            case RecordType::ArraySinglePrimitive:
            case RecordType::ArraySingleObject:
            case RecordType::ArraySingleString:
                return Reference(ReadArray(type, depth));
            default:
                Fail("unexpected record type " + std::to_string(static_cast<int>(type)) + " in a value");
        }
    }

    std::int32_t ReadStringRecord() {
        const std::int32_t id = ReadI32();
        Register(id, StringObject{ReadLengthPrefixedString()});
        return id;
    }

    // Each top-level record starts again at depth 0. Bare references, nulls and primitives are
    // refused here because nothing would hold them.
    void ReadTopLevel(RecordType type) {
        switch (type) {
            case RecordType::BinaryLibrary:
                ReadLibrary();
                return;
            case RecordType::BinaryObjectString:
                ReadStringRecord();
                return;
            case RecordType::ClassWithId:
            case RecordType::SystemClassWithMembers:
            case RecordType::ClassWithMembers:
            case RecordType::SystemClassWithMembersAndTypes:
            case RecordType::ClassWithMembersAndTypes:
                ReadClass(type, 0);
                return;
            case RecordType::BinaryArray:
            case RecordType::ArraySinglePrimitive:
            case RecordType::ArraySingleObject:
            case RecordType::ArraySingleString:
                ReadArray(type, 0);
                return;
            case RecordType::MethodCall:
            case RecordType::MethodReturn:
                Fail("remoting records are not supported");
            default:
                Fail("unexpected record type " + std::to_string(static_cast<int>(type)));
        }
    }

    // Runs after the last record because references may point forward and objects may refer to
    // each other in a circle.
    void CheckReferences() const {
        for (std::int32_t id : references_)
            if (!graph_.Get(id)) Fail("reference to unknown object " + std::to_string(id));
    }

    // A view, not a copy: the caller's bytes and options must outlive the parser. Decoded text is
    // copied into the graph, which therefore does not depend on them.
    std::span<const std::uint8_t> bytes_;
    const ReadOptions& options_;
    const Limits& limits_;
    Graph& graph_;
    std::size_t pos_ = 0;
    std::size_t values_ = 0;
    // Keyed by the id of the object whose record defined the class, not by class name. Objects of
    // one definition share its ClassInfo.
    std::unordered_map<std::int32_t, std::shared_ptr<const ClassInfo>> metadata_;
    std::vector<std::int32_t> references_;
};

}  // namespace

// On failure `graph` may hold the objects read so far and should not be used. On success `error`
// is left as it was. Exceptions other than these two, such as one thrown by the class filter, pass
// to the caller.
bool Read(std::span<const std::uint8_t> bytes, const ReadOptions& options, Graph& graph, std::string& error) {
    graph = Graph{};
    try {
        Parser(bytes, options, graph).Run();
        return true;
    } catch (const ParseError& e) {
        error = e.message;
    } catch (const std::bad_alloc&) {
        error = "out of memory while reading the stream";
    }
    return false;
}

}  // namespace nrbf
