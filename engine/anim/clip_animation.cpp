/*
 * Plays one clip at a time through a ClipPlayer, which holds the clip, its time and the playing
 * flag. Both Play forms start a clip from zero in place of the running one, and OnUpdate moves it
 * on by the chosen clock times speed.
 */
#include "engine/anim/clip_animation.hpp"

#include "engine/core/log.hpp"
#include "engine/core/object.hpp"
#include "engine/core/time.hpp"

namespace engine {

RICO_REGISTER(ClipAnimation)

void ClipAnimation::Play() {
  if (!clip) {
    LogWarning("clip animation on \"" + gameObject().Path() + "\" has no default clip to play");
    return;
  }
  player_.Play(clip, gameObject(), "clip animation on \"" + gameObject().Path() + "\"");
}

bool ClipAnimation::Play(const std::string& name) {
  // The default clip is tried first, then the list in order, so the first match wins among equal
  // names; unset entries are passed over.
  const AnimationClip* found = clip && clip.name() == name ? &clip : nullptr;
  for (const AnimationClip& c : clips)
    if (!found && c && c.name() == name) found = &c;
  if (!found) {
    LogWarning("clip animation on \"" + gameObject().Path() + "\" has no clip \"" + name + "\"");
    return false;
  }
  player_.Play(*found, gameObject(), "clip animation on \"" + gameObject().Path() + "\"");
  return true;
}

void ClipAnimation::Stop() { player_.Stop(); }

bool ClipAnimation::IsPlaying(const std::string& name) const {
  return player_.playing() && player_.clip().name() == name;
}

void ClipAnimation::OnEnable() {
  if (playAutomatically && clip) Play();
}

void ClipAnimation::OnUpdate() {
  if (!player_.playing()) return;
  float dt = unscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime();
  player_.Advance(static_cast<double>(dt) * speed);
}

}  // namespace engine
