// What a touch does to a figure, on the real physics: bullets (head shots with their
// order of effects, other parts, dead figures, blood off), contact strength at its
// strict thresholds, spinning obstacles, the red flash, fire, and tearing parts off.

#include <cmath>

#include "engine/core/time.hpp"
#include "engine/particles/particle_effect.hpp"
#include "game/widgets/popup.hpp"
#include "ragdoll_fixture.hpp"

namespace figures_test {
namespace {

using engine::BodyType;
using engine::Color;
using engine::Object;
using engine::Vec2;
using game::Body;
using game::BodyTypes;
using game::Ragdoll;

// Strength as the part reckons it: squared relative speed times 0.2, in floats.
float Strength(Vec2 v) {
  // A squared speed of 30 gives 6, so the threshold speed is the root of 30, about 5.477. The
  // factor must agree with the part's own forceBounce, or the speeds found by StrengthSix miss the
  // threshold; Knock checks the strength actually felt before it judges the outcome.
  return v.SqrMagnitude() * 0.2f;
}

// A velocity whose contact strength is exactly 6 in single precision (a whole search:
// few floats square to it), or the next float up in speed, just above 6.
Vec2 StrengthSix(bool above) {
  const float b = 0.1f;
  // With y fixed at 0.1, x has to be near the root of 29.99, about 5.4763, for the two squares to
  // add up to 30.
  float a = std::sqrt(30.0f - b * b);
  // Stepping 40 floats down first lets the 80 steps up below try neighbours on both sides of the
  // rounded root. One step in x moves its square by about 5.2e-6, while floats near 30 lie about
  // 1.9e-6 apart, so the steps can jump over the exact value.
  for (int i = 0; i < 40; ++i) a = std::nextafter(a, 0.0f);
  for (int i = 0; i < 80; ++i, a = std::nextafter(a, 10.0f))
    if (Strength({a, b}) == 6.0f) return above ? Vec2{std::nextafter(a, 10.0f), b} : Vec2{a, b};
  // ADD_FAILURE marks the test as failed but lets it run on. The zero velocity returned next would
  // leave the part in Knock at rest, so that test then stops at its "no contact" check.
  ADD_FAILURE() << "no float speed gives a strength of exactly 6";
  return {};
}

// The state of the world while a handler is still running. Comparing one snapshot with the next
// gives the order of the effects, which the end state alone cannot show.
struct Snap {
  std::string label;
  bool popup = false;
  float timeScale = 0;
  bool headOn = false;
  bool alive = false;
  int enemies = 0;
  bool scream = false;
  engine::Vec3 headAt;
};

TEST_F(FigureTest, AHeadShotRunsItsEffectsInOrderAndWinsTheLevel) {
  StartLevel("standoff");
  Frames(30);
  Ragdoll* r = rt->FindObject("Enemy")->GetComponent<Ragdoll>();
  ASSERT_EQ(lm->EnemiesAlive(), 1);
  ASSERT_TRUE(game::PlayerData::Instance()->slowMo) << "slow motion is on by default";
  // This template's probe reports "blood". Its root must still be named FX_Blood, because Effects
  // counts copies by that name further down.
  r->_blood = engine::Resources::LoadTemplate("figures/templates/ProbeBlood");
  ASSERT_TRUE(r->_blood);
  Object* marker = rt->CreateObject("Marker");
  marker->AddComponent<FigureProbe>()->label = "dependent";
  r->dependentObjects = {marker};
  Object* head = r->stickHead.get();

  std::vector<Snap> snaps;
  // The hook refers to locals of this test. The fixture's TearDown clears it before the runtime
  // goes down, so a probe switched off at that point cannot reach variables that are gone.
  FigureProbe::hook = [&](const std::string& label) {
    // The match is on the whole label, so "dependent off", sent when the marker is switched off,
    // still gets recorded.
    if (label == "dependent") return;  // its own creation
    snaps.push_back({label, engine::FindFirst<game::Popup>() != nullptr, engine::Time::timeScale(),
                     head->transform().parent() != nullptr, r->IsAlive(), lm->EnemiesAlive(),
                     Screaming(), head->transform().position()});
  };
  const engine::Vec3 aim = head->transform().position();
  Object* shot = Shot({aim.x - 2.5f, aim.y}, {18, 0});
  // The shot covers 2.5 units at 18 units a second in about 0.14 s, some 8 or 9 frames; 60 is only
  // a cap. Stopping at the frame of death keeps slow motion and the scream still running for the
  // checks below.
  for (int i = 0; i < 60 && r->IsAlive(); ++i) Frames(1);
  ASSERT_FALSE(r->IsAlive());
  for (auto& p : r->stickParts) {
    EXPECT_EQ(p->body->constraints(), engine::Constraints::None) << "limp";
    EXPECT_TRUE(engine::Physics::GetIgnoreCollision(*p->gameObject().GetComponent<engine::Shape>(),
                                                    *shot->GetComponent<engine::Shape>()))
        << p->gameObject().name() << ": the shot passes the rest of the figure";
  }
  // It would go on to the bystander behind and kill it too.
  rt->Destroy(shot);

  // Must be fatal: the checks below index the snapshots by position, and a missing or extra probe
  // call would shift them.
  ASSERT_EQ(snaps.size(), 3u);
  EXPECT_EQ(snaps[0].label, "blood");
  EXPECT_EQ(snaps[1].label, "popup");
  EXPECT_EQ(snaps[2].label, "dependent off");
  // The blood came first: nothing else had happened yet.
  EXPECT_FALSE(snaps[0].popup);
  EXPECT_FLOAT_EQ(snaps[0].timeScale, 1);
  EXPECT_TRUE(snaps[0].headOn && snaps[0].alive && !snaps[0].scream);
  // Then the pop-up, before slow motion, the tearing off and the death.
  EXPECT_FLOAT_EQ(snaps[1].timeScale, 1);
  EXPECT_TRUE(snaps[1].headOn && snaps[1].alive && !snaps[1].scream);
  // The death found slow motion on and the head off, and came before the scream.
  EXPECT_TRUE(snaps[2].popup);
  EXPECT_FLOAT_EQ(snaps[2].timeScale, 0.5f);
  EXPECT_FALSE(snaps[2].headOn);
  EXPECT_FALSE(snaps[2].alive);
  EXPECT_EQ(snaps[2].enemies, 1) << "dependents go before the count";
  EXPECT_FALSE(snaps[2].scream);
  EXPECT_TRUE(Screaming());

  auto* popup = engine::FindFirst<game::Popup>();
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->popupString, "Headshot!");
  // Compared with the head's place in the snapshot, since by now the head has come off and may
  // have moved.
  EXPECT_NEAR(popup->collisionPoint.x, snaps[1].headAt.x, 1e-5);
  EXPECT_NEAR(popup->collisionPoint.y, snaps[1].headAt.y + 1, 1e-5);
  EXPECT_FLOAT_EQ(popup->collisionPoint.z, 0);

  // The blood rides on the head and sprays away from where the shot came from.
  ASSERT_EQ(Effects(*head, "FX_Blood"), 1);
  for (engine::Transform* c : head->transform().children())
    if (c->gameObject().name() == "FX_Blood") {
      // The shot flew along +x, and an x of 0.95 allows the effect's right axis to lean about 18
      // degrees from that.
      EXPECT_GT(c->right().x, 0.95f);
    }

  Body* hb = head->GetComponent<Body>();
  EXPECT_TRUE(hb->detached);
  EXPECT_FALSE(hb->hJoint->enabled());
  EXPECT_FALSE(hb->hJoint->useLimits());
  EXPECT_EQ(hb->hJoint->connectedBody(), nullptr);
  EXPECT_FLOAT_EQ(hb->body->mass(), 2);
  // The physics step shrinks along with the time scale: 0.005 at scale 0.5 is still 0.01 s of real
  // time per step. Both must return to normal together, as checked after the three seconds below.
  EXPECT_FLOAT_EQ(engine::Time::fixedDeltaTime(), 0.005f);
  EXPECT_EQ(lm->EnemiesAlive(), 0);
  EXPECT_TRUE(lm->Completed());

  // The limp body and its head crash down hard; a dead figure is not counted again.
  RunFor(3);
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1) << "one second of slow motion is over";
  EXPECT_FLOAT_EQ(engine::Time::fixedDeltaTime(), 0.01f);
  EXPECT_EQ(lm->EnemiesAlive(), 0);
  EXPECT_LT(head->transform().position().y, 0.5f) << "the torn-off head fell";
  EXPECT_GT(engine::Vec3::Distance(head->transform().position(),
                                   Part(r, BodyTypes::Neck)->transform().position()),
            0.3f)
      << "and lies apart from its neck";
}

// The fields deadFirst and blood set the scene; popup and tornOff are the outcome expected from
// it.
struct ShotCase {
  const char* name;
  BodyTypes part;
  bool deadFirst;
  bool blood;
  bool popup;
  bool tornOff;
};
// GoogleTest finds this by overload and prints the case's name in messages instead of the raw
// bytes of the struct.
void PrintTo(const ShotCase& c, std::ostream* os) {
  *os << c.name;
}

class BulletHit : public FigureTest, public ::testing::WithParamInterface<ShotCase> {};

TEST_P(BulletHit, BloodDeathScreamAndOnlyALivingHeadComesOff) {
  const ShotCase& c = GetParam();
  StartLevel("figures", c.blood);
  game::PlayerData::Instance()->slowMo = false;
  Ragdoll* r = Spawn("Stickman", {0, 0.01f});
  Frames(30);
  // Set by hand so the count starts from a known value. A figure killed beforehand has already
  // taken it to 0, and the bullet must then leave it there rather than lower it to -1.
  lm->enemiesAlive = 1;
  if (c.deadFirst) r->SetIsAlive(false);
  ASSERT_EQ(lm->EnemiesAlive(), c.deadFirst ? 0 : 1);
  Body* target = Part(r, c.part);
  Object* parent = &target->transform().parent()->gameObject();
  const engine::Vec3 aim = target->transform().position();
  Shot({aim.x - 2.5f, aim.y}, {18, 0});
  // Waits for the scream and not for the death, because a figure that was dead from the start
  // gives no change in IsAlive to wait for.
  for (int i = 0; i < 40 && !Screaming(); ++i) Frames(1);

  ASSERT_TRUE(Screaming()) << "every bullet hit screams, dead or alive";
  EXPECT_FALSE(r->IsAlive());
  EXPECT_EQ(lm->EnemiesAlive(), 0) << "lowered once, by the living figure only";
  EXPECT_EQ(Effects(target->gameObject(), "FX_Blood"), c.blood ? 1 : 0);
  EXPECT_EQ(engine::FindFirst<game::Popup>() != nullptr, c.popup);
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1) << "slow motion is off in the options";
  EXPECT_EQ(target->detached, c.tornOff);
  EXPECT_EQ(target->transform().parent() == nullptr, c.tornOff);
  if (!c.tornOff) {
    EXPECT_EQ(&target->transform().parent()->gameObject(), parent);
  }
  for (auto& p : r->stickParts) EXPECT_EQ(p->body->constraints(), engine::Constraints::None);
  if (!c.blood) {
    RunFor(2);  // the limp figure crashes down: still no particles of any kind
    EXPECT_TRUE(engine::FindAll<engine::ParticleEffect>().empty());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BulletHit,
    ::testing::Values(ShotCase{"HeadOfTheLiving", BodyTypes::Head, false, true, true, true},
                      ShotCase{"HeadOfTheDead", BodyTypes::Head, true, true, false, false},
                      ShotCase{"FarArm", BodyTypes::LeftArm, false, true, false, false},
                      ShotCase{"HeadWithBloodOff", BodyTypes::Head, false, false, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Six sits exactly on the limit and must not kill, AboveSix is one float step in x faster and
// must, and Slow is so weak that only the other body's spin can matter.
enum class Speed { Six, AboveSix, Slow };

// The tag decides which rules apply: in the cases below, Ground and Obstacle make the part flash,
// Box can kill without a flash, and another figure's part tagged Enemy does neither.
struct KnockCase {
  const char* name;
  const char* tag;
  Speed speed;
  float spin;  // degrees per second of the other body (kinematic when turning)
  bool dies;
  bool flashes;
};
void PrintTo(const KnockCase& c, std::ostream* os) {
  *os << c.name;
}

class Knock : public FigureTest, public ::testing::WithParamInterface<KnockCase> {};

TEST_P(Knock, KillsAboveSixOrOnASpinningObstacle) {
  const KnockCase& c = GetParam();
  StartLevel("figures", false);
  // Without gravity the part keeps the velocity it was given until it touches. Any pull on the way
  // would spoil a strength that has to be exactly 6.
  engine::Physics::SetGravity({0, 0});
  Ragdoll* r = Spawn("figures/templates/OnePart", {0, 3});
  // Two, so that a kill leaves one and the count does not reach zero, which would win the level.
  lm->enemiesAlive = 2;
  Frames(1);
  Body* part = Part(r, BodyTypes::Torso);
  Object* other = Block("Other", c.tag, {-1, 3}, {0.4f, 0.4f},
                        c.spin != 0 ? BodyType::Kinematic : BodyType::Static);
  // Spins of 29 and 31 lie on either side of the limit, and the box's -31 shows that the direction
  // of turning does not matter. The ground at 100 shows that spin alone is harmless without the
  // right tag.
  other->GetComponent<engine::PhysicsBody>()->SetAngularVelocity(c.spin);
  const Vec2 v = c.speed == Speed::Slow ? Vec2{0.5f, 0} : StrengthSix(c.speed == Speed::AboveSix);
  part->body->SetVelocity(-v);
  // The slow part has at most 0.8 units to go to the block's near face, 1.6 s or 96 frames at 0.5
  // units a second, so 150 frames are enough. hitForce is the signal because some cases neither
  // kill nor flash.
  for (int i = 0; i < 150 && part->hitForce == 0; ++i) Frames(1);
  ASSERT_GT(part->hitForce, 0) << "no contact";

  // hitForce holds the squared relative speed and forceBounce scales it. The switch checks the
  // test's own premise first: if the contact came out at another strength, the outcome below would
  // prove nothing.
  const float s = part->hitForce * part->forceBounce;
  switch (c.speed) {
    case Speed::Six:
      ASSERT_EQ(s, 6.0f);
      break;
    case Speed::AboveSix:
      ASSERT_GT(s, 6.0f);
      break;
    case Speed::Slow:
      // The part's own speed gives only 0.25 * 0.2 = 0.05; the bound leaves room for the moving
      // surface of a turning body.
      ASSERT_LT(s, 2.0f);
      break;
  }
  EXPECT_EQ(!r->IsAlive(), c.dies);
  EXPECT_EQ(lm->EnemiesAlive(), c.dies ? 1 : 2);
  EXPECT_EQ(part->attack, c.flashes);
  if (c.dies) {
    EXPECT_EQ(part->body->constraints(), engine::Constraints::None) << "limp";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Knock,
    ::testing::Values(KnockCase{"GroundAtSix", "Ground", Speed::Six, 0, false, true},
                      KnockCase{"GroundAboveSix", "Ground", Speed::AboveSix, 0, true, true},
                      KnockCase{"ObstacleAtSix", "Obstacle", Speed::Six, 0, false, true},
                      KnockCase{"ObstacleAboveSix", "Obstacle", Speed::AboveSix, 0, true, true},
                      KnockCase{"BoxAboveSix", "Box", Speed::AboveSix, 0, true, false},
                      KnockCase{"OtherFigureAboveSix", "Enemy", Speed::AboveSix, 0, false, false},
                      KnockCase{"ObstacleSpinning31", "Obstacle", Speed::Slow, 31, true, false},
                      KnockCase{"ObstacleSpinning29", "Obstacle", Speed::Slow, 29, false, false},
                      KnockCase{"BoxSpinning31", "Box", Speed::Slow, -31, true, false},
                      KnockCase{"GroundSpinning100", "Ground", Speed::Slow, 100, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FigureTest, TheRedFlashRuns28WaitsAndAStrongTouchMeanwhileAddsNothing) {
  StartLevel("figures", true);
  engine::Physics::SetGravity({0, 0});
  Ragdoll* r = Spawn("figures/templates/OnePart", {0, 3});
  Frames(1);
  Body* part = Part(r, BodyTypes::Torso);
  Object* bone = part->bones[0].get();
  ASSERT_FALSE(bone->activeSelf()) << "bones are hidden at the start";
  Block("Wall", "Ground", {-1, 3}, {0.4f, 2});
  const Color c0 = part->sprite->color;
  ExpectNear(c0, Color{0.1f, 0.2f, 0.3f, 1});

  // The squared speed is 27.5, and 27.5 * 0.2 = 5.5 stays below the 6 that kills.
  part->body->SetVelocity({-std::sqrt(27.5f), 0});  // s = 5.5: a flash, no kill
  for (int i = 0; i < 60 && !part->attack; ++i) Frames(1);
  ASSERT_TRUE(part->attack);
  EXPECT_TRUE(r->IsAlive());
  ASSERT_EQ(Effects(part->gameObject(), "FX_Hit"), 1) << "the first strong touch throws particles";
  for (engine::Transform* t : part->transform().children())
    if (t->gameObject().name() == "FX_Hit") {
      // Depth -1 marks the particles of an impact; those of a kill come at depth 0, which the fire
      // test uses to tell them apart.
      EXPECT_FLOAT_EQ(t->position().z, -1);
    }

  std::vector<float> reds;
  int frames = 0;
  bool secondDone = false;
  while (part->attack && frames < 200) {
    const Color now = part->sprite->color;
    // A colour lasts about three frames, so a value is stored only when it differs from the last
    // one. Neighbouring steps differ by 0.025, which keeps repeats out and loses no step.
    if (reds.empty() || reds.back() != now.r) reds.push_back(now.r);
    EXPECT_FLOAT_EQ(now.g, c0.g);
    EXPECT_FLOAT_EQ(now.b, c0.b);
    EXPECT_TRUE(bone->activeSelf());
    if (frames == 20) {
      // Back off and knock again, strongly enough for particles, while the flash runs.
      part->body->SetPosition({0, 3});
      // From the centre the wall's near face is at most 0.8 away, reached in about 0.17 s at 4.74
      // units a second, long before the 1.4 s flash ends.
      part->body->SetVelocity({-std::sqrt(22.5f), 0});  // s = 4.5
    }
    // The first touch left 27.5 in hitForce, well outside this margin, so a value near 22.5 can
    // only come from the second knock.
    if (frames > 20 && std::fabs(part->hitForce - 22.5f) < 0.1f) secondDone = true;
    Frames(1);
    ++frames;
  }
  EXPECT_TRUE(secondDone) << "the second knock was felt";
  EXPECT_EQ(Effects(part->gameObject(), "FX_Hit"), 1) << "no particles while flashing";
  // Red climbs by 0.025 a step from 0.3 to 0.3 + 13 * 0.025 = 0.625, then falls from 0.6 to 0.275:
  // twice 14 colours. The check is fatal because the lines below index into the list.
  ASSERT_EQ(reds.size(), 28u) << "one colour per wait";
  EXPECT_FLOAT_EQ(reds.front(), 0.3f);
  EXPECT_NEAR(reds[13], 0.625f, 1e-5);
  EXPECT_FLOAT_EQ(reds[14], 0.6f);
  EXPECT_NEAR(reds.back(), 0.275f, 1e-5);
  const double seconds = frames / 60.0;
  EXPECT_GE(seconds, 1.4 - 1.0 / 60);
  // Each wait may end up to one frame late, so 28 waits may add 28/60 s, about 0.47, to the 1.4.
  EXPECT_LE(seconds, 1.4 + 28 * 1.0 / 60) << "28 waits of 0.05 s";
  ExpectNear(part->sprite->color, c0);
  EXPECT_TRUE(bone->activeSelf());
  // The flash does not hide the bones again: they stay switched on, but almost clear.
  EXPECT_NEAR(bone->GetComponent<engine::SpriteDrawer>()->color.a, 0.025f, 1e-6);
}

TEST_F(FigureTest, FireTurnsAPartOrangeAndTearsItOffTwoSecondsLater) {
  StartLevel("figures", true);
  engine::Physics::SetGravity({0, 0});
  Ragdoll* r = Spawn("figures/templates/OnePart", {0, 3});
  Frames(1);
  Body* part = Part(r, BodyTypes::Torso);
  Object* torch = rt->CreateObject("Torch");
  torch->SetTag("Fire");
  torch->transform().SetPosition({-1, 3, 0});
  auto* flame = torch->AddComponent<engine::ParticleEffect>();
  flame->direction = {1, 0};
  flame->spread = 4;
  flame->startSpeed = 6;
  flame->startLifetime = 1;
  flame->startSize = 0.05f;
  flame->rateOverTime = 60;
  // The part catches fire from particles that touch it, so the flame must collide. At speed 6 for
  // 1 s they can fly 6 units, and the part is 1 away.
  flame->collisionEnabled = true;
  flame->Play();
  for (int i = 0; i < 60 && !part->burning; ++i) Frames(1);
  ASSERT_TRUE(part->burning);
  ExpectNear(part->sprite->color, Color{0.9f, 0.6f, 0.3f, 1});
  // Taken in the frame the burning is first seen, so the two checks at 1.95 and 2.05 s bracket the
  // two seconds with three frames to spare on each side.
  const double lit = engine::Time::time();

  while (engine::Time::time() < lit + 1.95) Frames(1);
  EXPECT_FALSE(part->detached);
  while (engine::Time::time() < lit + 2.05) Frames(1);
  ASSERT_TRUE(part->detached);
  EXPECT_EQ(part->transform().parent(), nullptr);
  EXPECT_TRUE(r->IsAlive()) << "burning does not kill by itself";
  EXPECT_NEAR(part->body->velocity().x, 0, 1e-4) << "a part at rest is kicked straight up";
  // With gravity off, the kick is still whole when it is read a few frames later.
  EXPECT_NEAR(part->body->velocity().y, 8, 1e-4);
  EXPECT_FLOAT_EQ(part->body->mass(), 2);

  // A flash on a burning part shows the bones, clear, and stops there for good.
  ASSERT_TRUE(part->CallOperation("Redness"));
  // The flag stays set after this stopped flash. That matters below: while it is set, a strong
  // touch throws no impact particles.
  EXPECT_TRUE(part->attack);
  Object* bone = part->bones[0].get();
  EXPECT_TRUE(bone->activeSelf());
  ExpectNear(bone->GetComponent<engine::SpriteDrawer>()->color, Color{0, 0, 0, 0});
  ExpectNear(part->sprite->color, Color{0.9f, 0.6f, 0.3f, 1});

  // Flying up at 8 units a second it meets the ceiling hard: a torn-off part still
  // counts for its figure. The kill's particles come (at depth 0); impact ones do not.
  Block("Ceiling", "Ground", {0, 5}, {4, 0.4f});
  // Meeting the ceiling at 8 units a second gives 64 * 0.2 = 12.8, well above 6.
  for (int i = 0; i < 60 && r->IsAlive(); ++i) Frames(1);
  EXPECT_FALSE(r->IsAlive());
  EXPECT_TRUE(part->attack);
  int atZero = 0, atMinusOne = 0;
  for (engine::Transform* t : part->transform().children()) {
    if (t->gameObject().name() != "FX_Hit") continue;
    (t->position().z == 0 ? atZero : atMinusOne) += 1;
  }
  EXPECT_EQ(atZero, 1);
  EXPECT_EQ(atMinusOne, 0);
}

TEST_F(FigureTest, BreakingAPartWhoseParentCameOffDoesNothing) {
  StartLevel();
  Ragdoll* r = Spawn("Stickman", {0, 0.01f});
  RunFor(1);
  Body* arm = Part(r, BodyTypes::RightArm);
  Body* hand = Part(r, BodyTypes::RightHand);
  arm->BreakPart();
  // Breaking the arm marks the hand as detached too, though the hand keeps its joint, parent and
  // mass. That mark is what the second BreakPart call meets.
  EXPECT_TRUE(arm->detached && hand->detached);
  EXPECT_EQ(arm->transform().parent(), nullptr);
  EXPECT_FALSE(arm->hJoint->enabled());
  EXPECT_FLOAT_EQ(arm->body->mass(), 2);
  // Read straight after the call with no frame in between, so gravity has not yet slowed it; the
  // margin covers what little the standing arm was moving.
  EXPECT_NEAR(arm->body->velocity().y, 8, 0.05f) << "kicked upwards";

  hand->BreakPart();
  EXPECT_EQ(hand->transform().parent(), &arm->transform()) << "the arm keeps its hand";
  EXPECT_TRUE(hand->hJoint->enabled());
  // A part that breaks off gets mass 2, so an unchanged 0.5 shows that the call left the hand
  // alone.
  EXPECT_FLOAT_EQ(hand->body->mass(), 0.5f);
  arm->BreakPart();  // and the arm itself only once
  EXPECT_EQ(arm->transform().parent(), nullptr);
  EXPECT_TRUE(r->IsAlive());
}

}  // namespace
}  // namespace figures_test
