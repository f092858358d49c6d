/*
 * Runs one ClipPlayer through a list of named states. OnEnable and Play look a state up and pass
 * it to Enter, which starts its clip; OnUpdate advances that clip and, once it has stopped,
 * follows the state's next name to a successor. The current state is kept by name and looked up
 * again when needed.
 */
#include "engine/anim/animator.hpp"

#include "engine/core/log.hpp"
#include "engine/core/object.hpp"
#include "engine/core/time.hpp"

namespace engine {

RICO_REGISTER(Animator)

namespace {
// A chain of states that end at once (no clip, or zero length) could hop forever.
constexpr int kMaxHopsPerFrame = 16;
}  // namespace

const AnimatorState* Animator::Find(const std::string& name) const {
  for (const AnimatorState& s : states)
    if (s.name == name) return &s;
  return nullptr;
}

void Animator::Enter(const AnimatorState& s) {
  current_ = s.name;
  stateSpeed_ = s.speed;
  player_.Play(s.clip, gameObject(), "animator on \"" + gameObject().Path() + "\" state \"" + s.name + "\"");
}

void Animator::Play(std::string state) {
  const AnimatorState* s = Find(state);
  if (!s) {
    LogWarning("animator on \"" + gameObject().Path() + "\" has no state \"" + state + "\"");
    return;
  }
  Enter(*s);
}

// The player's time is not wrapped, so a looping 2 s clip gives 1.5 after 3 s. Zero length gives
// 1.0 instead of a division by zero.
double Animator::normalizedTime() const {
  float len = player_.clip().length();
  return len > 0 ? player_.time() / len : 1.0;
}

void Animator::OnEnable() {
  if (states.empty()) return;
  if (defaultState.empty()) {
    Enter(states.front());
    return;
  }
  const AnimatorState* s = Find(defaultState);
  if (!s) {
    LogWarning("animator on \"" + gameObject().Path() + "\": default state \"" + defaultState +
               "\" is not one of its states; starting in \"" + states.front().name + "\"");
    s = &states.front();
  }
  Enter(*s);
}

void Animator::OnUpdate() {
  float dt = unscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime();
  if (player_.playing()) player_.Advance(static_cast<double>(dt) * speed * stateSpeed_);
  // Enter may leave the player stopped, when the new state has nothing to play, so its successor
  // is tried within the same frame.
  for (int hop = 0; hop < kMaxHopsPerFrame && !player_.playing(); ++hop) {
    const AnimatorState* s = Find(current_);
    if (!s || s->next.empty()) break;
    const AnimatorState* n = Find(s->next);
    if (!n) {
      // This point is reached again each frame while the state stays current, hence one warning
      // per state name.
      if (warnedNext_ != s->name)
        LogWarning("animator on \"" + gameObject().Path() + "\": state \"" + s->name + "\" moves on to \"" +
                   s->next + "\", which is not one of its states");
      warnedNext_ = s->name;
      break;
    }
    Enter(*n);
  }
}

}  // namespace engine
