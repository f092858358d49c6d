#include "game/player/player_controller.hpp"

#include <cmath>

#include "engine/core/log.hpp"
#include "engine/core/object.hpp"
#include "engine/core/time.hpp"
#include "engine/core/project_settings.hpp"
#include "engine/input/input.hpp"
#include "engine/physics/physics.hpp"
#include "engine/render/camera.hpp"
#include "engine/scene/instantiate.hpp"
#include "engine/ui/ui_system.hpp"
#include "game/base/level_state.hpp"
#include "game/sound/sound_manager.hpp"

namespace game {

RICO_REGISTER(PlayerController)

namespace {
constexpr float kRad2Deg = 57.29578f;
// The arm's art hangs 67.5 degrees below the hand's own x axis.
constexpr float kArmOffset = 67.5f;
}  // namespace

void PlayerController::OnStart() {
  const std::string me = gameObject().Path() + ": PlayerController";
  if (!playerHand) engine::LogWarning(me + " has no playerHand; the figure cannot aim");
  if (!shootPos || !targetPos) engine::LogWarning(me + " needs shootPos and targetPos to fire");
  if (!ammoTemplate) engine::LogWarning(me + " has no ammoTemplate; shots fire no bullet");
  if (laser) {
    laser->sortingOrder = 2;
    engine::Transform& t = laser->transform();
    engine::Vec3 p = t.position();
    t.SetPosition({p.x, p.y, -1});
    laserLength_ = laser->size.x;
  }
}

void PlayerController::FitLaser() {
  if (!laser || !(laserLength_ > 0)) return;
  engine::Transform& t = laser->transform();
  // The sprite runs along the laser's own x axis from its pivot, before its scale.
  const engine::Vec3 axis = t.TransformVector({1, 0, 0});
  const float unit = axis.xy().Magnitude();
  if (!(unit > 0)) return;
  const engine::Vec2 from = t.position().xy();
  // Solid things only: trigger areas (water, barriers), bullets in flight and the
  // scenery behind the level do not stop the line.
  const uint32_t kSolid = engine::Layers::GetMask({"Default", "Enemy", "Dead"});
  float length = laserLength_;
  if (auto hit = engine::Physics::Raycast(from, axis.xy(), laserLength_ * unit, kSolid, /*hitTriggers=*/false))
    length = hit->distance / unit;
  laser->size.x = length;
}

bool PlayerController::IsPointerOverUIObject() {
  return engine::Ui::IsPointerOverUi();
}

void PlayerController::ShowSight(bool on) {
  if (on) FitLaser();
  if (laser) laser->SetEnabled(on);
  if (targetIcon) targetIcon->SetEnabled(on);
}

void PlayerController::OnUpdate() {
  LevelState* lm = LevelState::Instance();
  if (engine::Input::GetPointerDown() && !IsPointerOverUIObject() && lm && lm->Active()) {
    if (lm->CurAmmo() >= 1) ShowSight(true);
    // Without bullets the hand still follows the finger, with no sight.
    touch = true;
  }
  // A release over a button leaves the sight on for a later release elsewhere. It does
  // not look at `touch`: a press that began on a button and ends in the game fires.
  if (engine::Input::GetPointerUp() && !IsPointerOverUIObject()) {
    if (lm && lm->Active()) {
      if (lm->CurAmmo() <= 0) {
        SoundManager::Instance()->PlayNoAmmo();
      } else {
        Shoot();
        SoundManager::Instance()->PlayShot();
      }
    }
    ShowSight(false);
    touch = false;
  }
}

void PlayerController::OnStep() {
  if (!touch) return;
  engine::Camera* cam = engine::Camera::main();
  if (!cam) {
    if (!warnedNoCamera_)
      engine::LogWarning(gameObject().Path() + ": PlayerController finds no main camera to aim with");
    warnedNoCamera_ = true;
    return;
  }
  const engine::Vec2 screen = engine::Input::pointerPosition();
  // On the plane of play, wherever the camera stands.
  const float depth = cam->WorldToCameraPoint({0, 0, 0}).z;
  const engine::Vec3 p = cam->ScreenToWorldPoint({screen.x, screen.y, depth});
  if (targetIcon) targetIcon->transform().SetPosition({p.x, p.y, -5});
  if (!playerHand) return;
  engine::Transform& hand = playerHand->transform();
  const engine::Vec2 d = (p.xy() - hand.position().xy()).Normalized();
  float angle;
  if (transform().localScale().x < 0) {
    angle = std::atan2(-d.y, -d.x) * kRad2Deg - kArmOffset;
  } else {
    angle = std::atan2(d.y, d.x) * kRad2Deg + kArmOffset;
  }
  hand.SetRotation(engine::Quat::Euler(hand.eulerAngles().x, 0, angle));
  FitLaser();
}

void PlayerController::Shoot() {
  LevelState* lm = LevelState::Instance();
  lm->SetCurAmmo(lm->CurAmmo() - 1);
  if (!shootPos || !targetPos) return;
  const float s = transform().localScale().x;
  const engine::Vec3 e = targetPos->transform().eulerAngles();
  const float k = s > 0 ? 90.0f : 270.0f;
  const engine::Vec3 muzzle = shootPos->transform().position();
  // The bullet flies along its own up axis.
  if (ammoTemplate) engine::Instantiate(ammoTemplate, muzzle, engine::Quat::Euler(e.x, e.y, e.z - k));
  if (shotTemplate) engine::Instantiate(shotTemplate, muzzle, engine::Quat::Identity());
}

}  // namespace game
