// Stores records in the preference store: the record's MS-NRBF bytes, in
// Base64, as the text value of a key. DataLoader::SavePlayerData wraps Save for
// the save record; nothing else writes it.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "data/SaveData.h"
#include "data/SaveDataNrbf.h"

// How a record type is serialised; one specialisation per stored record.
template <class T>
struct SaveCodec;

template <>
struct SaveCodec<SaveData> {
    static std::vector<std::uint8_t> Encode(const SaveData& data) { return SaveDataNrbf::Encode(data); }
    static bool Decode(std::span<const std::uint8_t> bytes, SaveData& data, std::string& error) {
        return SaveDataNrbf::Decode(bytes, data, error);
    }
};

class SaveManager {
public:
    // Logs removals.
    static inline bool debug = true;

    // Serialises `data`, stores the Base64 text under `path`, writes the store to
    // disk and logs it. A serialiser failure propagates (the stored value is then
    // unchanged). Returns false, after an error line, when the store could not
    // be written to disk (the value stays set in memory for the next write).
    template <class T>
    static bool Save(const T& data, const std::string& path) {
        return StoreText(EncodeText(SaveCodec<T>::Encode(data)), path);
    }

    // Reads the record stored under `path`. False without a log line when the key
    // is absent; false with the failure's message in the log when the text is not
    // Base64 or the bytes are not a record of this type. `data` changes only on
    // success.
    template <class T>
    static bool Load(const std::string& path, T& data) {
        std::vector<std::uint8_t> bytes;
        if (!LoadBytes(path, bytes)) return false;
        T loaded{};
        std::string error;
        if (!SaveCodec<T>::Decode(bytes, loaded, error)) {
            LogLoadFailure(path, error);
            return false;
        }
        data = std::move(loaded);
        return true;
    }

    // Deletes the file at `path` if there is one (the record itself lives in the
    // preference store); logs "Data Removed".
    static void RemoveData(const std::string& path);

private:
    static std::string EncodeText(const std::vector<std::uint8_t>& bytes);
    static bool StoreText(std::string text, const std::string& path);
    static bool LoadBytes(const std::string& path, std::vector<std::uint8_t>& bytes);
    static void LogLoadFailure(const std::string& path, const std::string& error);
};
