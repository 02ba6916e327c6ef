// Files written so that a crash, a kill or a full disk at any instant leaves either the old file or the
// whole new one, never half of one, and that another process writing the same path at the same time
// cannot trip over: every temporary name is unique to its process and call.
//
// Used for everything the game keeps: the preference store, copies kept aside, reports and records
// written by the tools.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace engine::DurableFile {

// Replaces (or creates) `path` with `bytes`: written to a unique temporary beside it, flushed to the
// disk, renamed over `path`, and the directory flushed. On failure returns false with the reason in
// `error`; `path` is then as it was and the temporary is gone.
bool Replace(const std::filesystem::path& path, std::string_view bytes, std::string& error);

// Creates `path`, which must not exist yet, holding `bytes`, flushed to the disk with its directory.
// On failure returns false with the reason in `error` and nothing is left at `path`.
bool CreateNew(const std::filesystem::path& path, std::string_view bytes, std::string& error);

// The first of `base`, `base-2`, `base-3`, ... that does not exist.
std::filesystem::path FreeName(const std::string& base);
// A free name for a copy kept aside: `prefix` followed by the UTC time ("prefs.txt.damaged-" gives
// "prefs.txt.damaged-20261224-194500", or "...-2" when that exists).
std::filesystem::path AsideName(const std::string& prefix);

// The temporary prefix of `path` ("<name>.tmp-"); each temporary adds "<pid>-<sequence>".
std::string TemporaryPrefix(const std::filesystem::path& path);

// Removes the temporaries of `path` left by processes that are gone (a save cut short by a kill).
// Those of live processes are theirs and stay.
void RemoveStaleTemporaries(const std::filesystem::path& path);

}  // namespace engine::DurableFile
