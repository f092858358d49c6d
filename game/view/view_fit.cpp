/*
 * Recomputes the orthographic size from the camera's pixel shape at start and on each update, so a
 * resized window is refitted.
 */
#include "game/view/view_fit.hpp"

#include <algorithm>

#include "engine/core/log.hpp"
#include "engine/core/object.hpp"

namespace game {

RICO_REGISTER(ViewFit)

float ViewFit::HalfHeightFor(float aspect, float minHalfWidth, float minHalfHeight) {
  if (!(aspect > 0)) return minHalfHeight;  // no screen yet
  // The larger need wins: for 8.85 and 5, 16:9 needs only 4.98, so 5 stays; 4:3 gives 6.64.
  return std::max(minHalfHeight, minHalfWidth / aspect);
}

void ViewFit::OnCreate() {
  if (!targetCamera) targetCamera = gameObject().GetComponent<engine::Camera>();
  if (!targetCamera) engine::LogWarning(gameObject().Path() + ": ViewFit has no Camera to fit");
}

void ViewFit::Fit() {
  engine::Camera* cam = targetCamera.get();
  if (!cam || !cam->orthographic) return;
  const int w = cam->pixelWidth(), h = cam->pixelHeight();
  // Keeps the current size until there are pixels, and h from dividing as zero.
  if (w <= 0 || h <= 0) return;
  cam->orthographicSize =
      HalfHeightFor(static_cast<float>(w) / static_cast<float>(h), minHalfWidth, minHalfHeight);
}

}  // namespace game
