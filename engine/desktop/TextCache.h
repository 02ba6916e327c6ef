// TextCache: screen texts made into OpenGL textures with SDL2_ttf, kept while they are in use.
//
// One font file draws every language the game has (Latin, Japanese, Korean and both Chinese
// scripts): the first of kFontFiles found on this system, or $VEXLINGS_FONT. Texts are rendered
// white and tinted when drawn, so a colour change costs nothing. A text not used for a while is
// let go once the cache holds more than kKeep entries.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <tuple>

namespace engine {

struct TextTexture {
    unsigned texture = 0;
    int width = 0;  // pixels
    int height = 0;
};

class TextCache {
public:
    static constexpr std::size_t kKeep = 512;
    static constexpr int kUnusedFrames = 120;
    static constexpr int kMinPixels = 4;
    static constexpr int kMaxPixels = 256;

    TextCache();
    ~TextCache();
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    // False when no font file could be opened (said once in the log); texts then draw nothing.
    bool ready() const { return !fontPath_.empty(); }
    const std::string& fontPath() const { return fontPath_; }

    // The text at `pixels` line height, wrapped at `wrapWidth` pixels (0: one line per '\n').
    // An empty texture for empty text or when no font is ready.
    const TextTexture& Get(std::string_view text, int pixels, int wrapWidth);
    // Width and height the text takes at `pixels`, without rendering it (one line).
    std::pair<int, int> Measure(std::string_view text, int pixels);
    // Once per frame: lets go of texts not used lately when the cache is full.
    void EndFrame();
    std::size_t size() const { return entries_.size(); }

private:
    void* Font(int pixels);  // TTF_Font*, opened on first use per size

    struct Entry {
        TextTexture texture;
        int lastUsed = 0;
    };
    std::string fontPath_;
    std::map<int, void*> fonts_;
    std::map<std::tuple<std::string, int, int>, Entry, std::less<>> entries_;
    TextTexture empty_;
    int frame_ = 0;
};

}  // namespace engine
