#pragma once
// A window onto its children: on an object with a UiRect, everything below it is drawn
// only inside that rectangle and takes pointer hits only there (a scrolling list's
// viewport). The object's own graphics are not clipped by it.

#include "engine/core/reflect.hpp"

namespace engine {

class UiMask : public Behaviour {
  RICO_COMPONENT(UiMask, Behaviour)
 public:
  static void Describe(TypeBuilder<UiMask>&) {}
};

}  // namespace engine
