#pragma once
// A streak behind a moving object: a line through the places its object passed in the
// last `time` seconds of game time, newest last, so the line's end colour and width are
// the object's own end. A point is added when the object has moved `minVertexDistance`
// since the last one. Clear() forgets the way so far: code that moves the object at a
// jump (a teleport) clears it so that no streak joins the two places.

#include <deque>

#include "engine/render/line_drawer.hpp"

namespace engine {

class TrailDrawer : public LineDrawer {
  RICO_COMPONENT(TrailDrawer, LineDrawer)
 public:
  float time = 0.25f;
  float minVertexDistance = 0.05f;

  void Clear();

  void OnLateUpdate() override;

  static void Describe(TypeBuilder<TrailDrawer>& t) {
    t.Field("time", &TrailDrawer::time).Field("minVertexDistance", &TrailDrawer::minVertexDistance);
  }

 private:
  struct Point {
    Vec3 at;
    double when;
  };
  std::deque<Point> points_;
};

}  // namespace engine
