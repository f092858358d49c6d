// Aiming and firing through the input layer on the shipped level scene with the test
// ranges: one bullet per release, the empty gun, releases over the UI, the end of the
// level, and the mirrored figure.

#include <cmath>

#include "engine/ui/ui_rect.hpp"
#include "engine/ui/ui_system.hpp"
#include "game/player/bullet.hpp"
#include "game/player/player_controller.hpp"
#include "shooting_fixture.hpp"

namespace {

using engine::Vec2;
using game::Bullet;
using game::PlayerController;

class AimTest : public shooting_testing::ShootingTest {
 protected:
  void Start(int level) {
    StartLevel(level);
    pc = rt->FindFirst<PlayerController>();
    ASSERT_NE(pc, nullptr);
  }
  bool SightOn() const { return pc->laser->enabled() && pc->targetIcon->enabled(); }
  bool SightOff() const { return !pc->laser->enabled() && !pc->targetIcon->enabled(); }
  int Bullets() const { return static_cast<int>(rt->FindAll<Bullet>().size()); }
  engine::Vec3 Hand() const { return pc->playerHand->transform().position(); }
  // The hand's turn the aiming rule gives for a finger at `p`.
  float ExpectedHandAngle(Vec2 p) const {
    Vec2 d = (p - Hand().xy()).Normalized();
    return pc->transform().localScale().x < 0 ? std::atan2(-d.y, -d.x) * 57.29578f - 67.5f
                                              : std::atan2(d.y, d.x) * 57.29578f + 67.5f;
  }
  // Centre of the first ammunition icon, in screen pixels.
  Vec2 IconCentre() {
    engine::Object* panel = rt->FindObject("AmmoPanel");
    engine::Vec3 c[4];
    panel->transform().GetChild(0)->gameObject().GetComponent<engine::UiRect>()->GetWorldCorners(c);
    return {(c[0].x + c[2].x) / 2, (c[0].y + c[2].y) / 2};
  }
  PlayerController* pc = nullptr;
};

TEST_F(AimTest, PressAndReleaseFireExactlyOneBullet) {
  Start(0);
  EXPECT_TRUE(SightOff());
  EXPECT_EQ(pc->laser->sortingOrder, 2);
  EXPECT_FLOAT_EQ(pc->laser->transform().position().z, -1);
  ASSERT_EQ(lm->CurAmmo(), 3);

  const Vec2 target{3, 1};
  Press(Screen(target), 3);
  EXPECT_TRUE(pc->touch);
  EXPECT_TRUE(SightOn());
  engine::Vec3 icon = pc->targetIcon->transform().position();
  EXPECT_NEAR(icon.x, target.x, 1e-3);
  EXPECT_NEAR(icon.y, target.y, 1e-3);
  EXPECT_FLOAT_EQ(icon.z, -5);
  EXPECT_NEAR(Wrap180(pc->playerHand->transform().eulerAngles().z - ExpectedHandAngle(target)), 0, 1e-3);

  Release(Screen(target));
  EXPECT_EQ(Bullets(), 1);
  EXPECT_EQ(lm->CurAmmo(), 2);
  EXPECT_EQ(Played("shot"), 1);
  EXPECT_EQ(Played("no_ammo"), 0);
  EXPECT_FALSE(pc->touch);
  EXPECT_TRUE(SightOff());
  EXPECT_NE(rt->FindObject("MuzzleFlash"), nullptr);

  // It leaves the muzzle towards the finger at full speed.
  Bullet* b = rt->FindFirst<Bullet>();
  const Vec2 from = b->transform().position().xy();
  EXPECT_NEAR(Vec2::Distance(from, pc->shootPos->transform().position().xy()), 0, 1e-4);
  Frames(1);
  const Vec2 v = b->rb->velocity();
  EXPECT_NEAR(v.Magnitude(), b->speed * 60, 1e-3);
  const Vec2 toTarget = (target - from).Normalized();
  EXPECT_NEAR(Vec2::Dot(v.Normalized(), toTarget), 1, 1e-5);

  Frames(30);
  EXPECT_EQ(Bullets(), 1);
  EXPECT_EQ(lm->CurAmmo(), 2);
  EXPECT_EQ(rt->FindObject("AmmoPanel")->transform().childCount(), 2);
}

// Facing right the hand turns by atan2(d) + 67.5 and the bullet by the sight's turn - 90;
// facing left by atan2(-d) - 67.5 and the sight's turn - 270. Either way it flies at the
// finger.
TEST_F(AimTest, BothFacingsAimAtTheFingerWithTheirOwnFormula) {
  struct Case {
    int level;
    float k;
    Vec2 target;
  } cases[] = {{0, 90, {3, 1}}, {0, 90, {-4, 4}}, {1, 270, {-3, 1}}, {1, 270, {2, -2.5f}}};
  for (const Case& c : cases) {
    SCOPED_TRACE("level " + std::to_string(c.level) + ", finger at " + std::to_string(c.target.x) +
                 ", " + std::to_string(c.target.y));
    Start(c.level);
    EXPECT_EQ(pc->transform().localScale().x < 0, c.k == 270);
    Press(Screen(c.target), 3);
    EXPECT_NEAR(Wrap180(pc->playerHand->transform().eulerAngles().z - ExpectedHandAngle(c.target)), 0, 1e-3);
    // The muzzle is on the finger's side of the hand.
    const Vec2 muzzle = pc->shootPos->transform().position().xy();
    EXPECT_GT(Vec2::Dot(muzzle - Hand().xy(), c.target - Hand().xy()), 0);
    const float sight = pc->targetPos->transform().eulerAngles().z;
    Release(Screen(c.target));
    Bullet* b = rt->FindFirst<Bullet>();
    ASSERT_NE(b, nullptr);
    EXPECT_NEAR(Wrap180(b->transform().eulerAngles().z - (sight - c.k)), 0, 1e-3);
    Frames(1);
    EXPECT_NEAR(Vec2::Dot(b->rb->velocity().Normalized(), (c.target - muzzle).Normalized()), 1, 1e-5);
  }
}

TEST_F(AimTest, AnEmptyGunFollowsTheFingerWithoutSightAndClicks) {
  Start(2);
  ASSERT_EQ(lm->CurAmmo(), 0);
  const Vec2 target{0, 3};
  Press(Screen(target), 3);
  EXPECT_TRUE(pc->touch);
  EXPECT_TRUE(SightOff());
  EXPECT_NEAR(Wrap180(pc->playerHand->transform().eulerAngles().z - ExpectedHandAngle(target)), 0, 1e-3);
  Release(Screen(target));
  EXPECT_EQ(Played("no_ammo"), 1);
  EXPECT_EQ(Played("shot"), 0);
  EXPECT_EQ(Bullets(), 0);
  EXPECT_FALSE(pc->touch);
}

TEST_F(AimTest, AReleaseOverTheUiKeepsTheSightOnUntilOneElsewhere) {
  Start(0);
  const Vec2 game = Screen({2, 0});
  Press(game, 2);
  ASSERT_TRUE(SightOn());
  const Vec2 icon = IconCentre();
  ASSERT_FALSE(engine::Ui::IsPointerOverUi());
  Release(icon);
  EXPECT_TRUE(engine::Ui::IsPointerOverUi());
  EXPECT_TRUE(pc->touch);
  EXPECT_TRUE(SightOn());
  EXPECT_EQ(Bullets(), 0);
  EXPECT_EQ(lm->CurAmmo(), 3);
  // A press on the UI starts nothing; its release away from the UI fires.
  Press(icon, 2);
  Release(game);
  EXPECT_EQ(Bullets(), 1);
  EXPECT_EQ(lm->CurAmmo(), 2);
  EXPECT_TRUE(SightOff());
}

TEST_F(AimTest, AfterTheLevelEndsReleasesOnlyHideTheSight) {
  Start(0);
  const Vec2 game = Screen({2, 0});
  Press(game, 2);
  ASSERT_TRUE(SightOn());
  lm->SetGameOver(true);
  Release(game);
  EXPECT_TRUE(SightOff());
  EXPECT_FALSE(pc->touch);
  EXPECT_EQ(Bullets(), 0);
  EXPECT_EQ(Played("shot") + Played("no_ammo"), 0);
  Press(game, 2);
  EXPECT_FALSE(pc->touch);
  EXPECT_TRUE(SightOff());
}

}  // namespace
