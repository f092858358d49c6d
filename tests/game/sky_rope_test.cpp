// Ropes hanging from the open sky reach the top of the screen at every shape: a phone
// held upright shows far more sky than a 16:9 one, and a rope that stopped where the
// landscape view ended would hang from nothing. Ropes tied to something a player sees
// (a hook plate, a trolley) still end there, and a rope let go stops reaching up.

#include "game/view/sky_rope.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/object.hpp"
#include "engine/physics/hinge_joint.hpp"
#include "engine/render/camera.hpp"
#include "engine/scene/resources.hpp"
#include "screens_fixture.hpp"
#include "support/offscreen_view.hpp"
#include "support/test_runtime.hpp"

namespace {

using engine::Color;
using engine::Vec2;
using engine::Vec3;
using testing_support::LogCapture;

const Color kCord{0x5b / 255.f, 0x4a / 255.f, 0x3a / 255.f};    // the levels' drawn cords
const Color kStrand{0xc9 / 255.f, 0xa4 / 255.f, 0x6a / 255.f};  // a rope segment's fill
const Color kPlate{0x86 / 255.f, 0x8e / 255.f, 0x96 / 255.f};   // the Rope's hook plate
const Color kBlue{0, 0, 1};                                     // the test trolley

bool Near(Color a, Color b, float tol = 0.08f) {
  return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
}

// Pixels near a colour in a box of the picture (pixels, bottom-left origin).
int CountNear(const engine::Image& image, int x0, int y0, int x1, int y1, Color want) {
  int n = 0;
  for (int y = std::max(0, y0); y < std::min(image.height, y1); ++y)
    for (int x = std::max(0, x0); x < std::min(image.width, x1); ++x)
      n += Near(image.At(x, y), want);
  return n;
}

Vec2 OnScreen(Vec3 world) {
  const Vec3 s = engine::Camera::main()->WorldToScreenPoint(world);
  return {s.x, s.y};
}

// A small scene on a screen of a phone held upright: the camera shows y -10..10, the
// ropes' tops are at 5 to 6, so everything above them is open sky.
class SkyRopeSceneTest : public testing_support::RuntimeTest,
                         protected testing_support::OffscreenView {
 protected:
  static constexpr int kW = 360, kH = 780;

  void SetUp() override {
    RuntimeTest::SetUp();
    rt->SetAssetsDir(RICOSHOT_ASSETS_DIR);
    engine::Resources::ClearCache();
    ASSERT_TRUE(OpenView(kW, kH));
    LogCapture log;
    auto err = rt->LoadSceneNow(std::string(RICOSHOT_TEST_DATA_DIR) + "/game/sky_rope/ropes.json");
    ASSERT_FALSE(err) << *err;
    Frames(2);
    EXPECT_TRUE(log.lines.empty()) << log.lines.front();
  }
  void TearDown() override {
    CloseView();
    RuntimeTest::TearDown();
  }
  void Shoot(const std::string& name) {
    ASSERT_TRUE(device->RenderToImage(*rt, kW, kH, image));
    SavePicture(name);
  }
  // Pixels of a colour in a box around a world point, `half` pixels each side.
  int Around(Vec3 world, Color want, int half = 4) {
    const Vec2 p = OnScreen(world);
    const int x = static_cast<int>(p.x), y = static_cast<int>(p.y);
    return CountNear(image, x - half, y - half, x + half + 1, y + half + 1, want);
  }
  // Pixels of a colour in the screen's top rows around a world x.
  int AtTopEdge(float worldX, Color want) {
    const int x = static_cast<int>(OnScreen({worldX, 0, 0}).x);
    return CountNear(image, x - 4, kH - 12, x + 5, kH, want);
  }
};

TEST_F(SkyRopeSceneTest, SkyRopesReachTheTopEdgeAndTiedOnesEndWhereTheyAreTied) {
  Shoot("sky_ropes_tall.png");
  const float slant = 10 * 3.14159265f / 180;
  struct Case {
    const char* what;
    float topX;  // where the rope's line meets the top rows
    Color colour;
    bool reachesTop;
  };
  const Case cases[] = {
      {"a drawn cord marked as hanging from the sky", -4, kCord, true},
      {"a drawn cord without the mark ends where it was drawn", -3, kCord, false},
      // Leaning 10 degrees left: its line from the middle (y 3.5) meets the top (y 10).
      {"a leaning cord goes on along its own direction", -1 - std::tan(slant) * 6.5f, kCord, true},
      {"a rope from a fixed point that draws nothing", 0.5f, kStrand, true},
      {"a rope from its hook plate ends at the plate", 1.8f, kStrand, false},
      {"a rope on a moving trolley ends at the trolley", 3.3f, kStrand, false},
  };
  for (const Case& c : cases) {
    const int n = AtTopEdge(c.topX, c.colour);
    if (c.reachesTop)
      EXPECT_GE(n, 12) << c.what << ": only " << n << " rope pixels in the top rows";
    else
      EXPECT_EQ(n, 0) << c.what << ": " << n << " rope pixels in the top rows";
  }

  // Straight along the leaning cord, not straight up from its top end (x -1.43 at y 6).
  EXPECT_GT(Around({-1 - std::tan(slant) * 4.5f, 8, 0}, kCord), 0) << "on the leaning line";
  EXPECT_EQ(Around({-1 - std::sin(slant) * 2.5f, 8.5f, 0}, kCord), 0)
      << "straight above its top end";
  // Just above the tied ropes' tops: the plate and the trolley, then sky.
  EXPECT_GT(Around({1.8f, 5.17f, 0}, kPlate), 0) << "the hook plate is drawn";
  EXPECT_GT(Around({3.3f, 5.1f, 0}, kBlue), 0) << "the trolley is drawn";
  for (float x : {1.8f, 3.3f}) {
    EXPECT_EQ(Around({x, 6.5f, 0}, kStrand), 0) << "x " << x << ": nothing above where it is tied";
  }
  // The ropes themselves are drawn below their tops in every case.
  for (float x : {0.5f, 1.8f, 3.3f})
    EXPECT_GT(Around({x, 3.5f, 0}, kStrand), 0) << "rope at x " << x;
  EXPECT_GT(Around({-3, 3.5f, 0}, kCord), 0);
}

TEST_F(SkyRopeSceneTest, ARopeLetGoStopsReachingUp) {
  engine::Object* rope = rt->FindObject("SkyHung");
  ASSERT_NE(rope, nullptr);
  engine::Transform* seg0 = rope->transform().Find("Seg0");
  ASSERT_NE(seg0, nullptr);
  Shoot("sky_rope_held.png");
  ASSERT_GE(AtTopEdge(0.5f, kStrand), 12) << "hanging from the sky at first";
  seg0->gameObject().GetComponent<engine::HingeJoint>()->SetEnabled(
      false);  // as a cutter leaves it
  Frames(1);
  Shoot("sky_rope_let_go.png");
  EXPECT_EQ(AtTopEdge(0.5f, kStrand), 0);
  EXPECT_GT(Around({0.5f, 3.5f, 0}, kStrand), 0) << "the falling rope is still drawn";
}

TEST_F(SkyRopeSceneTest, OneWithoutASpriteSaysSoOnceAndDrawsNothing) {
  LogCapture log;
  auto err = rt->LoadSceneNow(std::string(RICOSHOT_TEST_DATA_DIR) + "/game/sky_rope/bare.json");
  ASSERT_FALSE(err) << *err;
  Frames(3);
  Shoot("sky_rope_bare.png");
  Frames(1);
  Shoot("sky_rope_bare.png");
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_NE(log.lines[0].find("Bare"), std::string::npos) << log.lines[0];
  EXPECT_NE(log.lines[0].find("SpriteDrawer"), std::string::npos) << log.lines[0];
  EXPECT_EQ(CountNear(image, 0, 0, kW, kH, Color(1, 1, 1)), kW * kH) << "only the sky";
}

TEST(SkyRope, ReachPassesEveryCornerOfTheView) {
  const Vec2 view[4] = {{-5, -10}, {-5, 10}, {5, -10}, {5, 10}};
  struct Case {
    Vec2 from, dir;
    float margin, want;
  };
  const float s = std::sqrt(0.5f);
  const Case cases[] = {
      {{0, 4}, {0, 1}, 0.5f, 6.5f},      // straight up: to the top edge
      {{2, 4}, {s, s}, 0, (3 + 6) * s},  // leaning: past the far top corner
      {{0, 12}, {0, 1}, 0.5f, -1.5f},    // already past: nothing to draw
      {{0, 4}, {0, 1}, -2, 6},           // a negative margin counts as none
  };
  for (const Case& c : cases)
    EXPECT_NEAR(game::SkyRope::Reach(c.from, c.dir, view, c.margin), c.want, 1e-4f)
        << c.from.x << "," << c.from.y << " towards " << c.dir.x << "," << c.dir.y;
}

// The shipped levels on a phone held upright and on 16:9: their sky ropes reach the top
// edge, and a rope hung from a hook plate still ends at its plate.
class SkyRopeLevelTest : public screens_testing::ScreensTest {
 protected:
  engine::Image Level(int number, int w, int h) {
    engine::Input::SetScreenSize(w, h);
    Open("LevelScene");
    Record().curLevel = number - 1;
    Frames(2);
    // The level's buttons and counters cover the top rows; the ropes are behind them.
    if (engine::Object* canvas = Find("Canvas")) canvas->SetActive(false);
    return Picture("sky_rope_level" + std::to_string(number) + "_" + std::to_string(w) + "x" +
                       std::to_string(h) + ".png",
                   w, h);
  }
};

TEST_F(SkyRopeLevelTest, SkyRopesReachTheTopEdgeOfTallAndWideScreens) {
  struct Screen {
    int w, h;
  };
  struct Rope {
    int level;
    float x;
  };
  // Level 12's beam and roof ropes, level 26's ramp ropes.
  const Rope ropes[] = {{12, -1.07f}, {12, -0.93f}, {12, 7.45f}, {26, -3.95f}, {26, -1.85f}};
  for (const Screen s : {Screen{780, 1688}, Screen{390, 844}, Screen{1280, 720}}) {
    for (int level : {12, 26}) {
      const engine::Image image = Level(level, s.w, s.h);
      const std::string label =
          "level " + std::to_string(level) + " " + std::to_string(s.w) + "x" + std::to_string(s.h);
      for (const Rope& r : ropes) {
        if (r.level != level) continue;
        const int x = static_cast<int>(OnScreen({r.x, 0, 0}).x);
        for (int fromTop : {2, 20}) {
          EXPECT_GT(CountNear(image, x - 3, s.h - fromTop - 3, x + 4, s.h - fromTop + 1, kCord), 0)
              << label << ": no rope at x " << r.x << ", " << fromTop << " pixels below the top";
        }
      }
      if (level == 26) {
        // Its hanging enemy's rope hangs from a hook plate at y 4.6: sky above the plate.
        const Vec2 plate = OnScreen({-1.05f, 5.2f, 0});
        const int x = static_cast<int>(plate.x);
        EXPECT_EQ(CountNear(image, x - 3, static_cast<int>(plate.y), x + 4, s.h, kStrand), 0)
            << label;
        EXPECT_EQ(CountNear(image, x - 3, static_cast<int>(plate.y), x + 4, s.h, kCord), 0)
            << label;
      }
    }
  }
}

}  // namespace
