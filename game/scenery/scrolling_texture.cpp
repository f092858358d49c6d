/*
 * Finds a sprite when enabled and writes the scroll speed into its material at every update.
 */
#include "game/scenery/scrolling_texture.hpp"

#include "engine/core/log.hpp"
#include "engine/core/object.hpp"

namespace game {

RICO_REGISTER(ScrollingTexture)

engine::Material* ScrollingTexture::mat() const {
  engine::SpriteDrawer* s = sprite.get();
  return s ? &s->GetMaterial() : nullptr;
}

void ScrollingTexture::OnEnable() {
  if (!sprite) sprite = gameObject().GetComponent<engine::SpriteDrawer>();
  if (!sprite && !warned_) {
    engine::LogWarning(gameObject().Path() + ": ScrollingTexture needs a SpriteDrawer; nothing scrolls");
    warned_ = true;
  }
}

void ScrollingTexture::OnUpdate() {
  // The material is fetched anew each time, so a changed speed or sprite takes effect at the next
  // update, and a missing sprite is skipped.
  if (engine::Material* m = mat()) m->SetVector("_ScrollSpeed", {ScrollSpeed.x, ScrollSpeed.y, 0, 0});
}

}  // namespace game
