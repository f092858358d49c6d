#pragma once
// Stand-in content of a level's result panel for tests that need no result screen: on
// "OnShow" its text reads "win" for a completed level and "fail" otherwise.

#include "engine/core/reflect.hpp"

namespace game {

class ResultStandIn : public engine::Behaviour {
  RICO_COMPONENT(ResultStandIn, engine::Behaviour)
 public:
  void OnShow();
  static void Describe(engine::TypeBuilder<ResultStandIn>& t) { t.Op("OnShow", &ResultStandIn::OnShow); }
};

}  // namespace game
