#include "game/player/ammo_panel.hpp"

#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/scene/instantiate.hpp"

namespace game {

RICO_REGISTER(AmmoPanel)

namespace {
void AddIcons(const engine::Template& t, int32_t count, engine::Transform& panel,
              const char* kind) {
  if (count <= 0) return;
  if (!t.Valid()) {
    engine::LogWarning(panel.gameObject().Path() + ": AmmoPanel has no " + kind +
                       " icon template; " + std::to_string(count) + " bullets are not shown");
    return;
  }
  for (int32_t i = 0; i < count; ++i) engine::Instantiate(t, &panel);
}

// The last object of a depth-first walk that lists each object before its children.
engine::Transform& LastBelow(engine::Transform& t) {
  engine::Transform* at = &t;
  while (at->childCount() > 0) at = at->GetChild(at->childCount() - 1);
  return *at;
}
}  // namespace

void AmmoPanel::SetAmmoCount(int32_t regularAmmo, int32_t goldAmmo) {
  AddIcons(ammoTemplate, regularAmmo, transform(), "regular");
  AddIcons(goldAmmoTemplate, goldAmmo, transform(), "gold");
}

void AmmoPanel::RemoveAmmo() {
  engine::Transform& last = LastBelow(transform());
  // With every icon gone the walk ends at the panel itself, which must stay.
  if (&last == &transform()) {
    engine::LogWarning(gameObject().Path() + ": AmmoPanel has no icon left to remove");
    return;
  }
  engine::Destroy(&last.gameObject());
}

}  // namespace game
