// What the player sees while aiming, drawn offscreen: the laser from the muzzle to the
// finger, the crosshair under it, the ammunition icons; for both facings. The pictures
// are saved for a person to look at.

#include <cstdlib>

#include "engine/render/render_device.hpp"
#include "game/player/player_controller.hpp"
#include "game/widgets/popup.hpp"
#include "shooting_fixture.hpp"
#include "support/offscreen_view.hpp"

namespace {

using engine::Color;
using engine::Vec2;

class LookTest : public shooting_testing::ShootingTest, protected testing_support::OffscreenView {
 protected:
  static constexpr int kW = 960, kH = 540;
  void SetUp() override {
    ShootingTest::SetUp();
    ASSERT_TRUE(OpenView(kW, kH));
  }
  void TearDown() override {
    CloseView();
    ShootingTest::TearDown();
  }
  void Render(const std::string& name) {
    ASSERT_TRUE(device->RenderToImage(*rt, kW, kH, image));
    SavePicture(name);
  }
  Color AtWorld(Vec2 p) const {
    Vec2 s = Screen(p);
    return image.At(static_cast<int>(s.x), static_cast<int>(s.y));
  }
  static bool Reddish(Color c) { return c.r > 0.7f && c.g < 0.55f && c.b < 0.55f; }

};

TEST_F(LookTest, TheSightRunsFromTheMuzzleToTheFinger) {
  struct Case {
    int level;
    Vec2 target;
    const char* picture;
  } cases[] = {{3, {4, -1.4f}, "shooting_aim_right.png"}, {1, {-3, 2}, "shooting_aim_left.png"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.picture);
    StartLevel(c.level);
    if (engine::Object* finger = rt->FindObject("Finger")) rt->Destroy(finger);  // we aim ourselves
    auto* pc = rt->FindFirst<game::PlayerController>();
    ASSERT_NE(pc, nullptr);
    Frames(20);
    const Vec2 muzzle0 = pc->shootPos->transform().position().xy();
    Render(std::string("before_") + c.picture);
    const Vec2 onLine = muzzle0 + (c.target - muzzle0).Normalized() * 1.5f;
    EXPECT_FALSE(Reddish(AtWorld(onLine)));

    Press(Screen(c.target), 3);
    Render(c.picture);
    const Vec2 muzzle = pc->shootPos->transform().position().xy();
    const Vec2 dir = (c.target - muzzle).Normalized();
    for (float along : {0.6f, 1.5f, 3.0f})
      EXPECT_TRUE(Reddish(AtWorld(muzzle + dir * along))) << "laser at " << along;
    EXPECT_TRUE(Reddish(AtWorld(c.target))) << "crosshair";
    // Beside the line there is no laser.
    EXPECT_FALSE(Reddish(AtWorld(muzzle + dir * 1.5f + Vec2{-dir.y, dir.x} * 0.3f)));
    // A close look at the figure and its gun.
    engine::Camera* cam = engine::Camera::main();
    const engine::Vec3 camAt = cam->transform().position();
    const engine::Vec3 figure = pc->transform().position();
    cam->transform().SetPosition({figure.x, figure.y, camAt.z});
    cam->orthographicSize = 1.3f;
    Render(std::string("close_") + c.picture);
    cam->transform().SetPosition(camAt);
    cam->orthographicSize = 5;
    Release(Screen(c.target));
  }
}

// The scripted head shot of the test level: the pop-up text over the torn-off head.
TEST_F(LookTest, TheHeadShotTextShowsOverTheHead) {
  StartLevel(3);
  int frames = 0;
  while (!rt->FindFirst<game::Popup>() && frames < 240) {
    Frames(1);
    ++frames;
  }
  game::Popup* popup = rt->FindFirst<game::Popup>();
  ASSERT_NE(popup, nullptr) << "no head shot within 4 s";
  Frames(8);
  Render("shooting_headshot_popup.png");
  EXPECT_EQ(popup->popupString, "Headshot!");
  const engine::Vec3 at = popup->transform().position();
  const engine::Vec3 point = engine::Camera::main()->WorldToScreenPoint(popup->collisionPoint);
  EXPECT_NEAR(at.x, point.x, 1);
  EXPECT_GT(at.y, point.y);
  int yellow = 0;
  for (int y = static_cast<int>(at.y) - 20; y < static_cast<int>(at.y) + 20; ++y)
    for (int x = static_cast<int>(at.x) - 100; x < static_cast<int>(at.x) + 100; ++x) {
      const Color c = image.At(x, y);
      yellow += c.r > 0.85f && c.g > 0.65f && c.b < 0.45f;
    }
  EXPECT_GT(yellow, 150);
}

}  // namespace
