// Screen and world conversions of orthographic and perspective cameras, and which
// camera is the main one.

#include <gtest/gtest.h>

#include "engine/input/input.hpp"
#include "engine/render/camera.hpp"
#include "support/test_runtime.hpp"

using namespace engine;

namespace {

class CameraTest : public testing_support::RuntimeTest {
 protected:
  Camera* Make(const std::string& name, Vec3 pos, float zTurn = 0) {
    Object* o = rt->CreateObject(name);
    o->transform().SetPosition(pos);
    o->transform().SetEulerAngles({0, 0, zTurn});
    return o->AddComponent<Camera>();
  }
};

// One camera set-up and a pair of points that must map to each other. Screen x and y are pixels
// from the bottom left corner, and screen z is the depth in front of the camera, so a camera at z
// -10 sees a point at z 4 at depth 14.
struct Conversion {
  const char* what;
  bool ortho;
  // Half the view's height in world units when orthographic, otherwise the full vertical angle in
  // degrees.
  float sizeOrFov;
  Vec3 cameraPos;
  float cameraTurn;
  int w, h;
  Vec3 world;
  Vec3 screen;
};

TEST_F(CameraTest, WorldAndScreenPointsConvertBothWays) {
  const float k = 5.0f * 16 / 9;  // half-width of a size-5 view on 16:9
  // Half of the 60 degree view: at depth 10 the top edge is 10 * tan30, about 5.77 units, above
  // the centre.
  const float tan30 = std::tan(30 * kDeg2Rad);
  // Orthographic scale is screen height over twice the size: 720 / 10 = 72 pixels a unit, 1080 /
  // 10 = 108, and 720 / 5 = 144 at size 2.5. Width does not enter into it, so a wider screen shows
  // more. The angle in the last row is 2 * atan(5 / 10), which sees 5 units up and down at depth
  // 10.
  const Conversion cases[] = {
      {"centre", true, 5, {0, 0, -10}, 0, 1280, 720, {0, 0, 0}, {640, 360, 10}},
      {"top right corner", true, 5, {0, 0, -10}, 0, 1280, 720, {k, 5, 0}, {1280, 720, 10}},
      {"bottom left corner", true, 5, {0, 0, -10}, 0, 1280, 720, {-k, -5, 0}, {0, 0, 10}},
      {"moved camera", true, 5, {3, 2, -10}, 0, 1280, 720, {3, 2, 4}, {640, 360, 14}},
      {"size 2.5 zooms in", true, 2.5f, {0, 0, -10}, 0, 1280, 720, {2.5f, 0, 0}, {640 + 360, 360, 10}},
      {"square screen keeps the height", true, 5, {0, 0, -10}, 0, 720, 720, {5, 5, 0}, {720, 720, 10}},
      {"wider screen shows more sides", true, 5, {0, 0, -10}, 0, 1600, 720, {k, 0, 0}, {800 + 640, 360, 10}},
      {"full HD scales", true, 5, {0, 0, -10}, 0, 1920, 1080, {1, 1, 0}, {960 + 108, 540 + 108, 10}},
      {"camera turned 90 degrees", true, 5, {0, 0, -10}, 90, 1280, 720, {0, 5, 0}, {640 + 360, 360, 10}},
      {"perspective centre", false, 60, {0, 0, -10}, 0, 1280, 720, {0, 0, 0}, {640, 360, 10}},
      {"perspective top edge", false, 60, {0, 0, -10}, 0, 1280, 720, {0, 10 * tan30, 0}, {640, 720, 10}},
      {"perspective farther is smaller", false, 60, {0, 0, -10}, 0, 1280, 720, {20 * tan30 * 16 / 9, 0, 10},
       {1280, 360, 20}},
      {"parallax rig matches size 5 at depth 10", false, 53.130102f, {0, 0, -10}, 0, 1280, 720, {k, 5, 0},
       {1280, 720, 10}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Input::SetScreenSize(c.w, c.h);
    Camera* cam = Make(c.what, c.cameraPos, c.cameraTurn);
    cam->orthographic = c.ortho;
    if (c.ortho) cam->orthographicSize = c.sizeOrFov;
    else cam->fieldOfView = c.sizeOrFov;
    Vec3 s = cam->WorldToScreenPoint(c.world);
    EXPECT_NEAR(s.x, c.screen.x, 0.05f);
    EXPECT_NEAR(s.y, c.screen.y, 0.05f);
    EXPECT_NEAR(s.z, c.screen.z, 1e-4f);
    // Starts from the expected screen point rather than the computed one, so an error in one
    // direction cannot cancel out in the other.
    Vec3 back = cam->ScreenToWorldPoint(c.screen);
    EXPECT_NEAR(back.x, c.world.x, 1e-3f);
    EXPECT_NEAR(back.y, c.world.y, 1e-3f);
    EXPECT_NEAR(back.z, c.world.z, 1e-3f);
    rt->DestroyImmediate(&cam->gameObject());
  }
}

TEST_F(CameraTest, PointerPointTenUnitsInFrontLandsOnThePlayPlane) {
  // The way clicks become world points: the screen point plus a depth of 10.
  Camera* cam = Make("Main", {2, -1, -10});
  // The top left corner of a 1280x720 screen at size 5; neither is set here, so the test leans on
  // the defaults. It lies 5 units above the camera and 5 * 16 / 9 = 8.89 to its left, at (-6.89,
  // 4), and depth 10 from z -10 gives z 0.
  Vec3 p = cam->ScreenToWorldPoint(Vec3(Vec2{0, 720}, 10));
  EXPECT_NEAR(p.x, 2 - 5.0f * 16 / 9, 1e-3f);
  EXPECT_NEAR(p.y, 4, 1e-3f);
  EXPECT_NEAR(p.z, 0, 1e-4f);
}

TEST_F(CameraTest, MainCameraIsTheTaggedOneElseTheFirstEnabled) {
  EXPECT_EQ(Camera::main(), nullptr);
  Camera* a = Make("A", {});
  Camera* b = Make("B", {});
  EXPECT_EQ(Camera::main(), a);
  b->gameObject().SetTag("MainCamera");
  EXPECT_EQ(Camera::main(), b);
  // A tagged camera that is disabled no longer counts, so the choice falls back to the first
  // enabled one.
  b->SetEnabled(false);
  EXPECT_EQ(Camera::main(), a);
  // Switching off the object rules out its camera as well, though the component itself stays
  // enabled.
  a->gameObject().SetActive(false);
  EXPECT_EQ(Camera::main(), nullptr);
}

TEST_F(CameraTest, CamerasDrawInDepthOrder) {
  Camera* front = Make("Front", {});
  front->depth = 3;
  Camera* back = Make("Back", {});
  back->depth = -6;
  // Keeps its default depth, which has to lie between -6 and 3. The creation order differs from
  // the expected one, so returning cameras as they were made would fail.
  Camera* middle = Make("Middle", {});
  EXPECT_EQ(Camera::allCameras(), (std::vector<Camera*>{back, middle, front}));
}

}  // namespace
