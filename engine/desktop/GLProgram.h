// Small RAII pieces over OpenGL objects: a linked shader program and a vertex array with its
// buffers. Made and used only while the window's context is current.
#pragma once

#include <string>
#include <string_view>

namespace engine {

class GLProgram {
public:
    GLProgram() = default;
    // Compiles and links; on failure logs the compiler's words naming `name` and stays empty.
    GLProgram(std::string_view name, std::string_view vertexSource, std::string_view fragmentSource);
    ~GLProgram();
    GLProgram(GLProgram&& other) noexcept;
    GLProgram& operator=(GLProgram&& other) noexcept;
    GLProgram(const GLProgram&) = delete;
    GLProgram& operator=(const GLProgram&) = delete;

    explicit operator bool() const { return id_ != 0; }
    unsigned id() const { return id_; }
    void Use() const;
    int Uniform(const char* name) const;

private:
    unsigned id_ = 0;
};

}  // namespace engine
