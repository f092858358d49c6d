#pragma once
// A portal: a trigger area that sends bodies with one of its tags to its partner portal.
// A bullet keeps its offset from the centre, so a shot comes out where it went in;
// anything else comes out at the partner's centre. Velocity and turn are kept, so it
// leaves the way it came. Whole bodies move: the body a collider belongs to, and every
// body jointed to it by the same offset (a figure arrives whole, never torn apart
// through its joints). Both ends rest 0.1 s after each use so an arrival is not sent
// straight back. Two portals naming each other work both ways; one whose partner does
// not name it back works one way.
// A trail on what goes through is cleared, so no streak joins the two ends.

#include <string>
#include <vector>

#include "engine/audio/audio_source.hpp"
#include "engine/core/reflect.hpp"
#include "engine/core/ref.hpp"

namespace engine {
class Object;
class Shape;
}  // namespace engine

namespace game {

class Portal : public engine::Behaviour {
  RICO_COMPONENT(Portal, engine::Behaviour)
 public:
  static constexpr float kRest = 0.1f;  // seconds both ends refuse entries after a use

  engine::Ref<Portal> portalTarget;
  std::vector<std::string> tags;  // tags of the objects it moves
  bool active = true;             // accepts entries
  engine::Vec3 enterPoint;        // offset of the last moved object from this centre

  // `active` = value now, and the opposite of value `duration` game seconds later.
  void SetActive(bool value, float duration);

  void OnStart() override;
  void OnUpdate() override;
  void OnTriggerBegin(engine::Shape& other) override;

  static void Describe(engine::TypeBuilder<Portal>& t) {
    t.Field("portalTarget", &Portal::portalTarget)
        .Field("tags", &Portal::tags)
        .Field("active", &Portal::active)
        .Field("enterPoint", &Portal::enterPoint)
        .Op("SetActive", &Portal::SetActiveByName);
  }

 private:
  // By name an operation takes one argument: (value, duration), value 0 for false.
  void SetActiveByName(engine::Vec2 valueAndDuration) { SetActive(valueAndDuration.x != 0, valueAndDuration.y); }
  // Applies a flip that has come due (the rest is over).
  void Settle();
  bool Moves(const engine::Object& o) const;
  // Moves the collider's body and the bodies jointed to it by one offset; false when
  // they are held by the world and stay.
  bool Send(engine::Shape& collider, engine::Vec2 to);
  void WarnOnce(const std::string& what);

  bool flipPending_ = false;
  bool flipTo_ = false;
  double flipAt_ = 0;  // game time
  bool warned_ = false;
  engine::Ref<engine::AudioSource> sound_;  // plays at each use, when there is one
};

}  // namespace game
