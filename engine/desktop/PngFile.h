// PNG files of RGBA pixels: screenshots are written with it, and tests read them back.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine {

// 8-bit RGBA pixels, rows top first.
struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // width * height * 4

    // Out-of-range points read as transparent black.
    std::uint32_t At(int x, int y) const;
};

namespace PngFile {
// Writes through a temporary file, so a failed write leaves no half a picture; false (with a log
// line naming the file) when it could not be written.
bool Write(const std::string& path, const RgbaImage& image);
// nullopt (with a log line naming the file) when it is missing or not a PNG.
std::optional<RgbaImage> Read(const std::string& path);
}  // namespace PngFile

}  // namespace engine
