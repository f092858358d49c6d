// Explosives, crates and boxes on the real physics with the shipped templates: what a
// blast reaches and how it pushes, kills and breaks, the chain reaction's timing, and
// which contacts set a charge off or break a crate.

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_system.hpp"
#include "engine/core/time.hpp"
#include "game/explosives/destructable_object.hpp"
#include "game/explosives/explosive.hpp"
#include "ragdoll_fixture.hpp"

namespace figures_test {
namespace {

using engine::Object;
using engine::PhysicsBody;
using engine::Vec2;
using game::Explosive;

// Sets off charges, rockets, crates and boxes in real physics steps and judges the outcome from
// body velocities, object counts, playing sounds and whether an engine::Ref still holds. SetUp
// starts the level and lets its two figures settle; the tests then place their own objects with
// Charge, Probe and Block, many of them well away from the figures. Kills, sounds and effects are
// expected as soon as Explode returns, whereas pushes and removals show after the next frame. That
// is why many checks come in two groups around a Frames call.
class ExplosiveTest : public FigureTest {
 protected:
  void SetUp() override {
    FigureTest::SetUp();
    StartLevel("explosives");
    Frames(20);  // the figures settle on the floor
    enemy = rt->FindObject("Enemy")->GetComponent<game::Ragdoll>();
    bystander = rt->FindObject("Bystander")->GetComponent<game::Ragdoll>();
  }

  // Gives null when the template cannot be instantiated or carries no Explosive. The component
  // belongs to its object and goes with it after the blast, so a test that looks at it across
  // frames keeps an engine::Ref instead of this pointer.
  Explosive* Charge(Vec2 at, const std::string& templ = "TNT") {
    Object* o = engine::Instantiate(templ, engine::Vec3{at.x, at.y, 0}, engine::Quat{});
    return o ? o->GetComponent<Explosive>() : nullptr;
  }
  // A free body of mass 1 out of gravity's reach, to read a blast's push from.
  PhysicsBody* Probe(Vec2 at) {
    Object* o = Block("Probe", "Untagged", at, {0.2f, 0.2f}, engine::BodyType::Dynamic);
    auto* b = o->GetComponent<PhysicsBody>();
    // With gravity on, the velocity after a step would mix the fall with the push, and the exact
    // figures expected below would not hold.
    b->SetGravityScale(0);
    return b;
  }
  // Objects already marked destroyed are left out although they stay listed until the frame ends,
  // so the count is right even between a blast and the next frame.
  static int Count(const std::string& name) {
    int n = 0;
    for (Object* o : engine::Runtime::Current().AllObjects())
      if (!o->IsDestroyed() && o->name() == name) ++n;
    return n;
  }
  // Matching by prefix counts clips that share a beginning together, as "scream_" does. Sounds
  // that have ended are no longer listed, so the tests ask right after the event.
  static int Playing(const std::string& prefix) {
    const auto all = engine::Audio::Playing();
    return static_cast<int>(std::count_if(all.begin(), all.end(), [&](const auto& p) {
      return p.clip.starts_with(prefix);
    }));
  }

  // Two figures stand in the level but EnemiesAlive() starts at 1: this one counts as an enemy,
  // the bystander does not.
  game::Ragdoll* enemy = nullptr;
  game::Ragdoll* bystander = nullptr;
};

TEST_F(ExplosiveTest, ABlastPushesEveryBodyInRangeUpAndOutWhateverTheDistance) {
  // Far from the figures, in the air, before any step: positions are exact.
  const Vec2 c{30, 6};
  Explosive* e = Charge(c);
  ASSERT_NE(e, nullptr);
  e->rbody->SetGravityScale(0);
  // The distance of exactly 5 must count as inside and 5.01 as outside. The probe at (-3, 4) is
  // also at 5, since 9 + 16 = 25, but on a slant, so both components of its direction are tested.
  PhysicsBody* atRadius = Probe({c.x + 5, c.y});
  PhysicsBody* justOut = Probe({c.x - 5.01f, c.y});
  PhysicsBody* below = Probe({c.x, c.y - 2});
  PhysicsBody* leftUp = Probe({c.x - 3, c.y + 4});
  // The blast removes the charge at the end of the frame. The Ref turns false then, while the
  // plain pointer e would be left dangling.
  engine::Ref<Explosive> ref = e;
  e->Explode();
  EXPECT_TRUE(e->Exploded());
  EXPECT_TRUE(ref) << "still there until the end of the frame";
  Frames(1, 0.01);
  EXPECT_FALSE(ref);

  // Force d x 200 for one step of 0.01 s on a mass of 1: a velocity of 2 x d.
  struct Case { const char* what; PhysicsBody* b; Vec2 v; };
  for (const Case& k : {Case{"exactly at the radius, to the right: d = (1, 0.5)", atRadius, {2, 1}},
                        Case{"just outside", justOut, {0, 0}},
                        Case{"straight below: d = (+0.5, 0.5)", below, {1, 1}},
                        Case{"up and left, also at the radius: d = (-0.6, 0.8) kept", leftUp, {-1.2f, 1.6f}}}) {
    // Worked through for the first probe: the direction (1, 0) has its y raised to 0.5, the force
    // is (200, 100), and 0.01 s on mass 1 gives (2, 1). The probe straight below shows that a
    // downward direction is turned upwards.
    EXPECT_NEAR(k.b->velocity().x, k.v.x, 1e-3) << k.what;
    EXPECT_NEAR(k.b->velocity().y, k.v.y, 1e-3) << k.what;
  }
  EXPECT_EQ(Count("FX_Explosion"), 1);
}

TEST_F(ExplosiveTest, TwoCallsInOneFrameAreTwoWholeBlasts) {
  const Vec2 c{30, 6};
  Explosive* e = Charge(c);
  e->rbody->SetGravityScale(0);
  PhysicsBody* p = Probe({c.x + 2, c.y});
  e->Explode();
  // The charge still exists until the frame ends, so a second call is carried out in full. Both
  // forces add up before the step: 2 x 200 x 0.01 = 4 sideways and 2 x 100 x 0.01 = 2 upwards.
  e->Explode();
  Frames(1, 0.01);
  EXPECT_NEAR(p->velocity().x, 4, 1e-3) << "two pushes of (200, 100)";
  EXPECT_NEAR(p->velocity().y, 2, 1e-3);
  EXPECT_EQ(Count("FX_Explosion"), 2);
  EXPECT_EQ(Playing("explosion"), 2);
}

TEST_F(ExplosiveTest, AnEnemyInRangeDiesOnceWithAnImpactEffectPerPartAndTheBystanderIsOnlyPushed) {
  ASSERT_EQ(lm->EnemiesAlive(), 1);
  ASSERT_TRUE(enemy->IsAlive());
  Explosive* e = Charge({0, 0.5f});
  // Distances are taken from where the body really is, with the same inclusive comparison the
  // blast is held to, so partsInRange can be matched exactly with the number of effects.
  const Vec2 c = e->rbody->position();
  int partsInRange = 0;
  for (auto& part : enemy->stickParts)
    if ((part->body->position() - c).Magnitude() <= e->explosionRadius) ++partsInRange;
  ASSERT_GT(partsInRange, 5) << "the whole figure stands within the radius";
  std::vector<Vec2> npcBefore;
  // A settled figure may still have small velocities, so the push is judged against these values
  // and not against zero.
  for (auto& part : bystander->stickParts) npcBefore.push_back(part->body->velocity());

  e->Explode();
  // No frame has run since Explode, so the death, the enemy count, the scream and the effects must
  // all happen within the call itself.
  EXPECT_FALSE(enemy->IsAlive());
  EXPECT_EQ(lm->EnemiesAlive(), 0) << "one death for the whole figure";
  EXPECT_EQ(Playing("scream_"), 1);
  int effects = 0;
  for (auto& part : enemy->stickParts) effects += Effects(part->gameObject(), "FX_Hit");
  EXPECT_EQ(effects, partsInRange);
  for (auto& part : enemy->stickParts)
    EXPECT_EQ(part->body->constraints(), engine::Constraints::None) << "limp";

  // The bystander's push becomes a velocity only in a physics step, hence the frame before its
  // parts are compared.
  Frames(1, 0.01);
  EXPECT_TRUE(bystander->IsAlive()) << "a bystander is not killed by the blast itself";
  for (size_t i = 0; i < bystander->stickParts.size(); ++i) {
    auto& part = bystander->stickParts[i];
    EXPECT_EQ(Effects(part->gameObject(), "FX_Hit"), 0);
    EXPECT_GT(part->body->velocity().y, npcBefore[i].y) << part->gameObject().name() << " pushed up";
  }
}

TEST_F(ExplosiveTest, WithBloodOffAKillShowsNoImpactEffects) {
  // This has to be set before the blast, because the effects are created during Explode.
  game::PlayerData::Instance()->blood = false;
  Charge({0, 0.5f})->Explode();
  EXPECT_FALSE(enemy->IsAlive());
  int effects = 0;
  for (auto& part : enemy->stickParts) effects += Effects(part->gameObject(), "FX_Hit");
  EXPECT_EQ(effects, 0);
}

// Game time at which each charge went off, frame by frame.
std::vector<double> ExplodedAt(const std::vector<Explosive*>& row, std::function<void()> frame) {
  // A value of -1 stays for a charge that has not gone off within the 120 frames, which callers
  // test with at[i] >= 0.
  std::vector<double> at(row.size(), -1);
  std::vector<engine::Ref<Explosive>> refs(row.begin(), row.end());
  for (int f = 0; f < 120; ++f) {
    // Looking before running the frame lets a charge that exploded before the call get the
    // starting time. An empty Ref counts as exploded too, since a charge may go off and be removed
    // within one frame.
    for (size_t i = 0; i < refs.size(); ++i)
      if (at[i] < 0 && (!refs[i] || refs[i]->Exploded())) at[i] = engine::Time::time();
    frame();
  }
  return at;
}

TEST_F(ExplosiveTest, ARowGoesOffOneLinkPerTenthOfASecond) {
  std::vector<Explosive*> row;
  for (int i = 0; i < 5; ++i) {
    row.push_back(Charge({20.0f + 2 * i, 0.5f}));
    // Neighbours are 2 apart and the next but one 4, so with 2.5 each link can be set off only by
    // the one beside it, and the delays follow one another.
    row.back()->explosionRadius = 2.5f;  // each reaches its neighbours only
  }
  Frames(10);  // resting on the floor, gently: nothing goes off
  for (Explosive* e : row) ASSERT_FALSE(e->Exploded());
  row[0]->Explode();
  const double t0 = engine::Time::time();
  const auto at = ExplodedAt(row, [&] { Frames(1); });
  for (int i = 1; i < 5; ++i) {
    ASSERT_GE(at[i], 0) << "link " << i << " went off";
    // The delay may run out between two frames and is then noticed up to one frame late, so a link
    // takes from 0.1 to about 0.117 s. Four links come to at most about 0.467 s, which fits the
    // total of 0.5 checked below.
    EXPECT_GE(at[i] - at[i - 1], 0.1 - 1e-6) << "link " << i;
    EXPECT_LE(at[i] - at[i - 1], 0.1 + 1.0 / 60 + 1e-6) << "link " << i;
  }
  EXPECT_LE(at[4] - t0, 0.5 + 1e-6);
}

TEST_F(ExplosiveTest, TheSecondOfAPairNoLongerFindsTheFirstAndRemovedEntriesAreSkipped) {
  Explosive* a = Charge({20, 0.5f});
  Explosive* b = Charge({22, 0.5f});
  Explosive* c = Charge({23.5f, 0.5f});
  // Too small to reach either neighbour, so this charge could not disturb the order even if it
  // went off.
  c->explosionRadius = 0.1f;
  Frames(5);
  std::vector<std::string> blasts;  // whose blast, in order
  engine::Ref<Explosive> second = b;
  for (Explosive* e : {a, b}) {
    e->explosionTemplate = engine::Resources::LoadTemplate("figures/templates/ProbeBlast");
    ASSERT_TRUE(e->explosionTemplate);
  }
  FigureProbe::hook = [&](const std::string&) {
    // The second charge must be marked as exploded, and still exist, at the moment its effect
    // appears; otherwise its blast would be noted as "first".
    blasts.push_back(second && second->Exploded() ? "second" : "first");
  };
  a->Explode();
  ASSERT_EQ(a->explosivesInRange.size(), 2u);
  // Destroyed after it was entered in a's list, so the chain meets an entry whose object is gone
  // and must pass over it.
  engine::Destroy(&c->gameObject());  // gone before the chain comes
  // Three frames are 0.05 s, before the delay ends; the five after them bring it to about 0.133 s,
  // past it. The further twenty leave time for a second chain to show if b had found a again.
  Frames(3);
  EXPECT_TRUE(second && !second->Exploded()) << "not before 0.1 s";
  Frames(5);
  EXPECT_FALSE(second) << "set off by the chain, then removed";
  Frames(20);
  ASSERT_EQ(blasts.size(), 2u) << "the first blast, the second; the removed third is skipped";
  EXPECT_EQ(blasts[1], "second");
  EXPECT_EQ(Count("FX_Explosion"), 2) << "the first is not found again by the second";
}

// One contact to try: a charge with ownTag moves down at speed onto a block with otherTag. The
// squared speed is expected as hitForce in every row, whether or not the charge goes off.
struct Touch {
  const char* what;
  const char* otherTag;
  float speed;          // of the falling charge straight down, squared speed = speed^2
  const char* ownTag;   // the charge's own tag
  bool goesOff;
};

TEST_F(ExplosiveTest, WhichContactsSetAChargeOff) {
  // The smallest float above 10. Its square is still above 100 after rounding, which the next line
  // confirms, so this row and the one at exactly 10 show that the limit itself does not set a
  // charge off.
  const float above100 = std::nextafter(10.0f, 11.0f);
  ASSERT_GT(above100 * above100, 100.0f);
  int lane = 0;
  for (const Touch& k : {Touch{"ground at exactly 100", "Ground", 10, "TNT", false},
                         Touch{"ground just above 100", "Ground", above100, "TNT", true},
                         Touch{"obstacle above 100", "Obstacle", 11, "TNT", true},
                         Touch{"enemy above 100", "Enemy", 11, "TNT", true},
                         Touch{"a crate, however hard", "Box", 15, "TNT", false},
                         Touch{"border, gently", "Border", 0.5f, "TNT", true},
                         Touch{"a rocket, gently", "Rocket", 0.5f, "TNT", true},
                         Touch{"a rocket touching anything", "Untagged", 0.5f, "Rocket", true}}) {
    // Lanes lie 4 apart, from -30 to -2, and the blast radius is cut to 0.5 below, so one row's
    // blast does not touch another's block.
    const float x = -30.0f + 4 * lane++;
    Block("Target", k.otherTag, {x, 10}, {2, 0.2f});
    Explosive* e = Charge({x, 10.6f});
    e->gameObject().SetTag(k.ownTag);
    e->explosionRadius = 0.5f;
    e->explosionTemplate = engine::Resources::LoadTemplate("figures/templates/ProbeBlast");
    // The charge must arrive with exactly the speed it was given; gravity would speed it up and
    // push the row at exactly 100 over the limit.
    e->rbody->SetGravityScale(0);
    // Starting from a constraint that is not None gives the later check something to see: a touch
    // must clear it.
    e->rbody->SetConstraints(engine::Constraints::FreezeRotation);
    e->rbody->SetVelocity({0, -k.speed});
    engine::Ref<Explosive> ref = e;
    // A squared speed cannot be negative, so -1 stands for no blast at all.
    float forceAtBlast = -1;
    FigureProbe::hook = [&](const std::string&) { forceAtBlast = ref->hitForce; };
    // Stops at the first touch, when hitForce leaves zero, or when the charge is gone. At a speed
    // of 0.5 it covers at most half a unit in these 60 frames, which is why it starts close above
    // the block.
    for (int i = 0; i < 60 && ref && ref->hitForce == 0; ++i) Frames(1);
    EXPECT_EQ(forceAtBlast >= 0, k.goesOff) << k.what;
    EXPECT_EQ(!ref, k.goesOff) << k.what << ": a charge that went off is removed";
    const float force = ref ? ref->hitForce : forceAtBlast;
    EXPECT_NEAR(force, k.speed * k.speed, 1e-4) << k.what;
    if (ref) {
      EXPECT_EQ(ref->rbody->constraints(), engine::Constraints::None)
          << k.what << ": a touch frees the charge";
    }
  }
}

TEST_F(ExplosiveTest, AHeldRocketWaitsInTheAirUntilSomethingTouchesIt) {
  Explosive* r = Charge({25, 4}, "Rocket");
  ASSERT_NE(r, nullptr);
  Frames(60);
  EXPECT_FALSE(r->Exploded());
  EXPECT_NEAR(r->rbody->position().y, 4, 1e-4) << "held still";
  Object* crate = engine::Instantiate("Crate", engine::Vec3{25, 5.5f, 0}, engine::Quat{});
  ASSERT_NE(crate, nullptr);
  engine::Ref<Explosive> ref = r;
  // The blast may be seen either as a flag or as an empty Ref, depending on when in the frame the
  // touch comes, so both end the loop.
  for (int i = 0; i < 60 && ref && !ref->Exploded(); ++i) Frames(1);
  EXPECT_TRUE(!ref || ref->Exploded()) << "a falling crate sets the rocket off";
}

TEST_F(ExplosiveTest, CratesBreakInABlastAndOnFireOrABorder) {
  engine::Ref<Object> inRange = engine::Instantiate("Crate", engine::Vec3{22, 0.5f, 0}, engine::Quat{});
  engine::Ref<Object> outOfRange = engine::Instantiate("Crate", engine::Vec3{28, 0.5f, 0}, engine::Quat{});
  Frames(5);
  // The charge's default radius is 5: the crate 2 away breaks and the one 8 away stays.
  Charge({20, 0.5f})->Explode();
  EXPECT_EQ(Playing("crate_break"), 1);
  EXPECT_EQ(Count("FX_Box"), 1) << "its splinters";
  Frames(1);
  EXPECT_FALSE(inRange);
  EXPECT_TRUE(outOfRange);

  for (const char* tag : {"Fire", "Border"}) {
    const float x = std::string(tag) == "Fire" ? -25.0f : -20.0f;
    Block(tag, tag, {x, 3}, {2, 0.2f});
    Object* crate = engine::Instantiate("Crate", engine::Vec3{x, 4.5f, 0}, engine::Quat{});
    engine::Ref<Object> ref = crate;
    for (int i = 0; i < 90 && ref && !ref->IsDestroyed(); ++i) Frames(1);
    EXPECT_TRUE(!ref || ref->IsDestroyed()) << "a crate landing on " << tag << " breaks";
  }
  // Dropped from the same height as the two before but with no block at 3 to stop it, this crate
  // falls further and still has to survive.
  engine::Ref<Object> safe = engine::Instantiate("Crate", engine::Vec3{-30, 4.5f, 0}, engine::Quat{});
  Frames(90);
  EXPECT_TRUE(safe) << "landing on the ground does not";
}

TEST_F(ExplosiveTest, ACrateWithoutItsEffectBreaksQuietlyOfItsEffect) {
  engine::Ref<Object> crate = engine::Instantiate("Crate", engine::Vec3{22, 0.5f, 0}, engine::Quat{});
  // Emptying the template must cost no more than the splinters: the crate still goes and its sound
  // still plays.
  crate->GetComponent<game::DestructableObject>()->destructedParticles = {};
  crate->GetComponent<game::DestructableObject>()->DestroyObject();
  Frames(1);
  EXPECT_FALSE(crate);
  EXPECT_EQ(Count("FX_Box"), 0);
  EXPECT_EQ(Playing("crate_break"), 1);
}

TEST_F(ExplosiveTest, ABoxGoesWithTheSharedEffectBehindIt) {
  engine::Ref<Object> o = Block("Box", "Box", {24, 2}, {1, 1});
  // Block takes a flat position, so the depth is set afterwards. A depth of 3 makes the shift of
  // the effect to 2 visible.
  o->transform().SetPosition({24, 2, 3});
  o->AddComponent<game::Box>();
  // The message is sent by name, so a true result shows that game::Box answers to it.
  ASSERT_TRUE(o->SendMessage("DestroyBox", {}, true));
  Object* fx = rt->FindObject("FX_Box");
  ASSERT_NE(fx, nullptr);
  EXPECT_NEAR(fx->transform().position().x, 24, 1e-5);
  EXPECT_NEAR(fx->transform().position().z, 2, 1e-5) << "one unit nearer the camera";
  Frames(1);
  EXPECT_FALSE(o);
}

}  // namespace
}  // namespace figures_test
