#pragma once
// A line drawn in advance by the level's designer: invisible and without collisions
// until it is shown, a set time after the previous line of its chain was drawn. Drawing
// it makes it a solid body that falls and collides like the rest of the scenery, and
// starts the showing of the next line. Scene events start a chain with DrawHintLine.
//
// Its collision outline may be left to the line itself (fitOutline): the outline of a
// band of the line's width around its points.

#include <vector>

#include "engine/core/math.hpp"
#include "engine/core/reflect.hpp"
#include "engine/core/sequence.hpp"
#include "engine/physics/physics_body.hpp"
#include "engine/physics/polygon_shape.hpp"
#include "engine/render/line_drawer.hpp"
#include "engine/render/material.hpp"
#include "engine/render/sprite_drawer.hpp"

namespace game {

class HintLine : public engine::Behaviour {
  RICO_COMPONENT(HintLine, engine::Behaviour)
 public:
  engine::Material lineSolidMaterial;
  engine::Ref<HintLine> nextLine;
  bool visible = false;  // drawn
  float timeToShow = 0;  // seconds after the previous line was drawn
  std::vector<engine::Ref<engine::SpriteDrawer>> hintSprites;
  // Make the collision outline from the line's points and width at creation.
  bool fitOutline = false;
  engine::Ref<engine::PhysicsBody> body;
  engine::Ref<engine::PolygonShape> coll;
  engine::Ref<engine::LineDrawer> line;

  void DrawHintLine();
  engine::Sequence ShowHintLine();

  void OnCreate() override;

  // The closed outline of a band `width` wide along the polyline `points` (mitred
  // joins, square ends), in the points' own coordinates. Fewer than two distinct
  // points give none.
  static std::vector<engine::Vec2> Outline(const std::vector<engine::Vec2>& points, float width);

  static void Describe(engine::TypeBuilder<HintLine>& t) {
    t.Field("lineSolidMaterial", &HintLine::lineSolidMaterial)
        .Field("nextLine", &HintLine::nextLine)
        .Field("visible", &HintLine::visible)
        .Field("timeToShow", &HintLine::timeToShow)
        .Field("hintSprites", &HintLine::hintSprites)
        .Field("fitOutline", &HintLine::fitOutline)
        .Field("body", &HintLine::body)
        .Field("coll", &HintLine::coll)
        .Field("line", &HintLine::line)
        .Op("DrawHintLine", &HintLine::DrawHintLine)
        .Op("ShowHintLine", &HintLine::ShowHintLine);
  }

 private:
  void Reveal();
  engine::Sequence ShowLater(engine::Ref<HintLine> next);
  void SetLayerNamed(const char* name);
};

}  // namespace game
