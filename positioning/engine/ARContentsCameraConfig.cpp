/*
 * Builds a projection from camera intrinsics and, on Start, sets it on the content camera if there
 * is one.
 */
#include "positioning/engine/ARContentsCameraConfig.h"

#include "engine/render/Camera.h"
#include "positioning/client/GlobalDataBundles.h"

namespace pel {

Mat4 ARContentsCameraConfig::GetProjectMatrix(float fx, float fy, float cx, float cy, float, float, float far,
                                              float near) {
  Mat4 m(0.0f);
  // With the default statics this is 958.5261 / 641.0906, about 1.495, and the next about 2.646.
  m[0][0] = fx / cx;
  m[1][1] = fy / cy;
  m[2][2] = (far + near) / (near - far);
  m[2][3] = 2 * far * near / (near - far);  // row 3, column 2
  m[3][2] = -1;                             // row 2, column 3
  return m;
}

void ARContentsCameraConfig::Start() {
  if (Camera* camera = GlobalDataBundles::ARContentCamera()) {
    // Transposing moves the -1 to [2][3], where glm's own column-first perspective matrices have
    // it.
    camera->SetProjectionMatrix(glm::transpose(GetProjectMatrix(sFx, sFy, sCx, sCy, gWidth, gHeight, sFar, sNear)));
  }
}

}  // namespace pel
