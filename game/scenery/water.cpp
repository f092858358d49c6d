/*
 * Builds water from the box of a child object and moves its surface as a row of damped springs.
 * OnStart turns the box into bounds, and SpawnWater makes the arrays the other methods share: N +
 * 1 surface points for N segments, each segment having one quad and one trigger. OnStep moves the
 * points and copies them to the quads. A WaterDetector on each trigger reports falling bodies to
 * Splash, which changes the velocity of one point; later steps carry that sideways as a wave.
 */
#include "game/scenery/water.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/log.hpp"
#include "engine/core/project_settings.hpp"
#include "engine/core/runtime.hpp"
#include "engine/physics/box_shape.hpp"
#include "engine/physics/physics_body.hpp"
#include "engine/render/mesh_drawer.hpp"
#include "engine/scene/instantiate.hpp"

namespace game {

RICO_REGISTER(Water)
RICO_REGISTER(WaterDetector)

int Water::SegmentCount(float width) {
  // Three segments per whole unit: a width of 4.2 gives 12, and 0.3 gives 0, which means no water.
  // The upper limit is tested before the multiplication, so the product fits an int.
  const int whole = engine::RoundToEven(std::fabs(width));
  return whole > 0 && whole < (1 << 20) ? 3 * whole : 0;
}

void Water::OnStart() {
  engine::Transform* child = transform().Find("WaterLine");
  engine::BoxShape* box = child ? child->gameObject().GetComponent<engine::BoxShape>() : nullptr;
  if (!box) {
    engine::LogWarning("Water '" + gameObject().Path() + "': no child \"WaterLine\" with a box shape; no water built");
    return;
  }
  const engine::Vec3 P = child->position();
  const engine::Vec2 O = box->offset();
  const engine::Vec2 S{std::fabs(box->size().x), std::fabs(box->size().y)};
  // A child at (2, 1) with no offset and a box of 6 by 2 gives left -1, top 2, right 5 and bottom
  // 0.
  boundLeftTop = {P.x + O.x - S.x / 2, P.y + O.y + S.y / 2};
  boundRightBottom = {P.x + O.x + S.x / 2, P.y + O.y - S.y / 2};
  SpawnWater(boundLeftTop.x, boundRightBottom.x - boundLeftTop.x, boundLeftTop.y, boundRightBottom.y);
}

void Water::SpawnWater(float Left, float Width, float Top, float Bottom) {
  // Left 5 with width -6 becomes left -1 with width 6, so the points run from left to right, as
  // Splash needs.
  if (Width < 0) {
    Left += Width;
    Width = -Width;
  }
  if (Top < Bottom) std::swap(Top, Bottom);
  const int N = SegmentCount(Width);
  if (N < 1) {
    engine::LogWarning("Water '" + gameObject().Path() + "': " + std::to_string(Width) +
                       " units is too narrow for a surface segment; no water built");
    return;
  }

  // The whole rectangle as one trigger, placed in the water's own frame so that it
  // covers the water wherever the object stands and however it is scaled.
  const engine::Vec3 scale = transform().lossyScale();
  auto* whole = gameObject().AddComponent<engine::BoxShape>();
  const engine::Vec3 centre = transform().InverseTransformPoint({Left + Width / 2, (Top + Bottom) / 2, 0});
  whole->SetOffset(centre.xy());
  // The object's scale multiplies the box again, so it is divided out: 6 units under a scale of 2
  // are stored as 3. The lower limit prevents division by zero.
  whole->SetSize({Width / std::max(std::fabs(scale.x), 1e-6f), (Top - Bottom) / std::max(std::fabs(scale.y), 1e-6f)});
  whole->SetTrigger(true);

  engine::LineDrawer* line = gameObject().AddComponent<engine::LineDrawer>();
  waterLine = line;
  line->useWorldSpace = true;
  line->material = mat;
  line->SetColors(engine::Color::White(), engine::Color::White());
  line->SetPositionCount(N + 1);
  line->SetWidth(0.1f, 0.1f);

  // Points need one entry more than segments, because segment i lies between points i and i + 1.
  xpositions.assign(N + 1, 0);
  ypositions.assign(N + 1, 0);
  velocities.assign(N + 1, 0);
  accelerations.assign(N + 1, 0);
  meshes.assign(N, {});
  meshobjects.assign(N, {});
  colliders.assign(N, {});
  baseheight = Top;
  bottom = Bottom;

  for (int i = 0; i <= N; ++i) {
    ypositions[i] = Top;
    xpositions[i] = i * Width / N + Left;
    line->SetPosition(i, {xpositions[i], Top, z});
  }

  const int waterLayer = engine::Layers::NameToLayer("Water");
  if (!watermesh) engine::LogWarning("Water '" + gameObject().Path() + "': no watermesh template; plain quads drawn");
  int meshOrder = 0;
  for (int i = 0; i < N; ++i) {
    // Corners are top left, top right, bottom left, bottom right; SetMeshQuad relies on this
    // order. Both triangles run clockwise.
    engine::Mesh& m = meshes[i];
    m.vertices = {{xpositions[i], ypositions[i], z}, {xpositions[i + 1], ypositions[i + 1], z},
                  {xpositions[i], Bottom, z}, {xpositions[i + 1], Bottom, z}};
    m.uv = {{0, 1}, {1, 1}, {0, 0}, {1, 0}};
    m.triangles = {0, 1, 3, 3, 2, 0};

    // The vertices are already world positions, so the copy starts at the origin without rotation.
    engine::Object* shown = watermesh ? engine::Instantiate(watermesh, {0, 0, 0}, engine::Quat::Identity()) : nullptr;
    // Also covers a template that yields no copy, so every segment gets an object.
    if (!shown) shown = engine::CreateObject("WaterMesh");
    auto* holder = shown->GetComponent<engine::MeshDrawer>();
    if (!holder) holder = shown->AddComponent<engine::MeshDrawer>();
    holder->SetMesh(m);
    meshOrder = std::max(meshOrder, holder->sortingOrder);
    shown->transform().SetParent(&transform(), true);
    meshobjects[i] = shown;

    engine::Object* trigger = engine::CreateObject("Trigger");
    auto* tbox = trigger->AddComponent<engine::BoxShape>();
    // The detector finds its water through its parent, so this link is needed for splashes.
    trigger->transform().SetParent(&transform(), true);
    trigger->SetTag("Water");
    if (waterLayer >= 0) trigger->SetLayer(waterLayer);
    // Centred a quarter unit below the surface: a trigger half a unit high then has its top at the
    // resting level.
    trigger->transform().SetPosition({(i + 0.5f) * Width / N + Left, Top - 0.25f, 0});
    const engine::Vec3 parentScale = transform().lossyScale();
    auto per = [](float want, float parent) { return want / std::max(std::fabs(parent), 1e-6f); };
    trigger->transform().SetLocalScale({per(Width / N, parentScale.x), per(0.5f, parentScale.y), 1});
    tbox->SetTrigger(true);
    trigger->AddComponent<WaterDetector>();
    colliders[i] = trigger;
  }
  // The surface line over its quads.
  line->sortingOrder = std::max(line->sortingOrder, meshOrder + 1);
  // Work buffers for OnStep, sized once here so that a step need not allocate.
  left_.assign(N + 1, 0);
  right_.assign(N + 1, 0);
}

void Water::SetMeshQuad(int i) {
  engine::Mesh& m = meshes[i];
  m.vertices[0] = {xpositions[i], ypositions[i], z};
  m.vertices[1] = {xpositions[i + 1], ypositions[i + 1], z};
  m.vertices[2] = {xpositions[i], bottom, z};
  m.vertices[3] = {xpositions[i + 1], bottom, z};
  // The drawn mesh is separate from the one in meshes, so the new corners are copied over; texture
  // coordinates and triangles stay. The object may have been removed meanwhile.
  if (engine::Object* o = meshobjects[i].get())
    if (auto* holder = o->GetComponent<engine::MeshDrawer>()) holder->mesh.vertices = m.vertices;
}

void Water::OnStep() {
  const int N = segmentCount();
  if (N < 1) return;
  engine::LineDrawer* line = lineShown_ ? waterLine.get() : nullptr;
  for (int i = 0; i <= N; ++i) {
    // Pulls the point back to its resting height and slows it. The height then moves by the old
    // velocity, so a push shows one step before its own spring force does. No step time enters, so
    // the wave's pace follows the step rate.
    accelerations[i] = -(springconstant * (ypositions[i] - baseheight) + damping * velocities[i]);
    ypositions[i] += velocities[i];
    velocities[i] += accelerations[i];
    if (line) line->SetPosition(i, {xpositions[i], ypositions[i], z});
  }
  std::fill(left_.begin(), left_.end(), 0.0f);
  std::fill(right_.begin(), right_.end(), 0.0f);
  // Each pass reads all heights before changing any, so the result does not depend on the
  // direction of the walk. With a spread of 0.05, a point 1 unit above its left neighbour adds
  // 0.05 to that neighbour's velocity and height and, through the neighbour's own right_ entry,
  // loses as much itself.
  for (int pass = 0; pass < 8; ++pass) {
    for (int i = 0; i <= N; ++i) {
      if (i > 0) {
        left_[i] = spread * (ypositions[i] - ypositions[i - 1]);
        velocities[i - 1] += left_[i];
      }
      if (i < N) {
        right_[i] = spread * (ypositions[i] - ypositions[i + 1]);
        velocities[i + 1] += right_[i];
      }
    }
    for (int i = 0; i <= N; ++i) {
      if (i > 0) ypositions[i - 1] += left_[i];
      if (i < N) ypositions[i + 1] += right_[i];
    }
  }
  for (int i = 0; i < N; ++i) SetMeshQuad(i);
}

void Water::Splash(float xpos, float velocity) {
  const int N = segmentCount();
  if (N < 1) return;
  const float x0 = xpositions[0], xN = xpositions[N];
  // Written as a negation so that a position that is not a number is refused too.
  if (!(xpos >= x0 && xpos <= xN)) return;
  // Picks the nearest point: with x from -1 to 5 and 18 segments, position 2 is halfway and gives
  // point 9.
  const int k = std::clamp(engine::RoundToEven((xpos - x0) / (xN - x0) * N), 0, N);
  // Added rather than set, so splashes close together build up.
  velocities[k] += velocity;
  if (splash)
    if (engine::Object* fx = engine::Instantiate(splash, {xpositions[k], ypositions[k] - 0.35f, 0},
                                                 engine::TemplateRotation(splash)))
      engine::Destroy(fx, 1);
}

void Water::SetWaterLine(bool shown) {
  // Remembered because OnStep skips the line while it is hidden; the next step after showing it
  // sets every point again.
  lineShown_ = shown;
  if (engine::LineDrawer* line = waterLine.get()) line->SetEnabled(shown);
}

void WaterDetector::OnTriggerBegin(engine::Shape& other) {
  if (!splashEnabled) return;
  engine::PhysicsBody* body = other.attachedBody();
  // Only falling bodies splash; rising or resting ones, and shapes without a body, are ignored.
  if (!body || !(body->velocity().y < 0)) return;
  engine::Transform* parent = transform().parent();
  Water* water = parent ? parent->gameObject().GetComponentInParent<Water>() : nullptr;
  if (!water) return;
  // The splash is placed at the trigger's own centre with a fixed velocity, whatever the body's
  // position and speed.
  water->Splash(transform().position().x, kSplashVelocity);
  // Disarmed only after a splash was passed on, so ignored contacts do not use up the rest period.
  splashEnabled = false;
  Invoke("EnableSplash", kRest);
}

}  // namespace game
