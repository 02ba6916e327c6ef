/*
 * Writes a save record as a .NET binary serialization stream and reads one back. Encode runs an
 * Encoder, which writes the root object with its plain values in place and its lists as
 * references, then works through a queue of jobs that write the lists, their arrays and the boss
 * records. Decode has nrbf::Read build a graph of objects, letting through just the class names
 * the record uses, and a Decoder then looks members up by name and checks their types. Layouts and
 * written values are matched by order alone, so a changed member has to change in both places.
 */
#include "data/SaveDataNrbf.h"

#include <bit>
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <unordered_map>
#include <variant>

#include "data/NrbfReader.h"
#include "data/NrbfWriter.h"

namespace SaveDataNrbf {
namespace {

using nrbf::ClassLayout;
using nrbf::MemberType;
using nrbf::PrimitiveType;

// The .NET name of a generic list with one type argument, up to where the argument starts.
// ListName closes it with "]]".
constexpr const char* kListPrefix = "System.Collections.Generic.List`1[[";
constexpr const char* kSaveData = "SaveData";
// The plus sign is how .NET names a class nested in another: SaveData+HeroData is HeroData inside
// SaveData.
constexpr const char* kHero = "SaveData+HeroData";
constexpr const char* kZombie = "SaveData+ZombieData";
constexpr const char* kBooster = "SaveData+BoostersData";
constexpr const char* kAchievement = "SaveData+AchievementsCompleted";
constexpr const char* kBoss = "KilledBosses";

// Capacity the platform's list reaches when grown by appends: 0, then 4, doubling.
std::size_t GrownCapacity(std::size_t count) {
    // For example 3 entries give 4, 5 give 8 and 17 give 32.
    std::size_t capacity = count == 0 ? 0 : 4;
    while (capacity < count) capacity *= 2;
    return capacity;
}

// ---- encoding ------------------------------------------------------------

// Capacity and change counter of one list. Readers ignore _version; we write
// what a list would show if made fresh (one append per kind) and then edited
// into its present state: one change per entry that differs from its fresh
// entry, per kind removed and per entry appended beyond the kinds. This is
// also what the reference streams hold.
struct ListShape {
    std::size_t capacity = 0;
    std::int32_t version = 0;
};

template <class T, class E>
ListShape ShapeOfKindList(const std::vector<T>& list) {
    // Take 10 kinds and a list of 10 entries, where 9 are distinct kinds, one of those 9 was
    // edited, and the last is a repeat. Then extras is 1, present is 9 and changed is 1, so the
    // version is 10 + 1 + 1 + 1 = 13 and the capacity is 16.
    const int kinds = EnumCount<E>();
    std::vector<bool> seen(static_cast<std::size_t>(kinds), false);
    std::int64_t changed = 0, extras = 0;
    for (const T& entry : list) {
        const auto kind = static_cast<std::int32_t>(entry.GetInitializedType());
        // The range tests must stand before the lookup, as they keep the index inside seen. A
        // repeated kind counts as an extra and is not compared with a fresh entry.
        if (kind < 0 || kind >= kinds || seen[static_cast<std::size_t>(kind)]) {
            ++extras;
            continue;
        }
        seen[static_cast<std::size_t>(kind)] = true;
        T fresh{};
        fresh.Initialize(kind);
        if (!(fresh == entry)) ++changed;
    }
    // What is left without the extras is the number of distinct kinds, so kinds - present is the
    // number removed and cannot be negative.
    const auto present = static_cast<std::int64_t>(list.size()) - extras;
    const std::int64_t version = kinds + (kinds - present) + extras + changed;
    // The larger of the two counts is used because removing entries does not shrink a list's
    // array: 3 entries left of 10 kinds still have 16 slots.
    return {GrownCapacity(std::max(list.size(), static_cast<std::size_t>(kinds))),
            static_cast<std::int32_t>(std::min<std::int64_t>(version, INT32_MAX))};
}

ListShape ShapeOfAppendedList(std::size_t count) {
    // One change per append, so 5 entries give version 5 and capacity 8.
    return {GrownCapacity(count), static_cast<std::int32_t>(std::min<std::size_t>(count, INT32_MAX))};
}

// Writes one record to one stream. Ids come from a single counter that is not reset, so a second
// Run on the same object would not start at 1 again. Objects that are referred to get positive
// ids; entries written in place get negative ones from the same counter, so no number is used
// twice.
class Encoder {
public:
    Encoder(std::vector<std::uint8_t>& out, const std::string& library) : w_(out), library_(library) {
        const MemberType i32 = MemberType::Primitive(PrimitiveType::Int32);
        const MemberType boolean = MemberType::Primitive(PrimitiveType::Boolean);
        // The enumeration layouts come first because the entry layouts below take their names from
        // them.
        heroType_ = EnumLayout(EnumInfo<HeroType>::typeName);
        zombieType_ = EnumLayout(EnumInfo<ZombieType>::typeName);
        boosterType_ = EnumLayout(EnumInfo<BoosterType>::typeName);
        // The members here must stay in the order in which the matching lambda in Run writes them,
        // as the write calls pass values without names.
        hero_ = {kHero,
                 kLibraryId,
                 {{"heroType", MemberType::Class(heroType_.name, kLibraryId)},
                  {"currentLevel", i32},
                  {"pickedUpCount", i32},
                  {"diedCount", i32},
                  {"isOpened", boolean}}};
        zombie_ = {kZombie,
                   kLibraryId,
                   {{"zombieType", MemberType::Class(zombieType_.name, kLibraryId)},
                    {"killedByCapsule", i32},
                    {"totalTimesKilled", i32}}};
        booster_ = {kBooster,
                    kLibraryId,
                    {{"type", MemberType::Class(boosterType_.name, kLibraryId)}, {"count", i32}}};
        achievement_ = {kAchievement, kLibraryId, {{"typeID", i32}, {"localID", i32}}};
        boss_ = {
            kBoss,
            kLibraryId,
            {{"name", MemberType::String()}, {"count", i32}, {"rewarded", boolean}, {"rewardedStage", i32}}};
    }

    void Run(const SaveData& d) {
        // The root takes id 1 and the library, next, takes 2, which is what kLibraryId assumes.
        // Taking another id between these calls would break every layout that names the library.
        const std::int32_t root = NextId();
        w_.WriteHeader(root);
        w_.WriteLibrary(NextId(), library_);

        ClassLayout layout{kSaveData, kLibraryId, {}};
        // Collects the root's members in the order their values are written further down.
        auto add = [&](const char* name, MemberType t) { layout.members.push_back({name, std::move(t)}); };
        add("survivorMaxLevel", MemberType::Primitive(PrimitiveType::Int32));
        add("money", MemberType::Primitive(PrimitiveType::Double));
        add("experience", MemberType::Primitive(PrimitiveType::Double));
        add("totalDamage", MemberType::Primitive(PrimitiveType::Single));
        add("totalDaysInRow", MemberType::Primitive(PrimitiveType::Int32));
        add("moneyBoxPicked", MemberType::Primitive(PrimitiveType::Int32));
        add("bestScore", MemberType::Primitive(PrimitiveType::Int64));
        add("arenaRating", MemberType::Primitive(PrimitiveType::Int32));
        add("gamesPlayed", MemberType::Primitive(PrimitiveType::Int32));
        add("firstEnterDate", MemberType::Primitive(PrimitiveType::DateTime));
        add("heroData", MemberType::SystemClass(ListName(kHero)));
        add("zombieData", MemberType::SystemClass(ListName(kZombie)));
        add("achievementsCompleted", MemberType::SystemClass(ListName(kAchievement)));
        add("boosters", MemberType::SystemClass(ListName(kBooster)));
        // Without a boss list the member is left out of the layout entirely, not written as null.
        // The test before the last QueueList must match this one, or the layout and the values
        // would disagree.
        if (d.killedBosses) add("killedBosses", MemberType::SystemClass(ListName(kBoss)));

        w_.BeginObject(root, layout);
        w_.WriteInt32(d.survivorMaxLevel);
        w_.WriteDouble(d.money);
        w_.WriteDouble(d.experience);
        w_.WriteSingle(d.totalDamage);
        w_.WriteInt32(d.totalDaysInRow);
        w_.WriteInt32(d.moneyBoxPicked);
        w_.WriteInt64(d.bestScore);
        w_.WriteInt32(d.arenaRating);
        w_.WriteInt32(d.gamesPlayed);
        // The date goes out as a single 64-bit value with ticks and kind packed together.
        w_.WriteDateTime(d.firstEnterDate.ToBinaryRaw());
        // The lambdas hold d by reference. That works because the jobs are all run by the loop at
        // the end of this method, while d is still there.
        QueueList(kHero, d.heroData.size(), ShapeOfKindList<HeroData, HeroType>(d.heroData),
                  [this, &d](std::size_t cap) {
                      WriteEntries(d.heroData, cap, hero_, [this](const HeroData& h) {
                          WriteEnum(heroType_, static_cast<std::int32_t>(h.heroType));
                          w_.WriteInt32(h.currentLevel);
                          w_.WriteInt32(h.pickedUpCount);
                          w_.WriteInt32(h.diedCount);
                          w_.WriteBoolean(h.isOpened);
                      });
                  });
        QueueList(kZombie, d.zombieData.size(), ShapeOfKindList<ZombieData, ZombieType>(d.zombieData),
                  [this, &d](std::size_t cap) {
                      WriteEntries(d.zombieData, cap, zombie_, [this](const ZombieData& z) {
                          WriteEnum(zombieType_, static_cast<std::int32_t>(z.zombieType));
                          w_.WriteInt32(z.killedByCapsule);
                          w_.WriteInt32(z.totalTimesKilled);
                      });
                  });
        // Achievements have no fixed set of kinds, so their list is shaped as if simply appended
        // to, as the boss list is.
        QueueList(kAchievement, d.achievementsCompleted.size(),
                  ShapeOfAppendedList(d.achievementsCompleted.size()), [this, &d](std::size_t cap) {
                      WriteEntries(d.achievementsCompleted, cap, achievement_,
                                   [this](const AchievementsCompleted& a) {
                                       w_.WriteInt32(a.typeID);
                                       w_.WriteInt32(a.localID);
                                   });
                  });
        QueueList(kBooster, d.boosters.size(), ShapeOfKindList<BoostersData, BoosterType>(d.boosters),
                  [this, &d](std::size_t cap) {
                      WriteEntries(d.boosters, cap, booster_, [this](const BoostersData& b) {
                          WriteEnum(boosterType_, static_cast<std::int32_t>(b.type));
                          w_.WriteInt32(b.count);
                      });
                  });
        if (d.killedBosses) {
            QueueList(kBoss, d.killedBosses->size(), ShapeOfAppendedList(d.killedBosses->size()),
                      [this, &d](std::size_t cap) { WriteBossSlots(*d.killedBosses, cap); });
        }
        // Objects are written in the order they were first referred to, as the
        // reference writer does: lists, then their arrays, then boss records.
        while (!queue_.empty()) {
            // The job is moved out and removed before it runs, since running it may add jobs to
            // the same queue. The loop ends when a job adds nothing and none are left.
            auto job = std::move(queue_.front());
            queue_.pop_front();
            job();
        }
        // The end mark may come only once the queue is empty, when everything referred to has been
        // written.
        w_.WriteMessageEnd();
    }

private:
    // Fixed in advance so that the constructor can build layouts before any id is handed out; Run
    // must give the library this very number.
    static constexpr std::int32_t kLibraryId = 2;

    std::int32_t NextId() { return nextId_++; }

    // Both the root's member types and the list objects themselves get their names here, so the
    // two agree. With a library called Lib, heroes give
    // "System.Collections.Generic.List`1[[SaveData+HeroData, Lib]]".
    std::string ListName(const char* entry) const {
        return kListPrefix + std::string(entry) + ", " + library_ + "]]";
    }

    // An enumeration is stored as an object with one integer member; "value__" is the name .NET
    // gives that member.
    static ClassLayout EnumLayout(const char* name) {
        return {name, kLibraryId, {{"value__", MemberType::Primitive(PrimitiveType::Int32)}}};
    }

    // Writes the list's member reference now and queues the list object, whose
    // _items array is queued in turn and filled by `writeItems(capacity)`.
    template <class F>
    void QueueList(const char* entry, std::size_t size, ListShape shape, F writeItems) {
        // The list's id is taken at once, but its array's id only when the job runs. With bosses
        // present the lists get 3 to 7 and the arrays 8 to 12, in the same order.
        const std::int32_t listId = NextId();
        w_.WriteMemberReference(listId);
        const auto count = static_cast<std::int32_t>(std::min<std::size_t>(size, INT32_MAX));
        // Everything but this is captured by value, because QueueList has returned by the time the
        // job runs. The entry pointer is copied too, which suits the constant names it is given.
        queue_.push_back([this, entry, listId, count, shape, writeItems]() {
            // The list is a platform class and goes with library id 0, while its array's element
            // type belongs to the save's library.
            const ClassLayout layout{ListName(entry),
                                     0,
                                     {{"_items", MemberType::Class(std::string(entry) + "[]", kLibraryId)},
                                      {"_size", MemberType::Primitive(PrimitiveType::Int32)},
                                      {"_version", MemberType::Primitive(PrimitiveType::Int32)}}};
            w_.BeginObject(listId, layout);
            const std::int32_t arrayId = NextId();
            w_.WriteMemberReference(arrayId);
            // _size is the number of real entries and the array below is as long as the capacity,
            // so a reader must stop at _size.
            w_.WriteInt32(count);
            w_.WriteInt32(shape.version);
            queue_.push_back([this, entry, arrayId, shape, writeItems]() {
                w_.WriteBinaryArraySingle(arrayId, shape.capacity, MemberType::Class(entry, kLibraryId));
                writeItems(shape.capacity);
            });
        });
    }

    // The value sits inside an object of its own, so a hero entry uses up two ids, one for itself
    // and one for its kind.
    void WriteEnum(const ClassLayout& layout, std::int32_t value) {
        w_.BeginObject(-NextId(), layout);
        w_.WriteInt32(value);
    }

    // Value entries are written inline (negative ids, as value types are). The
    // capacity slots beyond the entries hold what the list left there: in a
    // kind list made fresh and then cut short, the fresh entries of the kinds
    // it lost (removal does not clear value slots); default entries elsewhere.
    template <class T, class F>
    void WriteEntries(const std::vector<T>& list, std::size_t capacity, const ClassLayout& layout,
                      F writeMembers) {
        // The loop runs to the capacity, not the list's size, because the array was announced with
        // that many slots and each must be filled. The capacity is never below the size, as
        // GrownCapacity rounds up.
        for (std::size_t i = 0; i < capacity; ++i) {
            w_.BeginObject(-NextId(), layout);
            writeMembers(i < list.size() ? list[i] : StaleSlot<T>(i));
        }
    }

    template <class T>
    static T StaleSlot(std::size_t index) {
        T slot{};
        // Types that have Initialize are the ones with kinds; others keep the default slot.
        if constexpr (requires { slot.Initialize(0); }) {
            using E = decltype(slot.GetInitializedType());
            // A fresh list has kind i in slot i. With 10 kinds, 7 entries and 16 slots, slots 7 to
            // 9 show fresh entries of kinds 7 to 9, and slots 10 to 15 stay default.
            if (index < static_cast<std::size_t>(EnumCount<E>())) slot.Initialize(static_cast<int>(index));
        }
        return slot;
    }

    void WriteBossSlots(const KilledBossesList& bosses, std::size_t capacity) {
        // Empty slots are gathered into runs and written just before the next reference, or at the
        // end. For A, null, null, B, C with capacity 8 the calls are: no nulls, A, two nulls, B,
        // no nulls, C, three nulls.
        std::size_t nulls = capacity - bosses.size();
        std::size_t run = 0;
        for (const auto& boss : bosses) {
            if (!boss) {
                ++run;
                continue;
            }
            w_.WriteNulls(run);
            run = 0;
            // The same boss record in two slots stays one shared object.
            auto [it, fresh] = bossIds_.try_emplace(boss.get(), 0);
            // A record gets an id and a job the first time it is met; later slots just repeat the
            // reference. Slots A, B, A might thus refer to 20, 21, 20, with two records written.
            if (fresh) {
                it->second = NextId();
                // The plain pointer is enough, as the record is owned by the data being encoded,
                // which outlasts the queue.
                const KilledBosses* record = boss.get();
                const std::int32_t id = it->second;
                queue_.push_back([this, record, id]() { WriteBoss(id, *record); });
            }
            w_.WriteMemberReference(it->second);
        }
        w_.WriteNulls(run + nulls);
    }

    // Runs from the queue after the boss array, which has already referred to this id. The values
    // follow the order of boss_.
    void WriteBoss(std::int32_t id, const KilledBosses& boss) {
        w_.BeginObject(id, boss_);
        // A name becomes a string object with its own new id, even if another boss has an equal
        // name. An absent name is written as null, which Bosses reads back as absent.
        if (boss.name)
            w_.WriteString(NextId(), *boss.name);
        else
            w_.WriteNull();
        w_.WriteInt32(boss.count);
        w_.WriteBoolean(boss.rewarded);
        w_.WriteInt32(boss.rewardedStage);
    }

    nrbf::NrbfWriter w_;
    // Held by reference and used in ListName while jobs run, so the caller's string has to outlive
    // the Encoder.
    const std::string& library_;
    std::int32_t nextId_ = 1;
    std::deque<std::function<void()>> queue_;
    // Keyed by address, not by content: two separate records with equal values are written as two
    // objects.
    std::unordered_map<const KilledBosses*, std::int32_t> bossIds_;
    ClassLayout heroType_, zombieType_, boosterType_, hero_, zombie_, booster_, achievement_, boss_;
};

// ---- decoding ------------------------------------------------------------

struct DecodeError {
    // Carries the reason from deep inside a Decoder out to Decode, which turns it into a false
    // result.
    std::string message;
};

[[noreturn]] void Fail(std::string message) {
    throw DecodeError{std::move(message)};
}

bool IsEntryClass(std::string_view name) {
    return name == kHero || name == kZombie || name == kBooster || name == kAchievement || name == kBoss;
}

// "System.Collections.Generic.List`1[[<entry>, <library>]]" (or without the library).
bool IsListClass(std::string_view name) {
    // The prefix ends in "[[" and so cannot overlap the closing "]]", which keeps the length below
    // from going under zero. With no comma, find gives npos and the whole inner text is compared.
    const std::string_view prefix = kListPrefix;
    if (!name.starts_with(prefix) || !name.ends_with("]]")) return false;
    std::string_view inner = name.substr(prefix.size(), name.size() - prefix.size() - 2);
    return IsEntryClass(inner.substr(0, inner.find(',')));
}

// Decode gives this to the reader as its class filter. One "[]" is dropped first, so
// "SaveData+HeroData[]" is judged as "SaveData+HeroData".
bool IsSaveClass(std::string_view name) {
    if (name.ends_with("[]")) name.remove_suffix(2);
    return name == kSaveData || IsEntryClass(name) || IsListClass(name) ||
           name == EnumInfo<HeroType>::typeName || name == EnumInfo<ZombieType>::typeName ||
           name == EnumInfo<BoosterType>::typeName;
}

// Call this only on a name that IsListClass has accepted, since substr throws on one shorter than
// the prefix. Stopping at a comma or a bracket covers names with and without a library.
std::string_view EntryOfList(std::string_view listName) {
    std::string_view inner = listName.substr(std::string_view(kListPrefix).size());
    return inner.substr(0, std::min(inner.find(','), inner.find(']')));
}

// Reads a record out of a graph that must outlive it. Each accessor either returns a value of the
// expected type or throws, so Run needs no checks of its own.
class Decoder {
public:
    explicit Decoder(const nrbf::Graph& g) : g_(g) {}

    SaveData Run() {
        const nrbf::ClassObject& root = Class(g_.rootId, kSaveData, "root object");
        SaveData d;
        d.survivorMaxLevel = Int32(root, "survivorMaxLevel");
        d.money = Double(root, "money");
        d.experience = Double(root, "experience");
        // The value is held as raw bits, so the low 32 are reinterpreted, not converted:
        // 0x3F800000 becomes 1.0f.
        d.totalDamage = std::bit_cast<float>(
            static_cast<std::uint32_t>(Primitive(root, "totalDamage", PrimitiveType::Single)));
        d.totalDaysInRow = Int32(root, "totalDaysInRow");
        d.moneyBoxPicked = Int32(root, "moneyBoxPicked");
        d.bestScore = static_cast<std::int64_t>(Primitive(root, "bestScore", PrimitiveType::Int64));
        d.arenaRating = Int32(root, "arenaRating");
        d.gamesPlayed = Int32(root, "gamesPlayed");
        d.firstEnterDate =
            DateTime::FromBinaryRaw(Primitive(root, "firstEnterDate", PrimitiveType::DateTime));
        d.heroData = ValueList<HeroData>(root, "heroData", kHero, [this](const nrbf::ClassObject& o) {
            return HeroData{static_cast<HeroType>(Enum(o, "heroType", EnumInfo<HeroType>::typeName)),
                            Int32(o, "currentLevel"), Int32(o, "pickedUpCount"), Int32(o, "diedCount"),
                            Bool(o, "isOpened")};
        });
        d.zombieData = ValueList<ZombieData>(root, "zombieData", kZombie, [this](const nrbf::ClassObject& o) {
            return ZombieData{static_cast<ZombieType>(Enum(o, "zombieType", EnumInfo<ZombieType>::typeName)),
                              Int32(o, "killedByCapsule"), Int32(o, "totalTimesKilled")};
        });
        d.achievementsCompleted = ValueList<AchievementsCompleted>(
            root, "achievementsCompleted", kAchievement, [this](const nrbf::ClassObject& o) {
                return AchievementsCompleted{Int32(o, "typeID"), Int32(o, "localID")};
            });
        d.boosters = ValueList<BoostersData>(root, "boosters", kBooster, [this](const nrbf::ClassObject& o) {
            return BoostersData{static_cast<BoosterType>(Enum(o, "type", EnumInfo<BoosterType>::typeName)),
                                Int32(o, "count")};
        });
        // Records stored before the boss list existed lack the member.
        if (const nrbf::Value* v = root.Find("killedBosses"); v && !v->IsNull())
            d.killedBosses = Bosses(root);
        return d;
    }

private:
    static std::string Quote(std::string_view s) { return "'" + std::string(s) + "'"; }

    // For members that must exist. Run asks Find directly for killedBosses, the one member that
    // may be missing.
    const nrbf::Value& Member(const nrbf::ClassObject& o, std::string_view name) const {
        const nrbf::Value* v = o.Find(name);
        if (!v) Fail(o.info->name + ": member " + Quote(name) + " missing");
        return *v;
    }

    // The stored type must match exactly, with no widening: an Int64 where an Int32 belongs is
    // refused. Callers get the raw 64 bits and give them their meaning.
    std::uint64_t Primitive(const nrbf::ClassObject& o, std::string_view name, PrimitiveType type) const {
        const nrbf::Value& v = Member(o, name);
        if (!v.IsPrimitive(type)) Fail(o.info->name + ": member " + Quote(name) + " has the wrong type");
        return v.bits;
    }
    std::int32_t Int32(const nrbf::ClassObject& o, std::string_view name) const {
        // Passing through uint32 keeps the low half, whose top bit is then the sign: 0xFFFFFFFF
        // becomes -1.
        return static_cast<std::int32_t>(
            static_cast<std::uint32_t>(Primitive(o, name, PrimitiveType::Int32)));
    }
    double Double(const nrbf::ClassObject& o, std::string_view name) const {
        return std::bit_cast<double>(Primitive(o, name, PrimitiveType::Double));
    }
    bool Bool(const nrbf::ClassObject& o, std::string_view name) const {
        return Primitive(o, name, PrimitiveType::Boolean) != 0;
    }

    // The name is compared in full but the library it came from is not looked at. The what text
    // says in the message which value was wrong.
    const nrbf::ClassObject& Class(std::int32_t id, std::string_view className, std::string_view what) const {
        const nrbf::ClassObject* o = g_.GetClass(id);
        if (!o || o->info->name != className) Fail(std::string(what) + " is not a " + std::string(className));
        return *o;
    }

    const nrbf::ClassObject& Referenced(const nrbf::Value& v, std::string_view className,
                                        std::string_view what) const {
        // A null or a plain value is refused here, before its id is used for a lookup.
        if (!v.IsReference()) Fail(std::string(what) + " is not an object");
        return Class(v.id, className, what);
    }

    // An enumeration member: an object with "value__", or a plain Int32 as a
    // writer with real enumeration fields would store it.
    std::int32_t Enum(const nrbf::ClassObject& o, std::string_view name, std::string_view enumClass) const {
        // Encoder writes the object form. Neither form is checked against the defined kinds;
        // SaveDataCheck is what reports an unknown one.
        const nrbf::Value& v = Member(o, name);
        if (v.IsPrimitive(PrimitiveType::Int32))
            return static_cast<std::int32_t>(static_cast<std::uint32_t>(v.bits));
        return Int32(Referenced(v, enumClass, o.info->name + "." + std::string(name)), "value__");
    }

    // The list object behind a member: its entries' slots and its size.
    std::span<const nrbf::Value> ListSlots(const nrbf::ClassObject& owner, std::string_view member,
                                           std::string_view entryClass) const {
        const nrbf::Value& v = Member(owner, member);
        if (!v.IsReference()) Fail("SaveData: list " + Quote(member) + " is null or not an object");
        const nrbf::ClassObject* list = g_.GetClass(v.id);
        // The order of these tests matters: the object must exist before its name is read, and
        // EntryOfList relies on IsListClass having passed.
        if (!list || !IsListClass(list->info->name) || EntryOfList(list->info->name) != entryClass)
            Fail("SaveData: " + Quote(member) + " is not a list of " + std::string(entryClass));
        const std::int32_t size = Int32(*list, "_size");
        const nrbf::Value& items = Member(*list, "_items");
        if (!items.IsReference()) Fail(Quote(member) + ": _items is not an array");
        const nrbf::ArrayObject* array = g_.GetArray(items.id);
        if (!array || array->lengths.size() != 1)
            Fail(Quote(member) + ": _items is not a one-dimensional array");
        // The negative case is tested first, as the cast would turn it into a huge number.
        if (size < 0 || static_cast<std::size_t>(size) > array->elements.size())
            Fail(Quote(member) + ": _size " + std::to_string(size) + " outside the array's " +
                 std::to_string(array->elements.size()) + " slots");
        // Cuts off the spare slots behind the entries, so a _size of 10 over 16 slots gives 10.
        // The span points into the graph and copies nothing.
        return std::span(array->elements).first(static_cast<std::size_t>(size));
    }

    // Reads a list of entries that cannot be null: an empty slot within _size fails in Referenced.
    // The order of the slots is kept.
    template <class T, class F>
    std::vector<T> ValueList(const nrbf::ClassObject& owner, std::string_view member,
                             std::string_view entryClass, F read) const {
        std::vector<T> out;
        for (const nrbf::Value& slot : ListSlots(owner, member, entryClass))
            out.push_back(read(Referenced(slot, entryClass, std::string(member) + " entry")));
        return out;
    }

    KilledBossesList Bosses(const nrbf::ClassObject& root) {
        KilledBossesList out;
        for (const nrbf::Value& slot : ListSlots(root, "killedBosses", kBoss)) {
            // Null is a valid boss slot and is kept, so the positions of the others stay the same.
            if (slot.IsNull()) {
                out.push_back(nullptr);
                continue;
            }
            const nrbf::ClassObject& o = Referenced(slot, kBoss, "killedBosses entry");
            // One stored object in several slots stays one shared record.
            auto& shared = bosses_[slot.id];
            // The map gives an empty pointer for an id not met before, and the record is read just
            // that once. Slots with ids 20, 21, 20 thus yield two records, the first of them held
            // twice, mirroring bossIds_ in Encoder.
            if (!shared) {
                auto boss = std::make_shared<KilledBosses>();
                const nrbf::Value& name = Member(o, "name");
                if (!name.IsNull()) {
                    // A name may be a reference to a string object or a string held in the value
                    // itself. GetString gives null for an id that is not a string, and such a name
                    // then ends in the failure below.
                    const nrbf::StringObject* text = name.IsReference() ? g_.GetString(name.id) : nullptr;
                    if (text)
                        boss->name = text->value;
                    else if (name.IsPrimitive(PrimitiveType::String))
                        boss->name = name.text;
                    else
                        Fail("KilledBosses: member 'name' is not a string");
                }
                boss->count = Int32(o, "count");
                boss->rewarded = Bool(o, "rewarded");
                boss->rewardedStage = Int32(o, "rewardedStage");
                shared = std::move(boss);
            }
            out.push_back(shared);
        }
        return out;
    }

    const nrbf::Graph& g_;
    std::map<std::int32_t, std::shared_ptr<KilledBosses>> bosses_;
};

}  // namespace

std::vector<std::uint8_t> Encode(const SaveData& data, const std::string& libraryName) {
    std::vector<std::uint8_t> out;
    out.reserve(4096);
    // The Encoder lives until the end of this statement, which covers the whole of Run, so its
    // references to out, libraryName and data hold throughout.
    Encoder(out, libraryName).Run(data);
    return out;
}

bool Decode(std::span<const std::uint8_t> bytes, SaveData& data, std::string& error) {
    nrbf::ReadOptions options;
    // The second argument is ignored, so a class is judged by its own name whatever library it
    // claims.
    options.allowClass = [](std::string_view name, std::string_view) { return IsSaveClass(name); };
    nrbf::Graph graph;
    // On failure here the reader has set the message and data has not been touched.
    if (!nrbf::Read(bytes, options, graph, error)) return false;
    try {
        // The assignment follows a complete Run, so a record that fails halfway leaves data as it
        // was.
        data = Decoder(graph).Run();
        return true;
    } catch (const DecodeError& e) {
        error = e.message;
    } catch (const std::bad_alloc&) {
        error = "out of memory while reading the save record";
    }
    return false;
}

}  // namespace SaveDataNrbf
