/*
 * Holds RGBA pictures in memory, four bytes a pixel, and moves them to and from PNG files through
 * libpng's simplified API. Failures are logged with the path and reported through the return
 * value.
 */
#include "engine/desktop/PngFile.h"

#include <png.h>

#include <cstdio>
#include <memory>

#include "engine/Log.h"

namespace engine {

std::uint32_t RgbaImage::At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return 0;
    // Rows follow each other without padding: in a picture 4 wide, pixel (1, 2) starts at byte (2
    // * 4 + 1) * 4 = 36.
    const std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * width + x) * 4];
    // Red lands in the top byte and alpha in the lowest, so opaque red reads 0xFF0000FF.
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

namespace PngFile {

bool Write(const std::string& path, const RgbaImage& image) {
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() != static_cast<std::size_t>(image.width) * image.height * 4) {
        Log::Error("Cannot write " + path + ": the picture has no pixels");
        return false;
    }
    // The picture goes to a neighbouring file first and is renamed when complete, so a failed
    // write leaves the file at `path` as it was.
    const std::string temporary = path + ".tmp";
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGBA;
    const bool written =
        png_image_write_to_file(&png, temporary.c_str(), 0, image.pixels.data(), 0, nullptr) != 0;
    if (!written || std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        Log::Error("Cannot write " + path + (written ? "" : std::string(": ") + png.message));
        return false;
    }
    return true;
}

std::optional<RgbaImage> Read(const std::string& path) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) {
        Log::Error("Cannot read " + path + ": " + png.message);
        return std::nullopt;
    }
    // Must be set between the two read calls: it makes libpng deliver RGBA whatever the file
    // stores, and PNG_IMAGE_SIZE depends on it.
    png.format = PNG_FORMAT_RGBA;
    RgbaImage image;
    image.width = static_cast<int>(png.width);
    image.height = static_cast<int>(png.height);
    image.pixels.resize(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, image.pixels.data(), 0, nullptr)) {
        Log::Error("Cannot read " + path + ": " + png.message);
        png_image_free(&png);
        return std::nullopt;
    }
    return image;
}

}  // namespace PngFile
}  // namespace engine
