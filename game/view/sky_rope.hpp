#pragma once
// A rope hanging from a point in the open sky was drawn to end just above a 16:9 view;
// a phone held upright sees far more sky and the rope would stop in mid-air. Put this
// beside the SpriteDrawer of a rope's top piece: the rope is drawn on from the piece's
// middle, straight along the piece (vertical for one at rest), to past every edge of
// the view it points at, so it seems to come from above the screen at any shape.
//
// It draws only where the piece hangs from the sky: a drawn cord with no body, or a
// piece whose joint holds it to a fixed point of the world or to a static body that
// draws nothing of its own. Tied to a visible beam, hook or moving body, or let go (a
// cut rope), it ends where it always did. Nothing is drawn either while the piece's own
// top end lies past the view, so a screen the rope already crossed looks as designed.
// Drawn at the piece's sorting order. Drawing only: bodies and joints are untouched.

#include "engine/core/reflect.hpp"
#include "engine/physics/joint.hpp"
#include "engine/physics/physics_body.hpp"
#include "engine/render/drawer.hpp"
#include "engine/render/render_device.hpp"
#include "engine/render/sprite_drawer.hpp"

namespace game {

class SkyRope : public engine::Drawer {
  RICO_COMPONENT(SkyRope, engine::Drawer)
 public:
  // Repeat the piece's picture along (a rope of segments) rather than stretching the
  // middle of it (a plain cord, whose rounded ends must not grow).
  bool tile = false;
  float margin = 0.5f;  // world units drawn past the view's edge

  static void Describe(engine::TypeBuilder<SkyRope>& t) {
    t.Field("tile", &SkyRope::tile).Field("margin", &SkyRope::margin);
  }

  // How far from `from` along the unit direction `dir` the rope must run to pass every
  // corner of the view by `margin`.
  static float Reach(engine::Vec2 from, engine::Vec2 dir, const engine::Vec2 (&corners)[4],
                     float margin);

  // Whether the piece hangs from the open sky right now.
  bool HangsFromSky();

  void OnCreate() override;
  void OnStart() override {
    if (!looked_) Look();  // a missing sprite is reported in headless runs too
  }
  void Emit(engine::DrawContext& ctx) override;

 private:
  // The piece's parts, looked up at the first use (a copy made during a frame is drawn
  // before its first OnStart).
  void Look();

  bool looked_ = false;
  engine::Ref<engine::SpriteDrawer> sprite_;
  engine::Ref<engine::Joint> joint_;
  engine::Ref<engine::PhysicsBody> body_;
  bool hadJoint_ = false;
  engine::TextureMemo memo_;
};

}  // namespace game
