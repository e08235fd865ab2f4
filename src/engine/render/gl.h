// OpenGL through libepoxy, and the few helpers every pass shares.
#pragma once
#include <epoxy/gl.h>

#include <string>

namespace eng::gl {

// Which dialect the shaders are written in for this context.
enum class Dialect { ES300, GL330 };

// Compiles and links; on failure `error` holds the driver's log and the result is 0.
GLuint BuildProgram(Dialect dialect, const char* vertexBody, const char* fragmentBody, std::string& error);

}  // namespace eng::gl
