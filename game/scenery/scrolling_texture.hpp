#pragma once
// ScrollingTexture: hands a scrolling speed to its sprite's material ("_ScrollSpeed",
// texture repeats per second), whose drawing moves the texture by it. The material is the
// sprite's own copy, so other sprites with the same picture keep still.

#include "engine/core/reflect.hpp"
#include "engine/render/material.hpp"
#include "engine/render/sprite_drawer.hpp"

namespace game {

class ScrollingTexture : public engine::Behaviour {
  RICO_COMPONENT(ScrollingTexture, engine::Behaviour)
 public:
  engine::Vec2 ScrollSpeed{0, 0};
  engine::Ref<engine::SpriteDrawer> sprite;  // whose material `mat` is; the object's own unless set

  // The material fed, taken each time the component is enabled; null without a sprite.
  engine::Material* mat() const;

  void OnEnable() override;
  void OnUpdate() override;

  static void Describe(engine::TypeBuilder<ScrollingTexture>& t) {
    t.Field("ScrollSpeed", &ScrollingTexture::ScrollSpeed).Field("sprite", &ScrollingTexture::sprite);
  }

 private:
  bool warned_ = false;
};

}  // namespace game
