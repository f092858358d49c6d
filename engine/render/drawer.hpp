#pragma once
// Base of everything a camera draws. A drawer takes part while it is enabled and its
// object active; the camera sees it when its object's layer is in the culling mask.
// Drawing order: sortingOrder (lower first), then distance from the camera (farther
// first), then the order drawers were enabled in.

#include "engine/core/reflect.hpp"

namespace engine {

class DrawContext;

class Drawer : public Behaviour {
  RICO_COMPONENT(Drawer, Behaviour)
 public:
  int sortingOrder = 0;

  static void Describe(TypeBuilder<Drawer>& t) { t.Field("sortingOrder", &Drawer::sortingOrder); }

  // Hands this drawer's triangles to the pass.
  virtual void Emit(DrawContext& ctx) = 0;

  void OnEnable() final;
  void OnDisable() final;

 private:
  friend class RenderSystem;
  size_t slot_ = 0;
  unsigned long long seq_ = 0;
  bool listed_ = false;
};

}  // namespace engine
