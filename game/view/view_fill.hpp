#pragma once
// Stretches a backdrop sprite (the sky, the earth under the ground) so that it reaches
// the chosen edges of a camera's view, whatever the screen's shape: a phone held upright
// sees far more above and below the play area than the scenery was drawn for. The
// sprite only ever grows from its designed size, so a screen it already covered looks
// exactly as designed. Its object stays put; the quad grows around it (size and pivot),
// so children and animations of the object are untouched. Done after the frame's
// camera changes (view fit, zoom, parallax), just before drawing.

#include "engine/core/reflect.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/sprite_drawer.hpp"

namespace game {

class ViewFill : public engine::Behaviour {
  RICO_COMPONENT(ViewFill, engine::Behaviour)
 public:
  engine::Ref<engine::Camera> viewCamera;  // the main camera unless set
  bool up = false, down = true, sides = true;
  float margin = 0.5f;  // drawn this far past each edge reached, in the sprite's units

  // A quad in its object's own space: left, bottom, right, top.
  struct Box {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool operator==(const Box&) const = default;
  };
  // The designed quad grown to `view` (plus the margin) on the chosen sides.
  static Box Grown(const Box& designed, const Box& view, bool up, bool down, bool sides, float margin);

  void OnStart() override;
  void OnLateUpdate() override { Fill(); }

  static void Describe(engine::TypeBuilder<ViewFill>& t) {
    t.Field("viewCamera", &ViewFill::viewCamera)
        .Field("up", &ViewFill::up)
        .Field("down", &ViewFill::down)
        .Field("sides", &ViewFill::sides)
        .Field("margin", &ViewFill::margin)
        .Op("Fill", &ViewFill::Fill);
  }

  void Fill();

 private:
  engine::Ref<engine::SpriteDrawer> sprite_;
  Box designed_;
  engine::Vec2 designedSize_{}, designedPivot_{};
  bool warned_ = false;
};

}  // namespace game
