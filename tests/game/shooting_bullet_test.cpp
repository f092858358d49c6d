// The shipped bullet in small arrangements on the real physics: its speed after bounces,
// passing an enemy part, a bystander's deflection, water, the ricochet sound by tag,
// hit obstacles set free, and the three ways it is removed.

#include "engine/physics/box_shape.hpp"
#include "engine/physics/physics.hpp"
#include "engine/physics/physics_body.hpp"
#include "game/player/bullet.hpp"
#include "game/ragdoll/ragdoll.hpp"
#include "game/sound/sound_manager.hpp"
#include "shooting_fixture.hpp"

namespace shooting_testing {

// A figure's part as far as the bullet is concerned: after the first touch of a bullet
// it stops colliding with it, as a figure's hit handling does.
class FigurePartStandIn : public engine::Behaviour {
  RICO_COMPONENT(FigurePartStandIn, engine::Behaviour)
 public:
  int hits = 0;
  void OnContactBegin(const engine::Contact& c) override {
    if (!c.otherObject || !c.otherObject->CompareTag("Bullet")) return;
    ++hits;
    if (c.shape && c.otherShape) engine::Physics::IgnoreCollision(*c.shape, *c.otherShape);
  }
  static void Describe(engine::TypeBuilder<FigurePartStandIn>&) {}
};
RICO_REGISTER(FigurePartStandIn)

}  // namespace shooting_testing

namespace {

using engine::Vec2;
using game::Bullet;
using shooting_testing::FigurePartStandIn;

class BulletTest : public shooting_testing::ShootingTest {
 protected:
  void SetUp() override {
    ShootingTest::SetUp();
    engine::Object* s = engine::CreateObject("SoundManager");
    s->AddComponent<engine::AudioSource>();
    auto* sm = s->AddComponent<game::SoundManager>();
    sm->rocochetSound = engine::AudioClip::Load("ricochet");
  }
  // A box; static unless given a body type.
  engine::Object* Block(const std::string& tag, Vec2 pos, Vec2 size,
                        engine::BodyType type = engine::BodyType::Static, bool trigger = false) {
    engine::Object* o = engine::CreateObject(tag + "Block");
    o->SetTag(tag);
    o->transform().SetPosition({pos.x, pos.y, 0});
    auto* body = o->AddComponent<engine::PhysicsBody>();
    body->SetBodyType(type);
    body->SetGravityScale(0);
    auto* box = o->AddComponent<engine::BoxShape>();
    box->SetSize(size);
    box->SetTrigger(trigger);
    return o;
  }
  // The shipped bullet at `from`, flying at `degrees` (counter-clockwise from +x).
  Bullet* Fire(Vec2 from, float degrees) {
    engine::Object* o = engine::Instantiate("Bullet", {from.x, from.y, 0}, engine::Quat::Euler(0, 0, degrees - 90));
    EXPECT_NE(o, nullptr);
    bullet = o ? o->GetComponent<Bullet>() : nullptr;
    return bullet;
  }
  float FullSpeed() const { return bullet->speed * 60; }
  Vec2 Velocity() const { return bullet->gameObject().GetComponent<engine::PhysicsBody>()->velocity(); }
  bool Gone() const { return rt->FindAll<Bullet>().empty(); }
  // Runs physics-step-long frames until `done` or `limit` frames.
  template <class F>
  int RunUntil(F done, int limit = 600) {
    int n = 0;
    while (!done() && n < limit) {
      Frames(1, 0.01);
      ++n;
    }
    return n;
  }

  Bullet* bullet = nullptr;
};

TEST_F(BulletTest, EveryBounceBetweenTwoWallsEndsAtFullSpeed) {
  Block("Obstacle", {-3, 0}, {0.5f, 20});
  Block("Obstacle", {3, 0}, {0.5f, 20});
  Fire({0, 0}, 12);
  Frames(1, 0.01);
  ASSERT_GT(FullSpeed(), 0);
  int reversals = 0;
  float lastX = Velocity().x;
  for (int i = 0; i < 200; ++i) {
    Frames(1, 0.01);
    const Vec2 v = Velocity();
    if ((v.x > 0) != (lastX > 0)) {
      ++reversals;
      // The frame of a bounce ends the contact: full speed in the new direction.
      EXPECT_NEAR(v.Magnitude(), FullSpeed(), 1e-4) << "bounce " << reversals;
      EXPECT_NEAR(bullet->lastVelocity.Magnitude(), FullSpeed(), 1e-3);
    }
    lastX = v.x;
  }
  EXPECT_GE(reversals, 4);
  EXPECT_NEAR(Velocity().Magnitude(), FullSpeed(), 1e-4);
}

TEST_F(BulletTest, AnEnemyPartIsPassedWithTheVelocityOfBeforeTheTouch) {
  engine::Object* part = Block("Enemy", {3, 0}, {0.4f, 1.5f}, engine::BodyType::Dynamic);
  part->GetComponent<engine::PhysicsBody>()->SetMass(0.5f);
  auto* standIn = part->AddComponent<FigurePartStandIn>();
  Fire({0, 0.3f}, 0);
  Frames(1, 0.01);
  const Vec2 before = Velocity();
  RunUntil([&] { return bullet->transform().position().x > 4.5f; }, 100);
  EXPECT_EQ(standIn->hits, 1);
  EXPECT_NEAR(Velocity().x, before.x, 1e-4);
  EXPECT_NEAR(Velocity().y, before.y, 1e-4);
  // Its last position is where the touch began, before the part.
  EXPECT_LT(bullet->lastPos().x, 3);
  EXPECT_GT(bullet->lastPos().x, 2.5f);
}

TEST_F(BulletTest, ABystanderDeflectsItAndItGoesOnAtFullSpeed) {
  engine::Object* part = Block("NPC", {3, 0}, {0.4f, 1.5f}, engine::BodyType::Dynamic);
  part->GetComponent<engine::PhysicsBody>()->SetMass(0.5f);
  part->AddComponent<FigurePartStandIn>();
  Fire({0, 0.3f}, 0);
  RunUntil([&] { return Velocity().x < 0; }, 100);
  Frames(3, 0.01);
  EXPECT_LT(Velocity().x, 0);
  EXPECT_NEAR(Velocity().Magnitude(), FullSpeed(), 1e-4);
  // What it keeps for later is the velocity the bounce left, in the same direction.
  EXPECT_NEAR(Vec2::Dot(bullet->lastVelocity.Normalized(), Velocity().Normalized()), 1, 1e-5);
}

// The shipped figures: an enemy is passed (and killed), a bystander deflects the bullet.
TEST_F(BulletTest, TheShippedEnemyIsPassedAndTheBystanderDeflects) {
  for (const char* figure : {"Stickman", "StickmanNPC"}) {
    SCOPED_TRACE(figure);
    const bool enemy = figure == std::string("Stickman");
    engine::Object* ground = Block("Ground", {3, -0.2f}, {6, 0.4f});
    engine::Object* f = engine::Instantiate(figure, {3, 0, 0}, engine::Quat::Identity());
    ASSERT_NE(f, nullptr);
    Frames(20, 0.01);  // standing
    Fire({0, 1.3f}, 0);
    Frames(1, 0.01);
    const Vec2 before = Velocity();
    // The touch itself bounces it; the end of the touch decides.
    RunUntil([&] { return bullet->transform().position().x > 4.5f || (!enemy && Velocity().x < 0); }, 100);
    if (enemy) {
      EXPECT_GT(bullet->transform().position().x, 4.5f);
      EXPECT_NEAR(Velocity().x, before.x, 1e-3);
      EXPECT_NEAR(Velocity().y, before.y, 1e-3);
    } else {
      Frames(2, 0.01);
      EXPECT_LT(Velocity().x, 0);
      EXPECT_NEAR(Velocity().Magnitude(), FullSpeed(), 1e-4);
    }
    EXPECT_FALSE(f->GetComponent<game::Ragdoll>()->IsAlive());
    rt->Destroy(f);
    rt->Destroy(ground);
    rt->Destroy(&bullet->gameObject());
    Frames(1, 0.01);
  }
}

TEST_F(BulletTest, WaterSlowsItForGoodAndTheGroundGivesNoSpeedBack) {
  Block("Water", {8, 0}, {12, 6}, engine::BodyType::Static, true);
  Block("Ground", {6, -1.6f}, {16, 0.4f});
  Fire({0, 0}, -12);
  RunUntil([&] { return bullet->stopping; }, 100);
  ASSERT_TRUE(bullet->stopping);
  EXPECT_EQ(bullet->rb->sharedMaterial(), bullet->nonBouncingMaterial);
  EXPECT_EQ(bullet->coll->material(), bullet->nonBouncingMaterial);
  // One physics step per frame: each multiplies the velocity by 0.99.
  Frames(1, 0.01);
  float speed = Velocity().Magnitude();
  Frames(1, 0.01);
  EXPECT_NEAR(Velocity().Magnitude() / speed, 0.99f, 1e-4);
  // Then it meets the ground and never speeds up again.
  speed = Velocity().Magnitude();
  for (int i = 0; i < 150; ++i) {
    Frames(1, 0.01);
    const float now = Velocity().Magnitude();
    EXPECT_LE(now, speed + 1e-4f) << "step " << i;
    speed = now;
  }
  EXPECT_LT(bullet->transform().position().y, -1.2f);  // it did reach the ground
  EXPECT_LT(speed, FullSpeed() * 0.3f);
}

TEST_F(BulletTest, ABorderOrABarrierRemovesItAtOnce) {
  for (const char* tag : {"Border", "Barrier"}) {
    SCOPED_TRACE(tag);
    engine::Object* block = Block(tag, {2, 0}, {0.4f, 4}, engine::BodyType::Static, tag == std::string("Barrier"));
    Fire({0, 0}, 0);
    const int frames = RunUntil([&] { return Gone(); }, 60);
    EXPECT_TRUE(Gone());
    EXPECT_LT(frames, 15);  // 1.6 units at 18 per second is 9 steps
    engine::Object* sparks = rt->FindObject("BulletSparks");
    if (tag == std::string("Barrier")) {
      ASSERT_NE(sparks, nullptr);
      // Where the bullet was when it entered the barrier.
      EXPECT_GT(sparks->transform().position().x, 1.73f);
      EXPECT_LT(sparks->transform().position().x, 2.27f);
      rt->Destroy(sparks);
    } else {
      EXPECT_EQ(sparks, nullptr);
    }
    rt->Destroy(block);
    Frames(1, 0.01);
  }
}

TEST_F(BulletTest, ItsLifeTimeIsGameTimeSoSlowMotionStretchesIt) {
  for (float scale : {1.0f, 0.5f}) {
    SCOPED_TRACE(scale);
    engine::Time::SetTimeScale(scale);
    Fire({0, 0}, 90);
    const float life = bullet->delayToDestroy;
    ASSERT_GT(life, 0);
    const double start = rt->time().realTime;
    RunUntil([&] { return Gone(); }, 2000);
    EXPECT_NEAR(rt->time().realTime - start, life / scale, 0.011);
  }
}

// Which contacts play the ricochet: the tags of the scenery it bounces off and
// explosives, but not rockets or anything else.
class RicochetTest : public BulletTest, public testing::WithParamInterface<std::pair<const char*, bool>> {};

TEST_P(RicochetTest, PlaysOnlyOffItsTags) {
  const auto [tag, plays] = GetParam();
  Block(tag, {2, 0}, {0.4f, 4});
  Fire({0, 0}, 0);
  RunUntil([&] { return bullet->transform().position().x > 1.7f || Velocity().x < 0; }, 30);
  Frames(1, 0.01);
  EXPECT_EQ(Played("ricochet"), plays ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Tags, RicochetTest,
                         testing::Values(std::pair{"Obstacle", true}, std::pair{"Ice", true},
                                         std::pair{"Box", true}, std::pair{"TNT", true},
                                         std::pair{"Ground", true}, std::pair{"Rocket", false},
                                         std::pair{"Untagged", false}),
                         [](const auto& info) { return std::string(info.param.first); });

TEST_F(BulletTest, AHitSetsADynamicObstacleFreeButNotAKinematicOne) {
  for (auto type : {engine::BodyType::Dynamic, engine::BodyType::Kinematic}) {
    SCOPED_TRACE(static_cast<int>(type));
    engine::Object* o = Block("Obstacle", {2, 0.5f}, {0.4f, 3}, type);
    auto* body = o->GetComponent<engine::PhysicsBody>();
    body->SetMass(50);
    body->SetConstraints(engine::Constraints::FreezeRotation);
    Fire({0, 0}, 0);
    RunUntil([&] { return Velocity().x < 0; }, 30);
    EXPECT_EQ(body->constraints(),
              type == engine::BodyType::Kinematic ? engine::Constraints::FreezeRotation : engine::Constraints::None);
    rt->Destroy(o);
    rt->Destroy(&bullet->gameObject());
    Frames(1, 0.01);
  }
}

}  // namespace
