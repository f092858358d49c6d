#include "game/view/sky_rope.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/log.hpp"
#include "engine/core/object.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/color_util.hpp"
#include "engine/render/draw_context.hpp"

namespace game {

RICO_REGISTER(SkyRope)

float SkyRope::Reach(engine::Vec2 from, engine::Vec2 dir, const engine::Vec2 (&corners)[4],
                     float margin) {
  float reach = -INFINITY;
  for (const engine::Vec2& c : corners) reach = std::max(reach, engine::Vec2::Dot(c - from, dir));
  return reach + std::max(0.0f, margin);
}

void SkyRope::OnCreate() {
  if (auto* s = gameObject().GetComponent<engine::SpriteDrawer>()) sortingOrder = s->sortingOrder;
}

void SkyRope::Look() {
  looked_ = true;
  engine::Object& o = gameObject();
  sprite_ = o.GetComponent<engine::SpriteDrawer>();
  if (!sprite_)
    engine::LogWarning(o.Path() + ": SkyRope has no SpriteDrawer to draw on; it draws nothing");
  joint_ = o.GetComponent<engine::Joint>();
  hadJoint_ = static_cast<bool>(joint_);
  body_ = o.GetComponent<engine::PhysicsBody>();
}

bool SkyRope::HangsFromSky() {
  if (!looked_) Look();
  if (hadJoint_) {
    engine::Joint* joint = joint_.get();
    if (!joint || !joint->IsActiveAndEnabled() || !joint->isActive())
      return false;  // cut or let go
    engine::PhysicsBody* to = joint->connectedBody();
    if (!to) return true;  // a fixed point of the world
    if (to->bodyType() != engine::BodyType::Static) return false;
    // A beam, a hook plate, a post: the rope is seen to end there.
    for (engine::Drawer* d : to->gameObject().GetComponentsInChildren<engine::Drawer>())
      if (d != this && d->IsActiveAndEnabled()) return false;
    return true;
  }
  // A drawn cord; a loose piece with a body of its own falls and hangs from nothing.
  engine::PhysicsBody* body = body_.get();
  return !body || body->bodyType() != engine::BodyType::Dynamic;
}

void SkyRope::Emit(engine::DrawContext& ctx) {
  const engine::Camera* cam = ctx.camera();
  if (!cam || !HangsFromSky()) return;
  engine::SpriteDrawer* s = sprite_.get();
  if (!s || !s->IsActiveAndEnabled()) return;
  sortingOrder = s->sortingOrder;  // a change is sorted from the next frame on
  const engine::Vec2 sz = s->DrawnSize();
  const engine::Color color = engine::Multiply(s->color, s->material.color);
  if (sz.x == 0 || sz.y == 0 || color.a <= 0) return;

  // The piece in its own space: across x0..x1, its middle at ym, its top end at yTop.
  const float x0 = -s->pivot.x * sz.x, x1 = x0 + sz.x;
  const float y0 = -s->pivot.y * sz.y, ym = y0 + 0.5f * sz.y, yTop = y0 + sz.y;
  const engine::Mat4& m = transform().LocalToWorld();
  const engine::Vec3 from = m.MultiplyPoint({0.5f * (x0 + x1), ym, 0});
  const engine::Vec2 along = (m.MultiplyPoint({0.5f * (x0 + x1), ym + 1, 0}) - from).xy();
  const float perUnit = along.Magnitude();  // world units per unit of the piece's own
  if (!(perUnit > 0)) return;

  const float depth = cam->WorldToCameraPoint(from).z;
  if (!(depth > 0)) return;  // behind the camera
  engine::Vec2 corners[4];
  int k = 0;
  for (float vx : {0.0f, 1.0f})
    for (float vy : {0.0f, 1.0f}) corners[k++] = cam->ViewportToWorldPoint({vx, vy, depth}).xy();
  const float top = ym + Reach(from.xy(), along / perUnit, corners, margin) / perUnit;
  if (!std::isfinite(top) || top <= yTop) return;  // its own top end is out of view already

  engine::DrawVertex v[4];
  v[0].position = m.MultiplyPoint({x0, ym, 0});
  v[1].position = m.MultiplyPoint({x1, ym, 0});
  v[2].position = m.MultiplyPoint({x1, top, 0});
  v[3].position = m.MultiplyPoint({x0, top, 0});

  engine::Texture* tex = nullptr;
  if (!s->sprite.empty()) {
    // Rasterised at the piece's own size, so the piece and its continuation share one.
    const float ppu = ctx.PixelsPerUnit(m.Translation());
    const float pw =
        (m.MultiplyPoint({x1, y0, 0}) - m.MultiplyPoint({x0, y0, 0})).Magnitude() * ppu;
    const float ph = sz.y * perUnit * ppu;
    auto pixels = [](float p) {
      return std::isfinite(p) ? static_cast<int>(std::ceil(std::clamp(p, 0.0f, 1e6f))) : 0;
    };
    tex = memo_.Get(ctx.device(), s->sprite, pixels(pw), pixels(ph));
    if (!tex) return;
  }
  // Texture space has v down. Tiled, the picture goes on as it is laid on the piece, so
  // the overlap over the piece's upper half repeats what is there; stretched, every row
  // is the picture's middle one.
  const float u0 = s->flipX ? 1.0f : 0.0f, u1 = 1.0f - u0;
  auto vAt = [&](float y) {
    if (!tile) return 0.5f;
    const float up = (y - y0) / sz.y;
    return s->flipY ? up : 1.0f - up;
  };
  v[0].uv = {u0, vAt(ym)};
  v[1].uv = {u1, vAt(ym)};
  v[2].uv = {u1, vAt(top)};
  v[3].uv = {u0, vAt(top)};
  for (auto& x : v) x.color = color;
  ctx.AddQuad(tex, v, tile);
}

}  // namespace game
