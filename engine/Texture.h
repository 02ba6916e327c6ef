// Textures as game code handles them: a size and a name, shared by pointer.
// A RenderTexture is a picture a camera draws into (hero portraits); there
// are no pixels here, only the record of what was drawn into it and when, so
// code and tests can tell a rendered portrait from a blank one.
#pragma once

#include <memory>
#include <string>

namespace engine {

class Texture {
public:
    Texture() = default;
    Texture(std::string name, int width, int height) : name(std::move(name)), width(width), height(height) {}
    virtual ~Texture() = default;

    std::string name;
    int width = 0;
    int height = 0;
};

class RenderTexture : public Texture {
public:
    using Texture::Texture;

    // Who drew into it last (e.g. the camera object's name) and how often; a camera's Render() calls
    // MarkRendered.
    void MarkRendered(std::string source, int frame) {
        lastSource_ = std::move(source);
        lastFrame_ = frame;
        ++renderCount_;
    }
    int renderCount() const { return renderCount_; }
    int lastRenderedFrame() const { return lastFrame_; }
    const std::string& lastSource() const { return lastSource_; }

private:
    std::string lastSource_;
    int lastFrame_ = 0;
    int renderCount_ = 0;
};

}  // namespace engine
