#pragma once
// The player's finger on the shooter figure: a press away from the UI starts aiming
// (laser and crosshair on, the hand turning towards the finger at every physics step),
// a release fires one bullet from the muzzle, or clicks the empty gun. The figure's
// horizontal scale says which way it faces; a figure facing left aims with the mirrored
// angle and turns its bullets the other way round.

#include <vector>

#include "engine/core/reflect.hpp"
#include "engine/render/sprite_drawer.hpp"

namespace game {

class PlayerController : public engine::Behaviour {
  RICO_COMPONENT(PlayerController, engine::Behaviour)
 public:
  engine::Ref<engine::Object> playerHand;  // the arm's pivot, turned to aim
  engine::Ref<engine::Object> shootPos;    // the muzzle
  engine::Ref<engine::Object> targetPos;   // turns with the hand; gives the bullet's turn
  engine::Ref<engine::SpriteDrawer> laser;
  engine::Ref<engine::SpriteDrawer> targetIcon;
  bool touch = false;  // aiming
  engine::Template ammoTemplate;
  engine::Template shotTemplate;

  void OnStart() override;
  void OnUpdate() override;
  void OnStep() override;

  static void Describe(engine::TypeBuilder<PlayerController>& t) {
    t.Field("playerHand", &PlayerController::playerHand)
        .Field("shootPos", &PlayerController::shootPos)
        .Field("targetPos", &PlayerController::targetPos)
        .Field("laser", &PlayerController::laser)
        .Field("targetIcon", &PlayerController::targetIcon)
        .Field("touch", &PlayerController::touch)
        .Field("ammoTemplate", &PlayerController::ammoTemplate)
        .Field("shotTemplate", &PlayerController::shotTemplate);
  }

 private:
  void Shoot();
  void ShowSight(bool on);
  static bool IsPointerOverUIObject();
  bool warnedNoCamera_ = false;
};

}  // namespace game
