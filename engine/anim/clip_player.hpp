#pragma once
// Plays one clip on an object tree: finds what each curve drives when the clip starts,
// then writes the sampled values as time advances. Shared by ClipAnimation and
// Animator. A curve whose target is still missing when time first moves is reported
// once per start and skipped.

#include <string>
#include <vector>

#include "engine/anim/animation_clip.hpp"
#include "engine/core/object.hpp"

namespace engine {

class ColorTarget;

class ClipPlayer {
 public:
  // Starts the clip from its beginning on `root` and applies its first values at once.
  void Play(const AnimationClip& clip, Object& root, const std::string& owner);
  // Stops advancing; the values stay where they are.
  void Stop() { playing_ = false; }
  bool playing() const { return playing_; }
  const AnimationClip& clip() const { return clip_; }
  double time() const { return time_; }

  // Advances the play time by dt seconds and applies the clip. Returns true when a
  // "once" clip reached its end in this call (it then stops on its last values).
  bool Advance(double dt);

 private:
  enum class FieldKind { Float, Int, Bool };
  struct Binding {
    const AnimationCurve* curve = nullptr;
    Ref<Object> target;
    Ref<Component> component;      // the ColorTarget or the field's component
    ColorTarget* color = nullptr;  // valid while component is
    const FieldInfo* field = nullptr;
    const TypeInfo* fieldOwner = nullptr;
    FieldKind fieldKind = FieldKind::Float;
    Vec3 baseEuler;  // x and y turns kept under a rotation curve
    bool ok = false;
    bool tried = false;  // resolved with reporting (at the first step of time)
  };

  void Resolve(Binding& b, bool report);
  void Apply(Binding& b, float t);

  AnimationClip clip_;
  std::vector<Binding> bindings_;
  std::string owner_;  // who plays it, for messages
  Ref<Object> root_;
  double time_ = 0;
  bool playing_ = false;
};

}  // namespace engine
