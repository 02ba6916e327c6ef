/*
 * Compiles two shader sources, links them into one program and owns the resulting GL name. An id
 * of 0 stands for the empty state, which a failed compile, a failed link and a moved-from object
 * all share, so callers test the object before using it.
 */
#include "engine/desktop/GLProgram.h"

#include <utility>

#include "engine/Log.h"
#include "engine/desktop/GL.h"

namespace engine {

namespace {
GLuint Compile(std::string_view name, GLenum kind, std::string_view source) {
    const GLuint shader = glCreateShader(kind);
    const char* text = source.data();
    // The length is passed explicitly because a string_view need not end in a zero byte.
    const GLint length = static_cast<GLint>(source.size());
    glShaderSource(shader, 1, &text, &length);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(shader, sizeof log - 1, nullptr, log);
        Log::Error(std::string("Shader ") + std::string(name) + " does not compile: " + log);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}
}  // namespace

GLProgram::GLProgram(std::string_view name, std::string_view vertexSource, std::string_view fragmentSource) {
    const GLuint vs = Compile(name, GL_VERTEX_SHADER, vertexSource);
    const GLuint fs = Compile(name, GL_FRAGMENT_SHADER, fragmentSource);
    if (vs && fs) {
        id_ = glCreateProgram();
        glAttachShader(id_, vs);
        glAttachShader(id_, fs);
        glLinkProgram(id_);
        GLint ok = 0;
        glGetProgramiv(id_, GL_LINK_STATUS, &ok);
        if (!ok) {
            char log[1024] = {};
            glGetProgramInfoLog(id_, sizeof log - 1, nullptr, log);
            Log::Error(std::string("Shader ") + std::string(name) + " does not link: " + log);
            glDeleteProgram(id_);
            id_ = 0;
        }
    }
    // The stages are released on success and failure alike; GL keeps an attached shader alive
    // until its program goes.
    if (vs) glDeleteShader(vs);
    if (fs) glDeleteShader(fs);
}

GLProgram::~GLProgram() {
    if (id_) glDeleteProgram(id_);
}

GLProgram::GLProgram(GLProgram&& other) noexcept : id_(std::exchange(other.id_, 0)) {}

GLProgram& GLProgram::operator=(GLProgram&& other) noexcept {
    if (this != &other) {
        if (id_) glDeleteProgram(id_);
        // Taking the id leaves 0 behind, so only one object deletes the program.
        id_ = std::exchange(other.id_, 0);
    }
    return *this;
}

void GLProgram::Use() const {
    glUseProgram(id_);
}

// Gives -1 when the linked program has no active uniform of that name; glUniform calls ignore that
// location.
int GLProgram::Uniform(const char* name) const {
    return glGetUniformLocation(id_, name);
}

}  // namespace engine
