#pragma once
// The content camera's projection from the phone camera's intrinsics.
#include "engine/math/Math.h"
#include "positioning/client/ARSingleton.h"

namespace pel {

class ARContentsCameraConfig : public ARSingleton<ARContentsCameraConfig> {
 public:
  static inline float gWidth = 1920;
  static inline float gHeight = 1080;
  static inline float sFx = 958.5261f;
  static inline float sFy = 958.0419f;
  static inline float sCx = 641.0906f;
  static inline float sCy = 362.0763f;
  static inline float sFar = 1000;
  static inline float sNear = 0.3f;

  /// m00 fx/cx, m11 fy/cy, m22 (far+near)/(near-far), m32 2·far·near/(near-far), m23 -1, the rest
  /// 0 (mRC is row R, column C). `width` and `height` are not used.
  static Mat4 GetProjectMatrix(float fx, float fy, float cx, float cy, float width, float height, float far,
                               float near);

  /// The content camera takes the transpose of the matrix built from the static values.
  void Start() override;
};

}  // namespace pel
