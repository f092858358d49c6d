/*
 * Keeps Frame within the range of Frames at the start and at every update, writes the corrected
 * value back, and copies the chosen picture's name to the drawer.
 */
#include "game/scenery/legacy_animate_sprite_renderer.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/log.hpp"
#include "engine/core/object.hpp"

namespace game {

RICO_REGISTER(LegacyAnimateSpriteRenderer)

void LegacyAnimateSpriteRenderer::OnStart() {
  if (!Renderer) Renderer = gameObject().GetComponent<engine::SpriteDrawer>();
  ApplyFrame();
}

void LegacyAnimateSpriteRenderer::OnUpdate() { ApplyFrame(); }

void LegacyAnimateSpriteRenderer::ApplyFrame() {
  if (!std::isfinite(Frame)) Frame = 0;
  const int n = static_cast<int>(Frames.size());
  // Clamped while still a float: the integer conversion of a huge frame is undefined.
  const double f = std::floor(std::clamp(static_cast<double>(Frame), -1.0, static_cast<double>(n)));
  // With 4 pictures, a Frame of -0.5 floors to -1 and is reset here, while 2.9 floors to 2 and
  // goes on to pick the third picture.
  if (f < 0 || n == 0) {
    Frame = 0;
    return;
  }
  if (f >= n) {
    Frame = static_cast<float>(n);
    return;
  }
  // Looked up only for a usable frame, so an empty Frames list never causes the warning.
  engine::SpriteDrawer* r = Renderer.get();
  if (!r) {
    if (!warned_)
      engine::LogWarning(gameObject().Path() + ": LegacyAnimateSpriteRenderer has no SpriteDrawer to show its frames");
    warned_ = true;
    return;
  }
  const std::string& want = Frames[static_cast<size_t>(f)];
  if (r->sprite != want) r->sprite = want;
}

}  // namespace game
