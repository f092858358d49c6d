#pragma once
// LegacyAnimateSpriteRenderer: turns a number into a picture, so that a clip animation,
// which animates numbers ("LegacyAnimateSpriteRenderer.Frame"), can flip through
// pictures. The integer part of Frame picks the sprite of Frames. Below 0 (or with no
// pictures) Frame goes back to 0; at or past the end it is held at the number of
// pictures and the picture shown stays as it was. A Frame that is not a number counts as
// 0. Applied before the first frame as well, so a scene shows the right picture at once.

#include <string>
#include <vector>

#include "engine/core/reflect.hpp"
#include "engine/render/sprite_drawer.hpp"

namespace game {

class LegacyAnimateSpriteRenderer : public engine::Behaviour {
  RICO_COMPONENT(LegacyAnimateSpriteRenderer, engine::Behaviour)
 public:
  float Frame = 0;
  std::vector<std::string> Frames;              // the pictures, as sprite assets
  engine::Ref<engine::SpriteDrawer> Renderer;   // the object's own sprite unless set

  // Shows the picture Frame picks (what every frame does).
  void ApplyFrame();

  void OnStart() override;
  void OnUpdate() override;

  static void Describe(engine::TypeBuilder<LegacyAnimateSpriteRenderer>& t) {
    t.Field("Frame", &LegacyAnimateSpriteRenderer::Frame)
        .Field("Frames", &LegacyAnimateSpriteRenderer::Frames)
        .Field("Renderer", &LegacyAnimateSpriteRenderer::Renderer)
        .Op("ApplyFrame", &LegacyAnimateSpriteRenderer::ApplyFrame);
  }

 private:
  bool warned_ = false;
};

}  // namespace game
