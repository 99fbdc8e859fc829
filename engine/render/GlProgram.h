#pragma once
// A linked GLSL ES 3.00 program and the locations of its uniforms.
#include <cstdint>
#include <string>

#include "engine/math/Math.h"

namespace pel {

class GlProgram {
 public:
  /// Compiles and links; `ok()` is false (and `error()` says why) when either fails.
  GlProgram(const char* vertexSource, const char* fragmentSource);
  ~GlProgram();
  GlProgram(const GlProgram&) = delete;
  GlProgram& operator=(const GlProgram&) = delete;

  bool ok() const { return id_ != 0; }
  const std::string& error() const { return error_; }
  void Use() const;
  /// -1 when the program has no such uniform.
  int Location(const char* name) const;

  void Set(const char* name, const Mat4& m) const;
  void Set(const char* name, const Mat3& m) const;
  void Set(const char* name, Vec4 v) const;
  void Set(const char* name, Vec3 v) const;
  void Set(const char* name, float v) const;
  void Set(const char* name, int v) const;

 private:
  uint32_t id_ = 0;
  std::string error_;
};

}  // namespace pel
