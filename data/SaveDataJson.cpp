/*
 * Turns a save record into a JSON tree or text and back. Going out, ToJson builds the tree and
 * Format lays it out as text through Print; coming in, Parse makes a tree from text and hands it
 * to FromJson, which calls Read. The small readers (Integer, Float, List and so on) throw a
 * JsonError carrying the path of the bad value, and FromJson turns that into a false result with a
 * message. ToJson and Read share their field names by spelling alone, so a new field must be added
 * to both, and to the list of known fields in Read.
 */
#include "data/SaveDataJson.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <set>

namespace SaveDataJson {
namespace {

using Json = nlohmann::ordered_json;

// Thrown by the readers below and caught in FromJson, so it does not reach callers.
struct JsonError {
    std::string message;
};
[[noreturn]] void Fail(const std::string& path, const std::string& what) {
    throw JsonError{path + ": " + what};
}

// Shortest text that reads back to exactly this value, held as the double
// that text denotes (so a float prints as a float would, 0.1 rather than
// 0.100000001490116).
template <class F>
Json Real(F value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    char text[64];
    // Writing in F's own precision is what shortens a float: 0.1f gives the text "0.1", which is
    // then read as the double 0.1. Float narrows that back to the same 0.1f. The shortest form of
    // a double needs at most 24 characters, so the buffer cannot run out.
    auto end = std::to_chars(text, text + sizeof text, value).ptr;
    double d = 0;
    std::from_chars(text, end, d);
    return d;
}

Json Date(const DateTime& t) {
    Json j = Json::object();
    j["ticks"] = t.ticks;
    j["kind"] = t.kind;
    return j;
}

// ---- reading ----

const Json& Field(const Json& obj, const char* name, const std::string& path) {
    // The result refers into obj, so it is good only while obj lives. The path names the enclosing
    // object, because the field itself is not there to be named.
    auto it = obj.find(name);
    if (it == obj.end()) Fail(path, std::string("field '") + name + "' missing");
    return *it;
}

// Looks for unknown names only; a missing one is found later by Field. As this runs first, a
// misspelt "mony" is reported as unknown rather than "money" as missing.
void RequireObject(const Json& j, const std::string& path, std::initializer_list<const char*> fields) {
    if (!j.is_object()) Fail(path, "not an object");
    std::set<std::string_view> known(fields.begin(), fields.end());
    for (auto it = j.begin(); it != j.end(); ++it)
        if (!known.contains(it.key())) Fail(path, "unknown field '" + it.key() + "'");
}

// Reads a whole number that must fit I. An oversized value is refused rather than wrapped:
// 3000000000 fails for a 32-bit field.
template <class I>
I Integer(const Json& obj, const char* name, const std::string& path) {
    const Json& v = Field(obj, name, path);
    const std::string where = path + "." + name;
    // The parser stores non-negative whole numbers as unsigned and negative ones as signed. This
    // test must come first, because is_number_integer is true for both kinds and a large unsigned
    // value read as int64 would turn negative.
    if (v.is_number_unsigned()) {
        const auto u = v.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<I>::max())) Fail(where, "out of range");
        return static_cast<I>(u);
    }
    // Besides negative numbers, this branch takes non-negative ones from a tree built in code,
    // where a signed integer stays signed.
    if (v.is_number_integer()) {
        const auto s = v.get<std::int64_t>();
        if (s < std::numeric_limits<I>::min() || s > std::numeric_limits<I>::max())
            Fail(where, "out of range");
        return static_cast<I>(s);
    }
    // A number written with a fraction or exponent ends here even if it is whole, such as 5.0, and
    // so does a number in quotes.
    Fail(where, "not an integer");
}

double RealValue(const Json& obj, const char* name, const std::string& path) {
    const Json& v = Field(obj, name, path);
    // Whole numbers are welcome too, which matters because Print writes the double 5.0 as 5.
    if (v.is_number()) return v.get<double>();
    if (v.is_string()) {
        const auto& s = v.get_ref<const std::string&>();
        if (s == "NaN") return std::numeric_limits<double>::quiet_NaN();
        if (s == "Infinity") return std::numeric_limits<double>::infinity();
        if (s == "-Infinity") return -std::numeric_limits<double>::infinity();
    }
    Fail(path + "." + name, "not a number");
}

float Float(const Json& obj, const char* name, const std::string& path) {
    const double d = RealValue(obj, name, path);
    // The range is tested before the cast, since converting a finite double beyond the float range
    // is undefined. 1e39 is refused, while NaN and the infinities skip the test and carry over.
    if (std::isfinite(d) && std::fabs(d) > std::numeric_limits<float>::max())
        Fail(path + "." + name, "out of range for a float");
    return static_cast<float>(d);
}

bool Boolean(const Json& obj, const char* name, const std::string& path) {
    const Json& v = Field(obj, name, path);
    if (!v.is_boolean()) Fail(path + "." + name, "not true or false");
    return v.get<bool>();
}

// Reads a top-level list in its stored order, giving read both the entry and its path, such as
// "heroData[3]", for use in messages. The first bad entry ends the whole read by throwing.
template <class T, class F>
std::vector<T> List(const Json& obj, const char* name, F read) {
    const Json& v = Field(obj, name, "record");
    if (!v.is_array()) Fail(std::string("record.") + name, "not a list");
    std::vector<T> out;
    out.reserve(v.size());
    for (std::size_t i = 0; i < v.size(); ++i)
        out.push_back(read(v[i], std::string(name) + "[" + std::to_string(i) + "]"));
    return out;
}

// Builds the record in a local that is returned only when every field has been read. Values are
// held to their types' ranges here, not to the game's: a money of -5 passes, and SaveDataCheck is
// what reports it.
SaveData Read(const Json& j) {
    RequireObject(j, "record",
                  {"survivorMaxLevel", "money", "experience", "totalDamage", "totalDaysInRow",
                   "moneyBoxPicked", "bestScore", "arenaRating", "gamesPlayed", "firstEnterDate", "heroData",
                   "zombieData", "achievementsCompleted", "boosters", "killedBosses"});
    const std::string r = "record";
    SaveData d;
    d.survivorMaxLevel = Integer<std::int32_t>(j, "survivorMaxLevel", r);
    d.money = RealValue(j, "money", r);
    d.experience = RealValue(j, "experience", r);
    d.totalDamage = Float(j, "totalDamage", r);
    d.totalDaysInRow = Integer<std::int32_t>(j, "totalDaysInRow", r);
    d.moneyBoxPicked = Integer<std::int32_t>(j, "moneyBoxPicked", r);
    d.bestScore = Integer<std::int64_t>(j, "bestScore", r);
    d.arenaRating = Integer<std::int32_t>(j, "arenaRating", r);
    d.gamesPlayed = Integer<std::int32_t>(j, "gamesPlayed", r);

    const Json& date = Field(j, "firstEnterDate", r);
    RequireObject(date, "firstEnterDate", {"ticks", "kind"});
    const auto ticks = Integer<std::int64_t>(date, "ticks", "firstEnterDate");
    // The sign is tested before the cast to unsigned, which would otherwise turn a negative count
    // into a huge one. The kind, 0 to 3, is what fits in the two bits that 62-bit ticks leave
    // over.
    if (ticks < 0 || static_cast<std::uint64_t>(ticks) > DateTime::TicksMask)
        Fail("firstEnterDate.ticks", "outside the 62-bit tick range");
    const auto kind = Integer<std::int32_t>(date, "kind", "firstEnterDate");
    if (kind < 0 || kind > 3) Fail("firstEnterDate.kind", "not 0 to 3");
    d.firstEnterDate = {ticks, static_cast<std::uint8_t>(kind)};

    d.heroData = List<HeroData>(j, "heroData", [](const Json& e, const std::string& p) {
        RequireObject(e, p, {"heroType", "currentLevel", "pickedUpCount", "diedCount", "isOpened"});
        // Any 32-bit number is taken as a kind, defined or not. The braces evaluate left to right,
        // so with several bad fields the first in this order is the one reported.
        return HeroData{static_cast<HeroType>(Integer<std::int32_t>(e, "heroType", p)),
                        Integer<std::int32_t>(e, "currentLevel", p),
                        Integer<std::int32_t>(e, "pickedUpCount", p),
                        Integer<std::int32_t>(e, "diedCount", p), Boolean(e, "isOpened", p)};
    });
    d.zombieData = List<ZombieData>(j, "zombieData", [](const Json& e, const std::string& p) {
        RequireObject(e, p, {"zombieType", "killedByCapsule", "totalTimesKilled"});
        return ZombieData{static_cast<ZombieType>(Integer<std::int32_t>(e, "zombieType", p)),
                          Integer<std::int32_t>(e, "killedByCapsule", p),
                          Integer<std::int32_t>(e, "totalTimesKilled", p)};
    });
    d.achievementsCompleted =
        List<AchievementsCompleted>(j, "achievementsCompleted", [](const Json& e, const std::string& p) {
            RequireObject(e, p, {"typeID", "localID"});
            return AchievementsCompleted{Integer<std::int32_t>(e, "typeID", p),
                                         Integer<std::int32_t>(e, "localID", p)};
        });
    d.boosters = List<BoostersData>(j, "boosters", [](const Json& e, const std::string& p) {
        RequireObject(e, p, {"type", "count"});
        return BoostersData{static_cast<BoosterType>(Integer<std::int32_t>(e, "type", p)),
                            Integer<std::int32_t>(e, "count", p)};
    });
    // null leaves the list absent, whereas [] gives a list that is present but empty. Leaving the
    // field out altogether is an error, raised by Field.
    if (!Field(j, "killedBosses", r).is_null()) {
        d.killedBosses = List<std::shared_ptr<KilledBosses>>(
            j, "killedBosses", [](const Json& e, const std::string& p) -> std::shared_ptr<KilledBosses> {
                // A null entry keeps its slot, so the entries after it do not move up.
                if (e.is_null()) return nullptr;
                RequireObject(e, p, {"name", "count", "rewarded", "rewardedStage"});
                auto boss = std::make_shared<KilledBosses>();
                const Json& name = Field(e, "name", p);
                if (name.is_string())
                    boss->name = name.get<std::string>();
                else if (!name.is_null())
                    Fail(p + ".name", "not a string or null");
                boss->count = Integer<std::int32_t>(e, "count", p);
                boss->rewarded = Boolean(e, "rewarded", p);
                boss->rewardedStage = Integer<std::int32_t>(e, "rewardedStage", p);
                return boss;
            });
    }
    return d;
}

// ---- printing ----

void Print(const Json& j, std::string& out) {
    // Writes a value on a single line with a space after each comma and colon, for example
    // {"typeID": 1, "localID": 2}, calling itself for nested values.
    switch (j.type()) {
        case Json::value_t::object: {
            out += '{';
            bool first = true;
            for (auto it = j.begin(); it != j.end(); ++it) {
                if (!first) out += ", ";
                first = false;
                // Wrapping the key in a Json value gets it quoted and escaped.
                out += Json(it.key()).dump();
                out += ": ";
                Print(it.value(), out);
            }
            out += '}';
            break;
        }
        case Json::value_t::array: {
            out += '[';
            for (std::size_t i = 0; i < j.size(); ++i) {
                if (i) out += ", ";
                Print(j[i], out);
            }
            out += ']';
            break;
        }
        case Json::value_t::number_float: {
            char text[64];
            // Real has already turned NaN and the infinities into strings, so the numbers from
            // ToJson that arrive here are finite.
            out.append(text, std::to_chars(text, text + sizeof text, j.get<double>()).ptr);
            break;
        }
        default:
            // Strings, integers, booleans and null come here. With the replace handler, bytes in a
            // boss name that are not valid UTF-8 become the replacement character; the default
            // handler would throw.
            out += j.dump(-1, ' ', false, Json::error_handler_t::replace);
    }
}

}  // namespace

// An ordered_json keeps its keys as inserted, so the order of these assignments is the order of
// the fields in the text.
Json ToJson(const SaveData& d) {
    Json j = Json::object();
    j["survivorMaxLevel"] = d.survivorMaxLevel;
    j["money"] = Real(d.money);
    j["experience"] = Real(d.experience);
    j["totalDamage"] = Real(d.totalDamage);
    j["totalDaysInRow"] = d.totalDaysInRow;
    j["moneyBoxPicked"] = d.moneyBoxPicked;
    j["bestScore"] = d.bestScore;
    j["arenaRating"] = d.arenaRating;
    j["gamesPlayed"] = d.gamesPlayed;
    j["firstEnterDate"] = Date(d.firstEnterDate);
    // The reference points into j, whose keys sit in a vector, so adding another key to j may
    // leave it dangling. Each list is therefore filled before the next key is added.
    Json& heroes = j["heroData"] = Json::array();
    for (const HeroData& h : d.heroData)
        heroes.push_back({{"heroType", static_cast<std::int32_t>(h.heroType)},
                          {"currentLevel", h.currentLevel},
                          {"pickedUpCount", h.pickedUpCount},
                          {"diedCount", h.diedCount},
                          {"isOpened", h.isOpened}});
    Json& zombies = j["zombieData"] = Json::array();
    for (const ZombieData& z : d.zombieData)
        zombies.push_back({{"zombieType", static_cast<std::int32_t>(z.zombieType)},
                           {"killedByCapsule", z.killedByCapsule},
                           {"totalTimesKilled", z.totalTimesKilled}});
    Json& achievements = j["achievementsCompleted"] = Json::array();
    for (const AchievementsCompleted& a : d.achievementsCompleted)
        achievements.push_back({{"typeID", a.typeID}, {"localID", a.localID}});
    Json& boosters = j["boosters"] = Json::array();
    for (const BoostersData& b : d.boosters)
        boosters.push_back({{"type", static_cast<std::int32_t>(b.type)}, {"count", b.count}});
    if (!d.killedBosses) {
        j["killedBosses"] = nullptr;
    } else {
        Json& bosses = j["killedBosses"] = Json::array();
        // Sharing is not expressed in JSON: one boss record held by two slots comes out as two
        // equal entries, which Read makes into two separate records.
        for (const auto& boss : *d.killedBosses) {
            if (!boss) {
                bosses.push_back(nullptr);
                continue;
            }
            Json e = Json::object();
            // An absent name becomes null and an empty one "", so the two stay apart on reading.
            e["name"] = boss->name ? Json(*boss->name) : Json(nullptr);
            e["count"] = boss->count;
            e["rewarded"] = boss->rewarded;
            e["rewardedStage"] = boss->rewardedStage;
            bosses.push_back(std::move(e));
        }
    }
    return j;
}

bool FromJson(const Json& json, SaveData& data, std::string& error) {
    try {
        // Read either returns a whole record or throws before the assignment, which is what keeps
        // data as it was on failure.
        data = Read(json);
        return true;
    } catch (const JsonError& e) {
        error = e.message;
    } catch (const Json::exception& e) {
        error = e.what();
    }
    return false;
}

std::string Format(const SaveData& data) {
    const Json j = ToJson(data);
    std::string out = "{\n";
    bool first = true;
    for (auto it = j.begin(); it != j.end(); ++it) {
        if (!first) out += ",\n";
        first = false;
        out += "  " + Json(it.key()).dump() + ": ";
        // An empty hero or zombie list goes through Print like the rest and appears as [] on its
        // field's line.
        const bool perLine = (it.key() == "heroData" || it.key() == "zombieData") && !it.value().empty();
        if (!perLine) {
            Print(it.value(), out);
            continue;
        }
        out += "[\n";
        for (std::size_t i = 0; i < it.value().size(); ++i) {
            out += "    ";
            Print(it.value()[i], out);
            // JSON allows no comma after the last entry: with 2 entries, the one at index 0 gets
            // it and the one at index 1 does not.
            out += i + 1 < it.value().size() ? ",\n" : "\n";
        }
        out += "  ]";
    }
    out += "\n}\n";
    return out;
}

bool Parse(std::string_view text, SaveData& data, std::string& error) {
    Json j;
    try {
        // This settles the syntax alone. The text [1] parses, and it is FromJson that then refuses
        // it with "record: not an object".
        j = Json::parse(text);
    } catch (const Json::parse_error& e) {
        error = e.what();
        return false;
    }
    return FromJson(j, data, error);
}

}  // namespace SaveDataJson
