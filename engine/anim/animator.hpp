#pragma once
// Named animation states: each state plays one clip; Play("Die") switches to a state
// and starts its clip from the beginning. A state whose clip plays once holds its last
// values, or moves on to the state named in `next`. The default state (the first one
// when none is named) is entered each time the animator comes on. Runs on game time,
// or on real time with unscaledTime (a menu that animates while the game is paused).

#include <string>
#include <vector>

#include "engine/anim/animation_clip.hpp"
#include "engine/anim/clip_player.hpp"
#include "engine/core/reflect.hpp"

namespace engine {

struct AnimatorState {
  std::string name;
  AnimationClip clip;  // none: the state animates nothing
  float speed = 1;
  std::string next;    // entered when a once clip ends; empty: stay
  static void Describe(RecordBuilder<AnimatorState>& b) {
    b.Field("name", &AnimatorState::name)
        .Field("clip", &AnimatorState::clip)
        .Field("speed", &AnimatorState::speed)
        .Field("next", &AnimatorState::next);
  }
};

class Animator : public Behaviour {
  RICO_COMPONENT(Animator, Behaviour)
 public:
  std::vector<AnimatorState> states;
  std::string defaultState;
  bool unscaledTime = false;
  float speed = 1;

  // Switches to the named state (restarting it if current); a log line and no change
  // when there is no such state.
  void Play(std::string state);
  const std::string& currentState() const { return current_; }
  bool IsInState(const std::string& state) const { return !current_.empty() && current_ == state; }
  // Seconds spent in the current state (at its speed), and that over its clip's length.
  double stateTime() const { return player_.time(); }
  double normalizedTime() const;
  // The current state's clip has played to its end (a once clip) or it has none.
  bool stateFinished() const { return !player_.playing(); }

  void OnEnable() override;
  void OnUpdate() override;

  static void Describe(TypeBuilder<Animator>& t) {
    t.Field("states", &Animator::states)
        .Field("defaultState", &Animator::defaultState)
        .Field("unscaledTime", &Animator::unscaledTime)
        .Field("speed", &Animator::speed)
        .Op("Play", &Animator::Play);
  }

 private:
  const AnimatorState* Find(const std::string& name) const;
  void Enter(const AnimatorState& s);

  std::string current_;
  std::string warnedNext_;  // state whose missing successor was reported
  float stateSpeed_ = 1;
  ClipPlayer player_;
};

}  // namespace engine
