/*
 * Turns strings into GL textures on demand and keeps them in a map keyed by text, size and wrap
 * width. A lookup that misses opens the font for that size if needed, renders the text, uploads it
 * and stores it, so a miss needs a current GL context, as do EndFrame when it frees and the
 * destructor. frame_ is the shared clock: Get stamps entries with it, EndFrame advances it and
 * frees by age. A returned reference holds until EndFrame drops that entry.
 */
#include "engine/desktop/TextCache.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "engine/Log.h"
#include "engine/desktop/GL.h"

namespace engine {

namespace {
// Fonts that cover Latin, kana, Hangul and both Chinese scripts, best first (Debian paths).
constexpr const char* kFontFiles[] = {
    "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc",
    "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
    "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
};

std::string FindFont() {
    // A variable that is set but empty counts as unset. The chosen path is not checked here; a bad
    // one shows when Font first opens it.
    if (const char* chosen = std::getenv("VEXLINGS_FONT"); chosen && *chosen) return chosen;
    std::error_code ec;
    for (const char* path : kFontFiles)
        if (std::filesystem::is_regular_file(path, ec)) return path;
    return {};
}
}  // namespace

TextCache::TextCache() {
    if (TTF_Init() != 0) {
        Log::Error(std::string("Texts will not be drawn: ") + TTF_GetError());
        return;
    }
    fontPath_ = FindFont();
    if (fontPath_.empty()) Log::Error("Texts will not be drawn: no font file (install fonts-wqy-zenhei)");
}

TextCache::~TextCache() {
    for (auto& [key, entry] : entries_) glDeleteTextures(1, &entry.texture.texture);
    for (auto& [size, font] : fonts_)
        if (font) TTF_CloseFont(static_cast<TTF_Font*>(font));
    TTF_Quit();
}

void* TextCache::Font(int pixels) {
    pixels = std::clamp(pixels, kMinPixels, kMaxPixels);
    auto [it, added] = fonts_.try_emplace(pixels, nullptr);
    // The null stored by try_emplace stays when opening fails, so that size is not tried again.
    // Clearing fontPath_ then makes ready() false, which keeps sizes not yet asked for from being
    // opened, while sizes already open go on working.
    if (added && ready()) {
        it->second = TTF_OpenFont(fontPath_.c_str(), pixels);
        if (!it->second) {
            Log::Error("Cannot open the font " + fontPath_ + ": " + TTF_GetError());
            fontPath_.clear();
        }
    }
    return it->second;
}

std::pair<int, int> TextCache::Measure(std::string_view text, int pixels) {
    auto* font = static_cast<TTF_Font*>(Font(pixels));
    if (!font || text.empty()) return {0, 0};
    int w = 0, h = 0;
    TTF_SizeUTF8(font, std::string(text).c_str(), &w, &h);
    return {w, h};
}

const TextTexture& TextCache::Get(std::string_view text, int pixels, int wrapWidth) {
    if (text.empty()) return empty_;
    // Clamped as in Font, so sizes 256 and 300 share one entry.
    pixels = std::clamp(pixels, kMinPixels, kMaxPixels);
    wrapWidth = std::max(wrapWidth, 0);
    auto key = std::make_tuple(std::string(text), pixels, wrapWidth);
    if (auto it = entries_.find(key); it != entries_.end()) {
        it->second.lastUsed = frame_;
        return it->second.texture;
    }
    auto* font = static_cast<TTF_Font*>(Font(pixels));
    if (!font) return empty_;
    const SDL_Color white{255, 255, 255, 255};
    SDL_Surface* drawn =
        TTF_RenderUTF8_Blended_Wrapped(font, std::get<0>(key).c_str(), white, static_cast<Uint32>(wrapWidth));
    if (!drawn) return empty_;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(drawn, SDL_PIXELFORMAT_ABGR8888, 0);
    SDL_FreeSurface(drawn);
    if (!rgba) return empty_;
    Entry entry;
    entry.lastUsed = frame_;
    entry.texture.width = rgba->w;
    entry.texture.height = rgba->h;
    glGenTextures(1, &entry.texture.texture);
    glBindTexture(GL_TEXTURE_2D, entry.texture.texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // SDL may pad rows: pitch is in bytes, the row length in pixels of 4 bytes. It is set back to
    // 0 below because it is context state that later uploads would read with.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, rgba->pitch / 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, rgba->w, rgba->h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba->pixels);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    SDL_FreeSurface(rgba);
    return entries_.emplace(std::move(key), entry).first->second.texture;
}

void TextCache::EndFrame() {
    ++frame_;
    if (entries_.size() <= kKeep) return;
    for (auto it = entries_.begin(); it != entries_.end();) {
        // A text last used at frame 10 goes when frame_ reaches 131, as 121 > 120.
        if (frame_ - it->second.lastUsed > kUnusedFrames) {
            glDeleteTextures(1, &it->second.texture.texture);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace engine
