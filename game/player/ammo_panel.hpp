#pragma once
// The row of bullet icons of a level: regular icons first, gold ones after them. Each
// accepted shot removes the last icon, so gold bullets are spent first. The layout of
// the icons is the panel's own (scene data); the panel keeps no count of its own.

#include <cstdint>

#include "engine/core/reflect.hpp"

namespace game {

class AmmoPanel : public engine::Behaviour {
  RICO_COMPONENT(AmmoPanel, engine::Behaviour)
 public:
  engine::Template ammoTemplate;
  engine::Template goldAmmoTemplate;

  // Adds the icons as children, each placed as its template says in the panel's frame.
  void SetAmmoCount(int32_t regularAmmo, int32_t goldAmmo);
  // Removes the last object below the panel (depth first), at the end of the frame.
  void RemoveAmmo();

  static void Describe(engine::TypeBuilder<AmmoPanel>& t) {
    t.Field("ammoTemplate", &AmmoPanel::ammoTemplate)
        .Field("goldAmmoTemplate", &AmmoPanel::goldAmmoTemplate)
        .Op("RemoveAmmo", &AmmoPanel::RemoveAmmo);
  }
};

}  // namespace game
