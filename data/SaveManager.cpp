/*
 * Moves serialised records between memory and the preference store as Base64 text. On a save,
 * EncodeText makes the text and StoreText sets it under the key and then writes the store out. On
 * a load, LoadBytes undoes the text step and hands the bytes on for decoding, with failures
 * reported through LogLoadFailure.
 */
#include "data/SaveManager.h"

#include <filesystem>
#include <system_error>

#include "data/Base64.h"
#include "engine/Log.h"
#include "engine/PlayerPrefs.h"

std::string SaveManager::EncodeText(const std::vector<std::uint8_t>& bytes) {
    return Base64::Encode(bytes);
}

bool SaveManager::StoreText(std::string text, const std::string& path) {
    engine::PlayerPrefs::SetString(path, std::move(text));
    if (!engine::PlayerPrefs::Save()) {
        engine::Log::Error("Data stored under " + path +
                           " but the preference store could not be written to disk");
        return false;
    }
    engine::Log::Info("Data saved to the preference store: " + path);
    return true;
}

bool SaveManager::LoadBytes(const std::string& path, std::vector<std::uint8_t>& bytes) {
    if (!engine::PlayerPrefs::HasKey(path)) return false;
    std::string error;
    auto decoded = Base64::Decode(engine::PlayerPrefs::GetString(path), error);
    if (!decoded) {
        LogLoadFailure(path, error);
        return false;
    }
    // Reached only after a successful decode, so on either failure above the caller's `bytes` keep
    // what they held.
    bytes = std::move(*decoded);
    return true;
}

void SaveManager::LogLoadFailure(const std::string& path, const std::string& error) {
    engine::Log::Error("Data under " + path + " could not be loaded: " + error);
}

void SaveManager::RemoveData(const std::string& path) {
    // A missing file is the usual case (the record lives in the preference store): nothing to say.
    std::error_code ec;
    // remove also returns false when the file has vanished since the check; only a set `ec` marks
    // a real failure.
    if (std::filesystem::is_regular_file(path, ec) && !std::filesystem::remove(path, ec) && ec)
        engine::Log::Warning("Could not remove " + path + ": " + ec.message());
    if (debug) engine::Log::Info("Data Removed");
}
