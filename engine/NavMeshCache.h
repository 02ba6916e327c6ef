// NavMeshCache: baked navigation meshes kept on disk, so that a world's mesh is baked once per
// version of its scenery. One file per mesh in the folder the application names, named after a
// hash of the scenery's triangles and the bake settings. A file is data from outside: one that is
// short, too long, of another format, for another key or whose checksum does not match is reported
// and not used, and the caller bakes afresh and stores the new mesh over it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/NavWorld.h"

namespace engine::NavMeshCache {

// Larger files are refused unread.
inline constexpr std::uintmax_t kMaxFileBytes = 64u << 20;

std::uint64_t Key(const NavGeometry& geometry, const NavBuildSettings& settings);
std::filesystem::path FileFor(const std::filesystem::path& directory, std::uint64_t key);
// The stored mesh for `key`; nothing when there is none or it is damaged (with a warning).
std::optional<std::vector<std::uint8_t>> Load(const std::filesystem::path& directory, std::uint64_t key);
// Stores the mesh through a temporary file, so a failed write leaves no half a file; false (with a
// warning) when it could not be written.
bool Store(const std::filesystem::path& directory, std::uint64_t key, std::span<const std::uint8_t> mesh);

}  // namespace engine::NavMeshCache
