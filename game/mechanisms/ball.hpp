#pragma once
// The ball the player must keep safe: leaving the level (a "LevelBounds" area), touching
// a saw or being reached by fire bursts it into particles of its own colour and loses the
// level at once. Once the level is won or lost nothing more happens to it.

#include "engine/core/reflect.hpp"
#include "engine/core/template.hpp"

namespace game {

class Ball : public engine::Behaviour {
  RICO_COMPONENT(Ball, engine::Behaviour)
 public:
  engine::Template particlesTemplate;  // the burst

  bool IsWasted() const { return wasted_; }

  void OnTriggerBegin(engine::Shape& other) override;
  void OnContactBegin(const engine::Contact& contact) override;
  void OnParticleHit(engine::Object& other) override;

  static void Describe(engine::TypeBuilder<Ball>& t) {
    t.Field("particlesTemplate", &Ball::particlesTemplate);
  }

 private:
  // Nothing more can happen to it: burst already, or the level is decided.
  bool Settled() const;
  void Wasted();
  bool wasted_ = false;
};

}  // namespace game
