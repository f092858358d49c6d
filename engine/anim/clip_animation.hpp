#pragma once
// Keyframed animation of an object and its children: a default clip, played by
// itself each time the component comes on (playAutomatically), and further clips
// played by name. Runs on game time, or on real time with unscaledTime (for screens
// shown while the game is paused). Disabling the component holds the animation where
// it is; Stop leaves the values as they are.

#include <string>
#include <vector>

#include "engine/anim/animation_clip.hpp"
#include "engine/anim/clip_player.hpp"
#include "engine/core/reflect.hpp"

namespace engine {

class ClipAnimation : public Behaviour {
  RICO_COMPONENT(ClipAnimation, Behaviour)
 public:
  AnimationClip clip;                // the default clip
  std::vector<AnimationClip> clips;  // others, by their names
  bool playAutomatically = true;
  bool unscaledTime = false;
  float speed = 1;

  // Plays the default clip from its start.
  void Play();
  // Plays the clip of that name (the default clip's name counts); false, with a log
  // line, when there is none.
  bool Play(const std::string& name);
  void PlayClip(std::string name) { Play(name); }
  void Stop();

  bool isPlaying() const { return player_.playing(); }
  bool IsPlaying(const std::string& name) const;
  // Seconds since the current clip started (at this component's speed).
  double time() const { return player_.time(); }
  const AnimationClip& currentClip() const { return player_.clip(); }

  void OnEnable() override;
  void OnUpdate() override;

  static void Describe(TypeBuilder<ClipAnimation>& t) {
    t.Field("clip", &ClipAnimation::clip)
        .Field("clips", &ClipAnimation::clips)
        .Field("playAutomatically", &ClipAnimation::playAutomatically)
        .Field("unscaledTime", &ClipAnimation::unscaledTime)
        .Field("speed", &ClipAnimation::speed)
        .Op("Play", static_cast<void (ClipAnimation::*)()>(&ClipAnimation::Play))
        .Op("PlayClip", &ClipAnimation::PlayClip)
        .Op("Stop", &ClipAnimation::Stop);
  }

 private:
  ClipPlayer player_;
};

}  // namespace engine
