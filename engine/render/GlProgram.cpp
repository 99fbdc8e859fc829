/*
 * Turns two shader sources into a linked program and sets its uniforms by name. The constructor
 * compiles, links and publishes the id only if all of it worked. Set writes to the program in use,
 * so call Use first.
 */
#include "engine/render/GlProgram.h"

#include <epoxy/gl.h>

#include <glm/gtc/type_ptr.hpp>

namespace pel {
namespace {

// Returns 0 on failure, with the stage and up to 1023 characters of the driver's log in `error`.
GLuint Compile(GLenum kind, const char* source, std::string& error) {
  GLuint shader = glCreateShader(kind);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok) return shader;
  char log[1024] = {};
  glGetShaderInfoLog(shader, sizeof log, nullptr, log);
  error = std::string(kind == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log;
  glDeleteShader(shader);
  return 0;
}

}  // namespace

GlProgram::GlProgram(const char* vertexSource, const char* fragmentSource) {
  GLuint vs = Compile(GL_VERTEX_SHADER, vertexSource, error_);
  // Skipped after a vertex failure, so `error_` keeps the vertex shader's message.
  GLuint fs = vs ? Compile(GL_FRAGMENT_SHADER, fragmentSource, error_) : 0;
  if (!fs) {
    if (vs) glDeleteShader(vs);
    return;
  }
  GLuint program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  glLinkProgram(program);
  // A shader still attached is only marked for deletion here; it goes away with the program.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    glGetProgramInfoLog(program, sizeof log, nullptr, log);
    error_ = std::string("link: ") + log;
    glDeleteProgram(program);
    return;
  }
  id_ = program;
}

GlProgram::~GlProgram() {
  if (id_) glDeleteProgram(id_);
}

void GlProgram::Use() const { glUseProgram(id_); }
int GlProgram::Location(const char* name) const { return glGetUniformLocation(id_, name); }
// glm stores matrices by column as GL expects, hence no transpose. An unknown name gives location
// -1, which GL ignores silently.
void GlProgram::Set(const char* name, const Mat4& m) const { glUniformMatrix4fv(Location(name), 1, GL_FALSE, glm::value_ptr(m)); }
void GlProgram::Set(const char* name, const Mat3& m) const { glUniformMatrix3fv(Location(name), 1, GL_FALSE, glm::value_ptr(m)); }
void GlProgram::Set(const char* name, Vec4 v) const { glUniform4f(Location(name), v.x, v.y, v.z, v.w); }
void GlProgram::Set(const char* name, Vec3 v) const { glUniform3f(Location(name), v.x, v.y, v.z); }
void GlProgram::Set(const char* name, float v) const { glUniform1f(Location(name), v); }
// Sampler uniforms need this overload, as GL rejects a float for them; the argument's type picks
// it, so pass 0 and not 0.0f.
void GlProgram::Set(const char* name, int v) const { glUniform1i(Location(name), v); }

}  // namespace pel
