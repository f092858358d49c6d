// The level view on screens of every shape: the whole play area (x -8.85..8.85,
// y -5..5) stays visible, and at 16:9, where the level solutions were made, the view is
// exactly the designed one.

#include "game/view/view_fit.hpp"

#include "engine/input/input.hpp"
#include "engine/render/camera.hpp"
#include "screens_fixture.hpp"

namespace {

class ViewFitTest : public screens_testing::ScreensTest {};

TEST_F(ViewFitTest, TheLevelSceneShowsThePlayAreaAtEveryAspect) {
  Open("LevelScene");
  struct Screen { int w, h; float halfHeight; };
  for (const Screen s : {Screen{1280, 720, 5}, Screen{1920, 1080, 5}, Screen{2560, 1080, 5},
                         Screen{960, 720, 8.85f * 720 / 960}, Screen{1024, 768, 8.85f * 768 / 1024},
                         Screen{720, 1280, 8.85f * 1280 / 720}}) {
    engine::Input::SetScreenSize(s.w, s.h);
    Frames(1);
    engine::Camera* cam = engine::Camera::main();
    ASSERT_NE(cam, nullptr);
    EXPECT_NEAR(cam->orthographicSize, s.halfHeight, 1e-4) << s.w << "x" << s.h;
    for (engine::Vec2 corner : {engine::Vec2{-8.8f, -3}, engine::Vec2{8.8f, 4.5f}}) {
      const engine::Vec3 p = cam->WorldToScreenPoint({corner.x, corner.y, 0});
      EXPECT_TRUE(p.x >= 0 && p.x <= s.w && p.y >= 0 && p.y <= s.h)
          << s.w << "x" << s.h << ": (" << corner.x << ", " << corner.y << ") at " << p.x << ", " << p.y;
    }
  }
}

TEST(ViewFit, HalfHeightByAspect) {
  EXPECT_FLOAT_EQ(game::ViewFit::HalfHeightFor(16.0f / 9, 8.85f, 5), 5);
  EXPECT_FLOAT_EQ(game::ViewFit::HalfHeightFor(4.0f / 3, 8.85f, 5), 8.85f * 0.75f);
  EXPECT_FLOAT_EQ(game::ViewFit::HalfHeightFor(0, 8.85f, 5), 5) << "no screen yet";
}

}  // namespace
