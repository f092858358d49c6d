#pragma once
// What a launcher needs of a figure it fires (a cannon loaded with a figure), so that the
// launcher does not reach into the figure's folder: the figure lets go with its hands and
// names the body that the launch pushes.

#include <string>

namespace engine {
class PhysicsBody;
}

namespace game {

class FiredFigure {
 public:
  virtual ~FiredFigure() = default;
  // Both hand grips off: nothing holds the figure back.
  virtual void LetGoHands() = 0;
  // The body a launch pushes (the head); null when the figure has none.
  virtual engine::PhysicsBody* LaunchBody() = 0;
};

// A counter of shots as a player reads it: a whole number, "∞" when unlimited. A count
// with a fraction shows the shots it still fires (2.5 fires three more).
std::string ShotsText(double shotsLeft);

}  // namespace game
