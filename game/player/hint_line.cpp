#include "game/player/hint_line.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/log.hpp"
#include "engine/core/object.hpp"
#include "engine/core/project_settings.hpp"

namespace game {

RICO_REGISTER(HintLine)

void HintLine::OnCreate() {
  engine::Object& o = gameObject();
  body = o.GetComponent<engine::PhysicsBody>();
  coll = o.GetComponent<engine::PolygonShape>();
  line = o.GetComponent<engine::LineDrawer>();
  if (!body) engine::LogWarning(o.Path() + ": HintLine has no PhysicsBody; drawn, it cannot fall");
  if (!coll) engine::LogWarning(o.Path() + ": HintLine has no PolygonShape; it never collides");
  if (!line) engine::LogWarning(o.Path() + ": HintLine has no LineDrawer; it is never seen");

  if (fitOutline && coll && line) {
    // The line is drawn in the world, its width in world units whatever the object's
    // scale: make the band there, then carry it into the object's own coordinates, which
    // the shape maps back through the object's turn and scale.
    const engine::Mat4 toWorld = transform().LocalToWorld();
    std::vector<engine::Vec2> pts;
    for (const engine::Vec3& p : line->positions)
      pts.push_back(line->useWorldSpace ? p.xy() : toWorld.MultiplyPoint(p).xy());
    std::vector<engine::Vec2> outline = Outline(pts, std::max(line->startWidth, line->endWidth));
    const engine::Mat4 toLocal = toWorld.Inverse();
    for (engine::Vec2& p : outline) p = toLocal.MultiplyPoint({p.x, p.y, 0}).xy();
    if (outline.empty())
      engine::LogWarning(o.Path() + ": HintLine's line has fewer than two points; its outline is left as it is");
    else
      coll->SetPoints(std::move(outline));
  }

  if (engine::PhysicsBody* b = body.get()) b->SetKinematic(true);
  o.SetTag("HintLine");
  SetLayerNamed("HintLine");
  if (engine::PolygonShape* c = coll.get()) c->SetEnabled(false);
  if (engine::LineDrawer* l = line.get()) {
    l->textureMode = engine::LineTextureMode::Tile;
    l->SetEnabled(false);
  }
  for (const engine::Ref<engine::SpriteDrawer>& s : hintSprites)
    if (s) s->SetEnabled(false);
}

void HintLine::SetLayerNamed(const char* name) {
  const int layer = engine::Layers::NameToLayer(name);
  if (layer < 0) {
    engine::LogError(gameObject().Path() + ": HintLine needs the layer \"" + std::string(name) +
                     "\" in the project settings");
    return;
  }
  gameObject().SetLayer(layer);
}

engine::Sequence HintLine::ShowHintLine() {
  co_await engine::WaitSeconds{timeToShow};
  Reveal();
}

void HintLine::Reveal() {
  if (engine::PolygonShape* c = coll.get()) c->SetEnabled(true);
  if (engine::LineDrawer* l = line.get()) l->SetEnabled(true);
  // A line already drawn keeps falling: holding it would freeze it in mid-air.
  if (!visible)
    if (engine::PhysicsBody* b = body.get()) b->SetKinematic(true);
  for (const engine::Ref<engine::SpriteDrawer>& s : hintSprites)
    if (s) s->SetEnabled(true);
}

engine::Sequence HintLine::ShowLater(engine::Ref<HintLine> next) {
  if (!next) co_return;
  co_await engine::WaitSeconds{next->timeToShow};
  if (HintLine* n = next.get()) n->Reveal();
}

void HintLine::DrawHintLine() {
  // Drawn once: a chain that leads back to a drawn line ends there.
  if (visible) return;
  visible = true;
  if (engine::PhysicsBody* b = body.get()) b->SetKinematic(false);
  gameObject().SetTag("Line");
  if (engine::LineDrawer* l = line.get()) {
    l->material = lineSolidMaterial;
    l->textureMode = engine::LineTextureMode::Stretch;
  }
  SetLayerNamed("Line");
  // Runs on this line's object: removing this line stops the showing of the next.
  if (nextLine) StartSequence("ShowNext", ShowLater(nextLine));
}

std::vector<engine::Vec2> HintLine::Outline(const std::vector<engine::Vec2>& points, float width) {
  std::vector<engine::Vec2> p;
  for (const engine::Vec2& q : points)
    if (std::isfinite(q.x) && std::isfinite(q.y) && (p.empty() || (q - p.back()).SqrMagnitude() > 1e-10f))
      p.push_back(q);
  if (p.size() < 2 || !(width > 0) || !std::isfinite(width)) return {};
  const float h = width / 2;
  const size_t n = p.size();
  auto dir = [&](size_t i) { return (p[i + 1] - p[i]).Normalized(); };
  auto normal = [](engine::Vec2 d) { return engine::Vec2{-d.y, d.x}; };
  std::vector<engine::Vec2> left, right;
  for (size_t i = 0; i < n; ++i) {
    engine::Vec2 off;
    engine::Vec2 along{0, 0};
    if (i == 0) {
      off = normal(dir(0)) * h;
      along = dir(0) * -h;  // square end
    } else if (i == n - 1) {
      off = normal(dir(n - 2)) * h;
      along = dir(n - 2) * h;
    } else {
      const engine::Vec2 a = normal(dir(i - 1)), b = normal(dir(i));
      engine::Vec2 m = a + b;
      const float len = m.Magnitude();
      if (len < 1e-4f) {
        off = a * h;  // the line turns straight back: no mitre to make
      } else {
        m = m * (1 / len);
        // Mitre length, kept to twice the width so sharp turns do not spike.
        const float c = std::max(0.5f, m.x * a.x + m.y * a.y);
        off = m * (h / c);
      }
    }
    left.push_back(p[i] + along + off);
    right.push_back(p[i] + along - off);
  }
  std::vector<engine::Vec2> out = left;
  for (size_t i = right.size(); i-- > 0;) out.push_back(right[i]);
  return out;
}

}  // namespace game
