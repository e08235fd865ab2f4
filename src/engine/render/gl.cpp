/*
 * Builds GLSL programs from a vertex and a fragment body. BuildProgram puts the dialect's header
 * before both bodies, has Compile turn each into a shader object, then links them. A failed stage
 * deletes the GL objects made so far, stores the driver's log with a prefix naming the stage, and
 * gives 0.
 */
#include "render/gl.h"

#include <vector>

namespace eng::gl {

namespace {

// The log buffer starts zeroed and holds at least one char, so a driver that reports a log length
// of 0 still yields a terminated, empty string.
GLuint Compile(GLenum type, const std::string& source, std::string& error) {
    const GLuint s = glCreateShader(type);
    const char* text = source.c_str();
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetShaderiv(s, GL_INFO_LOG_LENGTH, &length);
        std::vector<char> log(size_t(std::max(length, 1)));
        glGetShaderInfoLog(s, length, nullptr, log.data());
        error = std::string(type == GL_VERTEX_SHADER ? "vertex shader: " : "fragment shader: ") + log.data();
        glDeleteShader(s);
        return 0;
    }
    return s;
}

}  // namespace

GLuint BuildProgram(Dialect dialect, const char* vertexBody, const char* fragmentBody, std::string& error) {
    // GLSL wants #version before everything else, so the bodies must not carry their own. ES has
    // no default precision for sampler2DShadow, nor for floats in fragment shaders.
    const std::string header = dialect == Dialect::ES300
                                   ? "#version 300 es\nprecision highp float;\nprecision highp int;\n"
                                     "precision highp sampler2DShadow;\n"
                                   : "#version 330 core\n";
    const GLuint vs = Compile(GL_VERTEX_SHADER, header + vertexBody, error);
    if (!vs) return 0;
    const GLuint fs = Compile(GL_FRAGMENT_SHADER, header + fragmentBody, error);
    if (!fs) {
        glDeleteShader(vs);
        return 0;
    }
    const GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    // Attached shaders are only marked for deletion here; GL frees them together with the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetProgramiv(p, GL_INFO_LOG_LENGTH, &length);
        std::vector<char> log(size_t(std::max(length, 1)));
        glGetProgramInfoLog(p, length, nullptr, log.data());
        error = std::string("link: ") + log.data();
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

}  // namespace eng::gl
