// The save record as JSON, for the save tool and for people tuning or mending a
// record: field names as in SaveData, enumerations as integers (as stored, even
// when undefined), firstEnterDate as {"ticks": N, "kind": K}, a missing boss
// list, boss entry or boss name as null. Numbers round-trip exactly: doubles and
// floats are printed in their shortest exact form; NaN and infinities, which
// JSON lacks, are the strings "NaN", "Infinity" and "-Infinity".
#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "data/SaveData.h"

namespace SaveDataJson {

nlohmann::ordered_json ToJson(const SaveData& data);

// Strict: every field present with the right type and range, no unknown fields.
// On failure returns false with a one-line reason naming the field; `data` is
// left unchanged.
bool FromJson(const nlohmann::ordered_json& json, SaveData& data, std::string& error);

// The text form: one field per line, the hero and zombie entries one per line,
// the other lists on their field's line. Ends with a line feed.
std::string Format(const SaveData& data);

// Parses text (any JSON layout) into a record; false with a reason on bad JSON
// or a bad record.
bool Parse(std::string_view text, SaveData& data, std::string& error);

}  // namespace SaveDataJson
