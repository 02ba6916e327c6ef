// The save record's stored form: a MS-NRBF message whose root is the SaveData
// object, laid out record for record as the platform's binary formatter lays it
// out, so either side can read the other's bytes (the cloud copy included).
//
// Class names are the record's ("SaveData", "SaveData+HeroData", ...,
// "KilledBosses"); lists are the platform's generic list (_items with capacity
// slots, _size, _version); enumeration values are objects with one Int32
// "value__". Readers identify classes by class name, so the library name
// differs harmlessly between writers.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "data/SaveData.h"

namespace SaveDataNrbf {

// The code library the game names in what it writes.
inline constexpr const char* GameLibraryName =
    "Vexlings, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null";

// Serialises the record. A record without a boss list (one stored before the
// list existed and not yet brought up to date) is written in that older form,
// without the member. Throws std::length_error for lists beyond the format.
std::vector<std::uint8_t> Encode(const SaveData& data, const std::string& libraryName = GameLibraryName);

// Reads a stored record exactly as stored (no CheckNewData). Only the save
// classes are admitted. On failure returns false with a one-line reason and
// leaves `data` unchanged.
bool Decode(std::span<const std::uint8_t> bytes, SaveData& data, std::string& error);

}  // namespace SaveDataNrbf
