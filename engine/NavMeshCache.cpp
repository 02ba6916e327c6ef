/*
 * Stores baked meshes as files named by a hash of their input and checks them on the way back in.
 * A file holds the magic, the key, the mesh length, the mesh bytes and a checksum, in that order,
 * so Store and Load must change together. Load answers a failed check with a warning and no mesh,
 * which leaves the caller to bake.
 */
#include "engine/NavMeshCache.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <system_error>

#include "engine/Log.h"

namespace engine::NavMeshCache {

namespace {

constexpr char kMagic[8] = {'V', 'X', 'N', 'A', 'V', 'M', 'S', 'H'};
// Part of every key: meshes of an older builder are never looked up.
constexpr std::uint32_t kFormat = 1;

// 64-bit FNV-1a. The state carries over between calls, so the result depends on the order in which
// values are fed in.
struct Hash {
    std::uint64_t value = 14695981039346656037ull;
    void Bytes(const void* data, std::size_t n) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < n; ++i) {
            value ^= p[i];
            value *= 1099511628211ull;
        }
    }
    template <class T>
    void Value(const T& v) {
        // Hashes the raw memory of v, so T must have no padding bytes. Equal floats with different
        // bits, such as 0.0 and -0.0, hash differently.
        Bytes(&v, sizeof v);
    }
};

std::uint64_t Checksum(std::span<const std::uint8_t> bytes) {
    Hash h;
    h.Bytes(bytes.data(), bytes.size());
    return h.value;
}

template <class T>
bool Take(const std::vector<std::uint8_t>& bytes, std::size_t& at, T& out) {
    // at never passes the end, so the subtraction cannot wrap. A failed read leaves at and out
    // untouched.
    if (bytes.size() - at < sizeof out) return false;
    std::memcpy(&out, bytes.data() + at, sizeof out);
    at += sizeof out;
    return true;
}

void Damaged(const std::filesystem::path& file, const std::string& why) {
    Log::Warning("Navigation cache: " + file.string() + " " + why + "; baking the mesh afresh");
}

}  // namespace

// Whatever shapes the baked mesh has to be fed in here: a build setting left out would let a mesh
// baked with its old value be found again. The same boxes in another order give another key.
std::uint64_t Key(const NavGeometry& geometry, const NavBuildSettings& s) {
    Hash h;
    h.Value(kFormat);
    for (Vector3 v : geometry.vertices) {
        h.Value(v.x);
        h.Value(v.y);
        h.Value(v.z);
    }
    h.Bytes(geometry.indices.data(), geometry.indices.size() * sizeof(int));
    h.Bytes(geometry.walkable.data(), geometry.walkable.size());
    for (float f : {s.cellSize, s.cellHeight, s.agentHeight, s.agentRadius, s.agentMaxClimb, s.agentMaxSlope,
                    s.regionMinSize, s.regionMergeSize, s.edgeMaxLength, s.edgeMaxError,
                    s.detailSampleDistance, s.detailSampleMaxError})
        h.Value(f);
    h.Value(s.tileSize);
    return h.value;
}

std::filesystem::path FileFor(const std::filesystem::path& directory, std::uint64_t key) {
    char name[40];
    // Zero-padded to 16 digits: key 0x2a becomes navmesh-000000000000002a.bin, 28 characters that
    // fit the buffer with their terminator.
    std::snprintf(name, sizeof name, "navmesh-%016llx.bin", static_cast<unsigned long long>(key));
    return directory / name;
}

std::optional<std::vector<std::uint8_t>> Load(const std::filesystem::path& directory, std::uint64_t key) {
    const std::filesystem::path file = FileFor(directory, key);
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    if (error) return std::nullopt;  // none stored yet
    // Tested before the buffer is allocated, so an oversized file costs no memory.
    if (size > kMaxFileBytes) {
        Damaged(file, "is larger than any mesh");
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    std::ifstream in(file, std::ios::binary);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) {
        Damaged(file, "cannot be read");
        return std::nullopt;
    }
    std::size_t at = 0;
    char magic[sizeof kMagic];
    std::uint64_t storedKey = 0, length = 0, checksum = 0;
    if (!Take(bytes, at, magic) || std::memcmp(magic, kMagic, sizeof kMagic) != 0) {
        Damaged(file, "is not a navigation mesh");
        return std::nullopt;
    }
    if (!Take(bytes, at, storedKey) || storedKey != key) {
        Damaged(file, "holds the mesh of other scenery");
        return std::nullopt;
    }
    // The first size test keeps the second subtraction from wrapping. A mesh of 100 bytes makes a
    // file of 8 + 8 + 8 + 100 + 8 = 132; here at is 24, and 132 - 24 - 8 = 100 must equal length.
    if (!Take(bytes, at, length) || bytes.size() - at < sizeof checksum ||
        length != bytes.size() - at - sizeof checksum) {
        Damaged(file, "is cut short or too long");
        return std::nullopt;
    }
    std::vector<std::uint8_t> mesh(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                                   bytes.begin() + static_cast<std::ptrdiff_t>(at + length));
    at += length;
    if (!Take(bytes, at, checksum) || checksum != Checksum(mesh)) {
        Damaged(file, "is damaged (checksum)");
        return std::nullopt;
    }
    return mesh;
}

bool Store(const std::filesystem::path& directory, std::uint64_t key, std::span<const std::uint8_t> mesh) {
    const std::filesystem::path file = FileFor(directory, key);
    std::filesystem::path temporary = file;
    temporary += ".tmp";
    std::error_code error;
    // The error is not looked at here: if the folder is missing, opening the temporary file fails
    // and the check after the writes reports it.
    std::filesystem::create_directories(directory, error);
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        const std::uint64_t length = mesh.size(), checksum = Checksum(mesh);
        out.write(kMagic, sizeof kMagic);
        out.write(reinterpret_cast<const char*>(&key), sizeof key);
        out.write(reinterpret_cast<const char*>(&length), sizeof length);
        out.write(reinterpret_cast<const char*>(mesh.data()), static_cast<std::streamsize>(mesh.size()));
        out.write(reinterpret_cast<const char*>(&checksum), sizeof checksum);
        // Pushes buffered bytes out so that a full disk shows in the stream state before it is
        // tested.
        out.flush();
        if (!out) {
            out.close();
            std::filesystem::remove(temporary, error);
            Log::Warning("Navigation cache: cannot write " + file.string());
            return false;
        }
    }
    // The stream's scope has ended, so the file is closed by now. Renaming replaces an earlier
    // file of the same key, and readers find the new mesh under the final name only once it is
    // fully written.
    std::filesystem::rename(temporary, file, error);
    if (error) {
        std::filesystem::remove(temporary, error);
        Log::Warning("Navigation cache: cannot write " + file.string());
        return false;
    }
    return true;
}

}  // namespace engine::NavMeshCache
