// The designers' templates at work together in one small level
// (tests/data/game/figures/levels/showcase_field.json): every template is placed and the
// level is played headless; each one must do its job there.

#include <cmath>

#include "engine/audio/audio_system.hpp"
#include "engine/input/input.hpp"
#include "engine/physics/hinge_joint.hpp"
#include "engine/render/camera.hpp"
#include "game/level/mechanism_check.hpp"
#include "game/mechanisms/ball.hpp"
#include "game/mechanisms/ice.hpp"
#include "game/mechanisms/moving_object.hpp"
#include "game/mechanisms/stone.hpp"
#include "game/mechanisms/triggers.hpp"
#include "mechanisms_fixture.hpp"

namespace mechanisms_test {
namespace {

class ShowcaseTest : public MechanismTest {
 protected:
  void SetUp() override {
    MechanismTest::SetUp();
    StartLevel("showcase", false);
  }
  Object* Find(const std::string& path) {
    Object* level = rt->FindObject("Showcase");
    if (!level) return nullptr;
    engine::Transform* t = level->transform().Find(path);
    return t ? &t->gameObject() : nullptr;
  }
  static bool Heard(const std::string& clip) {
    for (const auto& p : engine::Audio::Playing())
      if (p.clip == clip) return true;
    return false;
  }
};

TEST_F(ShowcaseTest, EveryTemplateDoesItsJobInAPlayedLevel) {
  Object* lift = Find("Lift/Platform");
  Object* cart = Find("Shuttle/Cart");
  Object* saw = Find("Saw");
  Object* wheel = Find("Wheel");
  Object* load = Find("Load");
  Object* iceRider = Find("Rider");
  Object* stone = Find("Launcher/Stone");
  engine::Ref<Object> anchor(Find("Rope/Anchor"));
  engine::Ref<Object> ball(Find("Ball"));
  for (Object* o : {lift, cart, saw, wheel, load, iceRider, stone}) ASSERT_NE(o, nullptr);
  EXPECT_EQ(game::CheckMechanisms(*rt->FindObject("Showcase")), std::vector<std::string>{})
      << "the templates pass the level check";
  ASSERT_TRUE(anchor);
  ASSERT_TRUE(ball);
  const Vec2 liftStart = At(lift);

  bool sawSounded = false, cartTurned = false;
  float cartMaxX = -1e9f;
  for (int i = 0; i < 7 * 60; ++i) {
    Frames(1);
    sawSounded = sawSounded || Heard("saw_grind");
    cartTurned = cartTurned || std::abs(std::remainder(cart->transform().localEulerAngles().y, 360.0f)) > 179;
    cartMaxX = std::max(cartMaxX, At(cart).x);
  }

  // Saw and spawner: crates drop onto the turning blade and it bites.
  EXPECT_GT(std::abs(BodyOf(saw)->rotation()), 30);
  EXPECT_GE(rt->FindAllWithTag("Box").size(), 4u) << "crates from the spawner, and the two placed";
  EXPECT_TRUE(sawSounded);
  // The shuttle goes to its far end and turns round there.
  EXPECT_GT(cartMaxX, -4.3f);
  EXPECT_TRUE(cartTurned);
  // The wheel really spins: figures read its angular velocity.
  EXPECT_NEAR(BodyOf(wheel)->angularVelocity(), -240, 5);
  // The moving cutter cut the rope from its anchor; the load fell on the button, which
  // started the lift.
  EXPECT_FALSE(anchor);
  EXPECT_LT(At(load).y, 1.0f);
  EXPECT_TRUE(Find("Button")->GetComponent<game::ButtonTrigger>()->activated);
  EXPECT_TRUE(lift->GetComponent<game::MovingObject>()->active || Vec2::Distance(At(lift), liftStart) > 2);
  EXPECT_GT(Vec2::Distance(At(lift), liftStart), 0.1f);
  // The crate on the ice rides it.
  EXPECT_TRUE(iceRider->GetComponent<game::Ice>()->inMoover);
  EXPECT_EQ(iceRider->transform().parent(), &Find("Ice/Ice")->transform());
  // The ball, kept clear of all this, is safe; the level goes on.
  EXPECT_TRUE(ball);
  EXPECT_FALSE(lm->GameOver());
  EXPECT_TRUE(lm->Active());

  // The lever launches the stone.
  EXPECT_FALSE(stone->GetComponent<game::Stone>()->activated);
  TapWorld(At(Find("Lever")) + Vec2{0, 0.2f});
  EXPECT_TRUE(stone->GetComponent<game::Stone>()->activated);
  RunFor(0.3);
  EXPECT_GT(At(stone).y, 1.8f);
  EXPECT_LT(At(stone).x, 4.5f) << "up and to the left, as the stone is turned";
}

TEST_F(ShowcaseTest, AFigureThatDropsOntoTheTurningWheelDiesAndOntoTheStillWheelLives) {
  for (bool motor : {true, false}) {
    SCOPED_TRACE(motor ? "motor on" : "motor off");
    figures_test::FigureTest::TearDown();
    SetUp();
    Find("Wheel")->GetComponent<engine::HingeJoint>()->SetUseMotor(motor);
    if (!motor) BodyOf(Find("Wheel"))->SetAngularVelocity(0);  // spun up at the first frame
    game::Ragdoll* figure = Spawn("Stickman", {0.2f, 2.2f});
    ASSERT_NE(figure, nullptr);
    // A gentle drop onto the wheel's top: dead at the touch only when the wheel spins
    // (a figure thrown off it may still die of the fall later).
    RunFor(0.35);
    EXPECT_EQ(figure->IsAlive(), !motor);
  }
}

TEST_F(ShowcaseTest, TheBallIsLostToTheSawAndToTheLevelsBounds) {
  struct Case { const char* what; Vec2 at; };
  for (const Case& c : {Case{"onto the saw", {-2.5f, 2.2f}}, Case{"off the edge of the world", {11, 1}}}) {
    SCOPED_TRACE(c.what);
    figures_test::FigureTest::TearDown();
    SetUp();
    Object* b = Find("Ball");
    b->transform().SetPosition({c.at.x, c.at.y, 0});
    engine::Ref<Object> ref(b);
    bool popped = false;
    for (int i = 0; i < 180; ++i) {
      Frames(1);
      popped = popped || Heard("ball_pop");
    }
    EXPECT_FALSE(ref);
    EXPECT_TRUE(lm->GameOver());
    EXPECT_TRUE(popped) << "the burst's sound";
  }
}

}  // namespace
}  // namespace mechanisms_test
