// The figure as a whole: the shipped stick-figure templates, the held pose by root tag,
// colours by drawing order, the hands' hinge limits, the death sequence and its one
// road to the level's count, hit sounds, and the layers bullets pass or hit.

#include <set>

#include "engine/anim/clip_animation.hpp"
#include "engine/core/random.hpp"
#include "engine/physics/fixed_joint.hpp"
#include "engine/physics/hinge_joint.hpp"
#include "ragdoll_fixture.hpp"

namespace figures_test {

RICO_REGISTER(FigureProbe)

namespace {

using engine::BodyType;
using engine::Color;
using engine::Constraints;
using engine::PhysicsBody;
using game::BodyTypes;
using game::Ragdoll;

// Both shipped figures go through the same checks, and only the tag, the body colour and the
// bandana tell them apart. The test then lets them stand for three seconds to show that the start
// pose holds by itself.
TEST_F(FigureTest, TheStickFigureHasItsThirteenPartsAndStandsOnTheFloor) {
  StartLevel("standoff");
  auto* enemy = rt->FindObject("Enemy")->GetComponent<Ragdoll>();
  auto* npc = rt->FindObject("Bystander")->GetComponent<Ragdoll>();
  ASSERT_TRUE(enemy && npc);
  EXPECT_EQ(lm->EnemiesAlive(), 1) << "the bystander is not counted";

  for (Ragdoll* r : {enemy, npc}) {
    const std::string tag = r == enemy ? "Enemy" : "NPC";
    SCOPED_TRACE(tag);
    EXPECT_EQ(r->gameObject().tag(), tag);
    ASSERT_EQ(r->stickParts.size(), 13u);
    std::set<int> types;
    // Each colour channel rises by 0.15 and alpha is left alone, so a body red of 0.2 would give
    // 0.35 on the far side.
    const Color lighter{r->bodyColor.r + 0.15f, r->bodyColor.g + 0.15f, r->bodyColor.b + 0.15f,
                        r->bodyColor.a};
    for (auto& p : r->stickParts) {
      engine::Object& o = p->gameObject();
      types.insert(static_cast<int>(p->bodyType));
      EXPECT_EQ(o.tag(), tag) << o.name();
      EXPECT_EQ(o.layer(), engine::Layers::NameToLayer("Enemy")) << o.name();
      EXPECT_EQ(p->pRagDoll.get(), r);
      auto* sprite = o.GetComponent<engine::SpriteDrawer>();
      ASSERT_NE(sprite, nullptr) << o.name();
      // The far-side limbs (the left ones) sit behind and are drawn lighter.
      const bool far = o.name().starts_with("Left");
      // Comparing two booleans checks both directions: a left limb must have order -2 or lower,
      // and a part that is not a left one must lie above -2.
      EXPECT_EQ(sprite->sortingOrder <= -2, far) << o.name();
      ExpectNear(sprite->color, far ? lighter : r->bodyColor, o.name());
      // The torso is exempt from the hinge check. A hinge without limits, or one that is not
      // active, fails for the other twelve parts.
      if (p->bodyType != BodyTypes::Torso) {
        auto* hinge = o.GetComponent<engine::HingeJoint>();
        ASSERT_NE(hinge, nullptr) << o.name();
        EXPECT_TRUE(hinge->useLimits() && hinge->isActive()) << o.name();
      }
      EXPECT_FLOAT_EQ(p->body->mass(), 0.5f) << o.name();
    }
    // The set drops duplicates, so thirteen distinct integers with lowest 1 and highest 13 mean
    // that each value from 1 to 13 occurs exactly once. A repeated type would leave fewer than
    // thirteen.
    EXPECT_EQ(types.size(), 13u);
    EXPECT_EQ(*types.begin(), 1);
    EXPECT_EQ(*types.rbegin(), 13);
    EXPECT_EQ(r->stickHead.get(), &Part(r, BodyTypes::Head)->gameObject());
    ASSERT_TRUE(r->stickArmLeft && r->stickArmRight);
    EXPECT_EQ(&r->stickArmLeft->gameObject(), &Part(r, BodyTypes::LeftHand)->gameObject());
    EXPECT_FALSE(r->stickArmLeft->enabled()) << "a standing figure holds nothing";
  }
  EXPECT_GT(npc->bodyColor.b, npc->bodyColor.r + 0.3f) << "bystanders are blue";
  EXPECT_FALSE(Child(npc->gameObject(), "Torso/Neck/Head/Bandana")->activeSelf());
  EXPECT_TRUE(Child(enemy->gameObject(), "Torso/Neck/Head/Bandana")->activeSelf());

  // The height is taken from the enemy but serves both figures below, so this check relies on the
  // level placing them on the same floor height.
  const float headY = enemy->stickHead->transform().position().y;
  RunFor(3);
  for (Ragdoll* r : {enemy, npc}) {
    EXPECT_TRUE(r->IsAlive());
    EXPECT_NEAR(r->stickHead->transform().position().y, headY, 0.05f) << "still standing";
    EXPECT_NEAR(Part(r, BodyTypes::Torso)->transform().eulerAngles().z, 0, 0.5f);
  }
  EXPECT_EQ(lm->EnemiesAlive(), 1);
}

// Mass follows the cube of the scale: 0.5 at size 1 becomes 0.5 * 2 * 2 * 2 = 4 at size 2, while
// the gravity scale is expected to be 2. The size is set after the spawn, so the figure must still
// take it into account by the end of the next frame.
TEST_F(FigureTest, AFigureAtTwiceTheSizeWeighsEightTimesAsMuch) {
  StartLevel();
  Ragdoll* r = Spawn("Stickman", {0, 0.01f});
  r->transform().SetLocalScale({2, 2, 1});
  Frames(1);
  for (auto& p : r->stickParts) {
    EXPECT_FLOAT_EQ(p->body->mass(), 4) << p->gameObject().name();
    EXPECT_FLOAT_EQ(p->body->gravityScale(), 2);
    EXPECT_FLOAT_EQ(p->forceBounce, 0.2f);
  }
}

// The name is separate from the tag because two rows share the tag "Enemy", and GoogleTest needs a
// distinct name for each case in a suite.
struct PoseCase {
  const char* name;
  const char* tag;
  bool offKinematic;
  // expected of Torso (scene: dynamic, position frozen, trigger) and Head (kinematic)
  BodyType torsoType, headType;
  int torsoConstraints, headConstraints;
  bool torsoTrigger;
};
// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// the struct. Without it a failing case would be printed as raw bytes.
void PrintTo(const PoseCase& c, std::ostream* os) {
  *os << c.name;
}

class HeldPose : public FigureTest, public ::testing::WithParamInterface<PoseCase> {};

TEST_P(HeldPose, FollowsTheRootTag) {
  const PoseCase& c = GetParam();
  StartLevel();
  // The JSON library reads a braced list of string and value pairs as an object, so the nested
  // braces matter. The empty path in the overrides addresses the root, where the Ragdoll sits,
  // while other tests here give child paths.
  Ragdoll* r = SpawnJson(
      {{"template", "figures/templates/Mini"},
       {"tag", c.tag},
       {"overrides", {{"", {{"components", {{"Ragdoll", {{"offKinematic", c.offKinematic}}}}}}}}}},
      {0, 3});
  ASSERT_NE(r, nullptr);
  auto* torso = Child(r->gameObject(), "Torso");
  auto* head = Child(r->gameObject(), "Torso/Head");
  // The test runs no frame of its own after the spawn, so the pose has to be in place by the time
  // the spawn helper returns.
  EXPECT_EQ(torso->GetComponent<PhysicsBody>()->bodyType(), c.torsoType);
  EXPECT_EQ(head->GetComponent<PhysicsBody>()->bodyType(), c.headType);
  EXPECT_EQ(torso->GetComponent<PhysicsBody>()->constraints(), c.torsoConstraints);
  EXPECT_EQ(head->GetComponent<PhysicsBody>()->constraints(), c.headConstraints);
  EXPECT_EQ(torso->GetComponent<engine::Shape>()->isTrigger(), c.torsoTrigger);
}

// The NPC row equals the authored state, so that tag changes nothing. Player turns the torso
// kinematic as well. Enemy makes the head dynamic and freezes rotation on both parts instead of
// the torso's position. Limp has the Enemy tag too, which shows that offKinematic wins over it:
// both bodies move freely and the torso is no longer a trigger.
INSTANTIATE_TEST_SUITE_P(
    ByTag, HeldPose,
    ::testing::Values(PoseCase{"Enemy", "Enemy", false, BodyType::Dynamic, BodyType::Dynamic,
                               Constraints::FreezeRotation, Constraints::FreezeRotation, true},
                      PoseCase{"Player", "Player", false, BodyType::Kinematic, BodyType::Kinematic,
                               Constraints::FreezePosition, Constraints::None, true},
                      PoseCase{"NPC", "NPC", false, BodyType::Dynamic, BodyType::Kinematic,
                               Constraints::FreezePosition, Constraints::None, true},
                      PoseCase{"Limp", "Enemy", true, BodyType::Dynamic, BodyType::Dynamic,
                               Constraints::None, Constraints::None, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The four parts have orders 0, -1, -2 and -3, so the border is tested on both sides: -1 still
// gets the body colour and -2 is already lighter. Alpha stays 0.5 in both.
TEST_F(FigureTest, ColoursFollowTheDrawingOrder) {
  StartLevel();
  Ragdoll* r = Spawn("figures/templates/Mini", {0, 3});
  const Color body{0.2f, 0.3f, 0.4f, 0.5f};
  const Color lighter{0.2f + 0.15f, 0.3f + 0.15f, 0.4f + 0.15f, 0.5f};
  auto colour = [&](const char* path) {
    return Child(r->gameObject(), path)->GetComponent<engine::SpriteDrawer>()->color;
  };
  ExpectNear(colour("Torso"), body, "order -1");
  ExpectNear(colour("Torso/LeftHand"), body, "order 0");
  ExpectNear(colour("Torso/Head"), lighter, "order -2");
  ExpectNear(colour("Torso/RightHand"), lighter, "order -3");
}

struct HandCase {
  const char* name;
  float eulerX;
  float shift;  // added to both limits (authored -10 and 20)
};
void PrintTo(const HandCase& c, std::ostream* os) {
  *os << c.name;
}

class HandLimits : public FigureTest, public ::testing::WithParamInterface<HandCase> {};

// The hands' z turn is 30 in both cases, and the x turn decides its sign. With x at 0 the authored
// -10 to 20 becomes 20 to 50; with x at 10 it becomes -40 to -10.
TEST_P(HandLimits, FollowTheHandsOwnTurn) {
  StartLevel();
  const HandCase& c = GetParam();
  const nlohmann::json turn = {c.eulerX, 0, 30};
  // Both hands get the same turn, so one expected range serves the left and the right hand.
  Ragdoll* r = SpawnJson(
      {{"template", "figures/templates/Mini"},
       {"overrides",
        {{"Torso/LeftHand", {{"rotation", turn}}}, {"Torso/RightHand", {{"rotation", turn}}}}}},
      {0, 3});
  for (const char* hand : {"Torso/LeftHand", "Torso/RightHand"}) {
    auto* hinge = Child(r->gameObject(), hand)->GetComponent<engine::HingeJoint>();
    EXPECT_NEAR(hinge->limits().min, -10 + c.shift, 1e-3) << hand;
    EXPECT_NEAR(hinge->limits().max, 20 + c.shift, 1e-3) << hand;
  }
  // The arm fields must point at the fixed joint on each hand, which is a different component from
  // the hinge whose limits were checked above.
  EXPECT_EQ(r->stickArmLeft.get(),
            Child(r->gameObject(), "Torso/LeftHand")->GetComponent<engine::FixedJoint>());
  EXPECT_EQ(r->stickArmRight.get(),
            Child(r->gameObject(), "Torso/RightHand")->GetComponent<engine::FixedJoint>());
  // The head has no hinge and is not a hand: left as it was.
  EXPECT_EQ(r->stickHead.get(), Child(r->gameObject(), "Torso/Head"));
}

INSTANTIATE_TEST_SUITE_P(ByTurn, HandLimits,
                         ::testing::Values(HandCase{"Flat", 0, 30},
                                           HandCase{"TippedOverX", 10, -30}),
                         [](const auto& info) { return std::string(info.param.name); });

struct DeathCase {
  const char* tag;
  bool counts;
};
void PrintTo(const DeathCase& c, std::ostream* os) {
  *os << c.tag;
}

class DeathCount : public FigureTest, public ::testing::WithParamInterface<DeathCase> {};

// The first enemy stays alive throughout, so the count cannot reach zero through the tested figure
// alone. For an Enemy it runs 1, 2, 1, and for an NPC or a Player it stays at 1. If the second
// write counted again, the Enemy case would end at 0.
TEST_P(DeathCount, OnlyAnEnemysDeathLowersTheCount) {
  StartLevel();
  // An enemy stands; a figure of the given tag appears beside it.
  Spawn("figures/templates/Mini", {-3, 3});
  const int before = lm->EnemiesAlive();
  ASSERT_EQ(before, 1);
  Ragdoll* r = SpawnJson({{"template", "figures/templates/Mini"}, {"tag", GetParam().tag}}, {0, 3});
  EXPECT_EQ(lm->EnemiesAlive(), before + (GetParam().counts ? 1 : 0)) << "counted as it appears";
  ASSERT_TRUE(r->IsAlive());
  r->SetIsAlive(false);
  r->SetIsAlive(false);  // a second write of false is no second death
  EXPECT_FALSE(r->IsAlive());
  EXPECT_EQ(lm->EnemiesAlive(), before);
  EXPECT_FALSE(lm->Completed()) << "the level's enemy still stands";
}

// The tag doubles as the case name here, which works only while no two rows share a tag.
INSTANTIATE_TEST_SUITE_P(ByTag, DeathCount,
                         ::testing::Values(DeathCase{"Enemy", true}, DeathCase{"NPC", false},
                                           DeathCase{"Player", false}),
                         [](const auto& info) { return std::string(info.param.tag); });

TEST_F(FigureTest, AnEnemyThatAppearsLaterMustBeKilledToo) {
  StartLevel();  // a level of bare floor: nothing counted at its start
  ASSERT_EQ(lm->EnemiesAlive(), 0);
  Ragdoll* first = Spawn("figures/templates/Mini", {-3, 3});
  Ragdoll* late = Spawn("figures/templates/Mini", {3, 3});
  ASSERT_EQ(lm->EnemiesAlive(), 2);
  first->SetIsAlive(false);
  EXPECT_EQ(lm->EnemiesAlive(), 1);
  // This also shows that the zero count before the first spawn did not already complete the level.
  EXPECT_FALSE(lm->Completed()) << "the late enemy still stands";
  late->SetIsAlive(false);
  EXPECT_EQ(lm->EnemiesAlive(), 0);
  EXPECT_TRUE(lm->Completed());
}

TEST_F(FigureTest, DeathStopsTheCarrierHidesDependentsAndDropsTheGun) {
  StartLevel();
  // A figure carried by an animated platform, holding a gun in its right hand.
  engine::Object* carrier = rt->CreateObject("Carrier");
  auto* anim = carrier->AddComponent<engine::ClipAnimation>();
  std::string error;
  // The clip moves the carrier from x 0 to 2 in one second and loops, so it cannot run out by
  // itself before the figure dies.
  anim->clip = engine::AnimationClip::Parse(
      nlohmann::json::parse(R"({"wrap": "loop", "curves": [{"property": "position.x",
        "keys": [{"time": 0, "value": 0}, {"time": 1, "value": 2}]}]})"),
      "sway", &error);
  ASSERT_TRUE(anim->clip) << error;
  anim->Play();
  Ragdoll* r = Spawn("Stickman", {0, 0.01f});
  // Parenting is the only link between the figure and the animation, so the death has to reach the
  // carrier through the hierarchy.
  r->transform().SetParent(&carrier->transform());
  engine::Object* badge = rt->CreateObject("Badge");
  // The gun starts kinematic, so gravity does not move it while it is held and the later change to
  // a dynamic body can be seen.
  engine::Object* gun = Block("Gun", "Untagged", {0.3f, 1}, {0.3f, 0.1f}, BodyType::Kinematic);
  auto* grip = gun->AddComponent<engine::FixedJoint>();
  grip->SetConnectedBody(Part(r, BodyTypes::RightHand)->body.get());
  // The null entry stands for a dependent object that is not there; the death must step over it.
  r->dependentObjects = {badge, nullptr};
  r->gun = gun;
  // Writing 2 over the count leaves one enemy after this death, so the level does not complete in
  // the middle of the checks.
  lm->enemiesAlive = 2;
  Frames(2);
  // These states are required first, because the checks after the death would prove nothing if the
  // animation or the grip had never been running.
  ASSERT_TRUE(anim->isPlaying() && grip->isActive());

  r->SetIsAlive(false);
  EXPECT_FALSE(anim->isPlaying());
  EXPECT_FALSE(anim->enabled());
  EXPECT_FALSE(badge->activeSelf());
  // Letting go takes both steps: a kinematic body would hang in the air, and an active grip would
  // still tie the gun to the hand.
  EXPECT_EQ(gun->GetComponent<PhysicsBody>()->bodyType(), BodyType::Dynamic);
  EXPECT_FALSE(grip->enabled());
  EXPECT_EQ(grip->connectedBody(), nullptr);
  EXPECT_EQ(lm->EnemiesAlive(), 1);
  EXPECT_FALSE(lm->Completed());
  const float gunY = gun->transform().position().y;
  Frames(20);
  EXPECT_LT(gun->transform().position().y, gunY - 0.1f) << "the dropped gun falls";
}

// The faulty gun must not cut the death short: exactly one line is logged and the count still
// drops from 1 to 0.
TEST_F(FigureTest, AGunWithoutABodyIsReportedAndTheDeathStillCounts) {
  StartLevel();
  Ragdoll* r = Spawn("figures/templates/Mini", {0, 3});
  r->gun = rt->CreateObject("Prop");
  lm->enemiesAlive = 1;
  testing_support::LogCapture log;
  r->SetIsAlive(false);
  EXPECT_TRUE(log.Contains("has no PhysicsBody"));
  EXPECT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(lm->EnemiesAlive(), 0);
}

TEST_F(FigureTest, AFigureOutsideALevelDiesQuietly) {
  // No LevelManager: nothing to count, nothing reported.
  Ragdoll* r = Spawn("Stickman", {0, 0});
  ASSERT_NE(r, nullptr);
  // The capture begins after the spawn, so only what the death itself logs is counted.
  testing_support::LogCapture log;
  r->SetIsAlive(false);
  EXPECT_FALSE(r->IsAlive());
  // The message is evaluated only when the check fails, so front() is not called on an empty list.
  EXPECT_TRUE(log.lines.empty()) << log.lines.front();
}

TEST_F(FigureTest, HitSoundsUseEveryClipAndPitchWithSlowMotion) {
  StartLevel();
  Ragdoll* r = Spawn("figures/templates/Mini", {0, 3});
  ASSERT_EQ(r->hitSound.size(), 3u);
  ASSERT_NE(r->audioComponent.get(), nullptr);
  std::set<std::string> heard;
  // Sixty plays make a missed clip very unlikely: with an even pick among three, the chance that
  // one goes unheard is about 3 * (2/3)^60, less than one in a billion.
  for (int i = 0; i < 60; ++i) {
    r->PlayHitSound();
    ASSERT_TRUE(r->audioComponent->isPlaying());
    heard.insert(r->audioComponent->clip.name());
    // Without this stop the next call would find a sound still playing and start nothing.
    r->audioComponent->Stop();
  }
  EXPECT_EQ(heard, (std::set<std::string>{"hit_1", "hit_2", "hit_3"}));
  EXPECT_FLOAT_EQ(r->audioComponent->pitch, 1.25f);
  EXPECT_FALSE(r->audioComponent->loop);

  // While one plays, another call changes the settings but starts nothing.
  r->PlayHitSound();
  const std::string first = engine::Audio::Playing().back().clip;
  lm->slowMo = true;
  for (int i = 0; i < 10; ++i) r->PlayHitSound();
  // The component's pitch has changed to 0.5, but the sound already playing keeps the 1.25 and the
  // clip it started with, as the checks below show.
  EXPECT_FLOAT_EQ(r->audioComponent->pitch, 0.5f);
  auto playing = engine::Audio::Playing();
  ASSERT_EQ(playing.size(), 1u);
  EXPECT_EQ(playing[0].clip, first);
  EXPECT_FLOAT_EQ(playing[0].pitch, 1.25f);

  r->hitSound.clear();
  // The old sound is stopped first, so that silence afterwards proves the empty clip list started
  // nothing.
  r->audioComponent->Stop();
  r->PlayHitSound();
  EXPECT_FALSE(r->audioComponent->isPlaying());
}

struct LayerCase {
  const char* name;
  bool dead;  // SetBulletCollision(true): parts on "Dead"
  bool passes;
};
void PrintTo(const LayerCase& c, std::ostream* os) {
  *os << c.name;
}

class BulletLayers : public FigureTest, public ::testing::WithParamInterface<LayerCase> {};

TEST_P(BulletLayers, ShotsPassDeadPartsAndMeetLivingOnes) {
  StartLevel();
  // Without gravity the shot keeps to the height of 3 and the part does not drop out of its path.
  engine::Physics::SetGravity({0, 0});
  Ragdoll* r = Spawn("figures/templates/OnePart", {0, 3});
  Frames(1);
  r->SetBulletCollision(GetParam().dead);
  engine::Object* part = Child(r->gameObject(), "Part");
  EXPECT_EQ(part->layer(), engine::Layers::NameToLayer(GetParam().dead ? "Dead" : "Enemy"));
  // Not tagged "Bullet": only the layers decide here, not the figure's hit handling.
  engine::Object* shot = Shot({-2, 3}, {20, 0}, "Untagged");
  Frames(15);
  // The shot has to cover the 3 units from x -2 to x 1 at 20 units a second, which takes 0.15
  // seconds, so the frames run above must last longer than that. In the Enemy row it must not have
  // got beyond x 1 by then.
  EXPECT_EQ(shot->transform().position().x > 1, GetParam().passes);
}

INSTANTIATE_TEST_SUITE_P(ByLayer, BulletLayers,
                         ::testing::Values(LayerCase{"Dead", true, true},
                                           LayerCase{"Enemy", false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace figures_test
