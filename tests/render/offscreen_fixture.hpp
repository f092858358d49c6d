#pragma once
// A runtime that draws into an offscreen target of 640x360 (a 16:9 screen at half the
// reference size), with helpers to read back what a player would see.

#include <cstdlib>
#include <string>

#include "engine/core/object.hpp"
#include "engine/input/input.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/render_device.hpp"
#include "engine/render/sprite_drawer.hpp"
#include "support/offscreen_view.hpp"
#include "support/test_runtime.hpp"

namespace testing_support {

class OffscreenTest : public RuntimeTest, protected OffscreenView {
 protected:
  static constexpr int kW = 640, kH = 360;

  void SetUp() override {
    RuntimeTest::SetUp();
    ASSERT_TRUE(OpenView(kW, kH));
  }
  void TearDown() override {
    CloseView();
    RuntimeTest::TearDown();
  }

  const engine::Image& Render() {
    EXPECT_TRUE(device->RenderToImage(*rt, kW, kH, image));
    return image;
  }
  std::string Save(const std::string& name) { return SavePicture(name); }
  // The main camera, looking down z from -10: orthographic size 5 is 36 pixels a unit.
  engine::Camera* AddMainCamera(float orthographicSize = 5) {
    engine::Object* o = rt->CreateObject("Camera");
    o->SetTag("MainCamera");
    o->transform().SetPosition({0, 0, -10});
    auto* c = o->AddComponent<engine::Camera>();
    c->orthographicSize = orthographicSize;
    return c;
  }
  // A sprite of a picture (asset path or file), size in world units, centred at pos.
  engine::SpriteDrawer* AddSprite(const std::string& art, engine::Vec2 size, engine::Vec3 pos = {}, int order = 0) {
    engine::Object* o = rt->CreateObject("Sprite");
    o->transform().SetPosition(pos);
    auto* s = o->AddComponent<engine::SpriteDrawer>();
    s->sprite = art;
    s->size = size;
    s->sortingOrder = order;
    return s;
  }
  // The pixel under a world point, as the main camera sees it.
  engine::Color AtWorld(float x, float y, float z = 0) const {
    engine::Camera* cam = engine::Camera::main();
    if (!cam) return engine::Color::Clear();
    engine::Vec3 s = cam->WorldToScreenPoint({x, y, z});
    return image.At(static_cast<int>(s.x), static_cast<int>(s.y));
  }
  // Pixels in a screen box (bottom-left origin) close to a colour.
  int CountNear(int x0, int y0, int x1, int y1, engine::Color c, float tol = 0.1f) const {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        if (Near(image.At(x, y), c, tol)) ++n;
    return n;
  }
  static bool Near(engine::Color a, engine::Color b, float tol = 0.06f) {
    return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
  }

};

inline std::string Rgb(engine::Color c) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "(%.2f, %.2f, %.2f, %.2f)", c.r, c.g, c.b, c.a);
  return buf;
}

}  // namespace testing_support

#define EXPECT_COLOR(actual, expected)                                                        \
  EXPECT_TRUE(testing_support::OffscreenTest::Near((actual), (expected)))                     \
      << "got " << testing_support::Rgb(actual) << ", expected " << testing_support::Rgb(expected)
