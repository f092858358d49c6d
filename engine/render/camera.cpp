/*
 * Registers enabled cameras with the render system and converts points between world, camera,
 * viewport and screen space. The conversions chain through one another, with HalfExtents giving
 * the view's size at a depth. z stays the distance in front of the camera throughout, because the
 * way back needs it.
 */
#include "engine/render/camera.hpp"

#include <algorithm>
#include <cmath>

#include "engine/render/render_system.hpp"

namespace engine {

RICO_REGISTER(Camera)

void Camera::Describe(TypeBuilder<Camera>& t) {
  t.Field("orthographic", &Camera::orthographic)
      .Field("orthographicSize", &Camera::orthographicSize)
      .Field("fieldOfView", &Camera::fieldOfView)
      .Field("nearClipPlane", &Camera::nearClipPlane)
      .Field("farClipPlane", &Camera::farClipPlane)
      .Field("clearFlags", &Camera::clearFlags)
      .Field("backgroundColor", &Camera::backgroundColor)
      .Field("depth", &Camera::depth)
      .Field("cullingMask", &Camera::cullingMask)
      .Field("transparencySortMode", &Camera::transparencySortMode);
}

void Camera::OnEnable() { Runtime::Current().GetSystem<RenderSystem>().Add(this); }

void Camera::OnDisable() {
  if (auto* rs = Runtime::Current().FindSystem<RenderSystem>()) rs->Remove(this);
}

// The first camera tagged MainCamera in list order wins; without one, the first camera listed
// stands in. Null means that no camera is registered or there is no render system.
Camera* Camera::main() {
  auto* rs = Runtime::Current().FindSystem<RenderSystem>();
  if (!rs) return nullptr;
  Camera* first = nullptr;
  for (Camera* c : rs->cameras()) {
    if (c->gameObject().CompareTag("MainCamera")) return c;
    if (!first) first = c;
  }
  return first;
}

std::vector<Camera*> Camera::allCameras() {
  auto* rs = Runtime::Current().FindSystem<RenderSystem>();
  return rs ? rs->SortedCameras() : std::vector<Camera*>{};
}

int Camera::pixelWidth() const { return Runtime::Current().viewport().width(); }
int Camera::pixelHeight() const { return Runtime::Current().viewport().height(); }
float Camera::aspect() const { return static_cast<float>(pixelWidth()) / static_cast<float>(pixelHeight()); }

Vec3 Camera::WorldToCameraPoint(Vec3 world) const {
  const Transform& t = transform();
  return t.rotation().Inverse() * (world - t.position());
}

Vec3 Camera::CameraToWorldPoint(Vec3 cam) const {
  const Transform& t = transform();
  return t.rotation() * cam + t.position();
}

namespace {
// Half extents of the view at distance d in front of the camera.
void HalfExtents(const Camera& c, float d, float& hx, float& hy) {
  // An orthographic view ignores d. In perspective, a fieldOfView of 90 at d 10 gives hy = 10 *
  // tan(45 degrees) = 10.
  hy = c.orthographic ? c.orthographicSize : d * std::tan(c.fieldOfView * 0.5f * kDeg2Rad);
  hx = hy * c.aspect();
}
}  // namespace

Vec3 Camera::WorldToViewportPoint(Vec3 world) const {
  Vec3 c = WorldToCameraPoint(world);
  float hx, hy;
  HalfExtents(*this, c.z, hx, hy);
  // A point in the camera's own plane (perspective) has no screen position; it maps
  // to the centre rather than to infinity.
  if (std::fabs(hx) < 1e-12f || std::fabs(hy) < 1e-12f) return {0.5f, 0.5f, c.z};
  // With hx 10, a camera-space x of 5 maps to 0.75, while -10 and 10 map to the edges 0 and 1.
  // Behind a perspective camera both extents are negative, which mirrors x and y, so callers
  // should check z first.
  return {c.x / hx * 0.5f + 0.5f, c.y / hy * 0.5f + 0.5f, c.z};
}

Vec3 Camera::ViewportToWorldPoint(Vec3 v) const {
  float hx, hy;
  HalfExtents(*this, v.z, hx, hy);
  return CameraToWorldPoint({(v.x - 0.5f) * 2 * hx, (v.y - 0.5f) * 2 * hy, v.z});
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
  Vec3 v = WorldToViewportPoint(world);
  return {v.x * pixelWidth(), v.y * pixelHeight(), v.z};
}

Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const {
  return ViewportToWorldPoint(
      {screen.x / static_cast<float>(pixelWidth()), screen.y / static_cast<float>(pixelHeight()), screen.z});
}

float Camera::PixelsPerUnitAt(float distance) const {
  float hx, hy;
  // The clamp keeps a perspective view from dividing by zero at distance 0. With orthographicSize
  // 5 and a viewport 1080 pixels high, the result is 1080 / 10 = 108.
  HalfExtents(*this, std::max(distance, 1e-4f), hx, hy);
  return hy > 0 ? pixelHeight() / (2 * hy) : 0;
}

}  // namespace engine
