#pragma once
// The player's finger on the shooter figure: a press away from the UI starts aiming
// (laser and crosshair on, the hand turning towards the finger at every physics step),
// a release fires one bullet from the muzzle, or clicks the empty gun. The figure's
// horizontal scale says which way it faces; a figure facing left aims with the mirrored
// angle and turns its bullets the other way round.
//
// The laser is the straight line from the muzzle along the aim: it ends at the first
// solid thing it meets (wall, plank, crate, ground, figure), found by a ray cast, and
// never shows where a bullet would bounce: finding the ricochet is the game.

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
  // Lays the laser from the muzzle to the first solid surface on its line.
  void FitLaser();
  float laserLength_ = 0;  // as designed: the longest the line is drawn
  static bool IsPointerOverUIObject();
  bool warnedNoCamera_ = false;
};

}  // namespace game
