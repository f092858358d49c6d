// Hanging figures on the real physics: a ragdoll spawner hangs one figure by both hands
// from its anchor, lets it go and hangs another, keeps the bystanders' clinging flags,
// and copes with a missing template, spawn point or figure. The count of enemies alive
// follows the figures these weapons bring into a level: spawned, fired and bystanders.

#include "engine/physics/fixed_joint.hpp"
#include "game/explosives/cannon.hpp"
#include "game/mechanisms/triggers.hpp"
#include "game/ragdoll/ragdoll_spawner.hpp"
#include "weapons_fixture.hpp"

namespace weapons_test {
namespace {

using game::Cannon;
using game::Ragdoll;
using game::RagdollSpawner;

class HangingTest : public WeaponTest {
 protected:
  // A beam at (0, 5) and a spawner with a spawn point under it.
  RagdollSpawner* MakeSpawner(const std::string& templ = "Stickman", bool autoSpawn = false, bool child = true) {
    beam = Kinematic("Beam", "Obstacle", {0, 5.2f}, {3, 0.3f});
    Object* o = rt->CreateObject("Spawner");
    o->transform().SetPosition({0, 3, 0});
    if (child) {
      Object* p = rt->CreateObject("SpawnPoint", &o->transform());
      p->transform().SetLocalPosition({0, 0.8f, 0});
    }
    auto* s = o->AddComponent<RagdollSpawner>();
    if (!templ.empty()) s->ragdollTemplate = Named(templ);
    s->anchorBody = BodyOf(beam);
    s->autoSpawn = autoSpawn;
    return s;
  }
  static Ragdoll* Held(RagdollSpawner* s) {
    return s->ragdoll ? s->ragdoll->GetComponent<Ragdoll>() : nullptr;
  }
  // Both grips on and holding the beam.
  void ExpectHanging(Ragdoll* r) {
    ASSERT_NE(r, nullptr);
    for (engine::FixedJoint* g : {r->stickArmLeft.get(), r->stickArmRight.get()}) {
      ASSERT_NE(g, nullptr);
      EXPECT_TRUE(g->enabled());
      EXPECT_TRUE(g->isActive());
      EXPECT_EQ(g->connectedBody(), BodyOf(beam));
    }
  }
  Object* beam = nullptr;
};

TEST_F(HangingTest, AutoSpawnHangsExactlyOneFigureByBothHandsThatStaysUp) {
  InLevel();
  RagdollSpawner* s = MakeSpawner("Stickman", true);
  Steps(1);
  Ragdoll* r = Held(s);
  ExpectHanging(r);
  EXPECT_TRUE(s->hasStick);
  EXPECT_TRUE(r->isClinging);
  EXPECT_EQ(r->transform().parent(), &s->spawnPos->transform());
  EXPECT_FALSE(Part(r, game::BodyTypes::Torso)->gameObject().GetComponent<PhysicsBody>()->isKinematic());
  const float y0 = r->stickHead->transform().position().y;
  s->SpawnRagdoll();
  EXPECT_EQ(Live("Stickman"), 1);
  Steps(200);
  // Two seconds on, still hanging where it was hung (a falling figure would be on the floor).
  ExpectHanging(r);
  EXPECT_GT(r->stickHead->transform().position().y, y0 - 0.6f);
  EXPECT_GT(r->stickHead->transform().position().y, 2.5f);
}

TEST_F(HangingTest, LetGoTheFirstStillHangsByItsGripsAndASecondIsHung) {
  InLevel();
  RagdollSpawner* s = MakeSpawner();
  Steps(1);
  s->SpawnRagdoll();
  Ragdoll* first = Held(s);
  ASSERT_NE(first, nullptr);
  Steps(30);
  s->DeleteRagdoll();
  EXPECT_FALSE(s->hasStick);
  EXPECT_FALSE(first->isClinging);
  EXPECT_EQ(first->transform().parent(), nullptr);
  s->SpawnRagdoll();
  Ragdoll* second = Held(s);
  ASSERT_NE(second, first);
  EXPECT_EQ(Live("Stickman"), 2);
  Steps(100);
  ExpectHanging(first);
  ExpectHanging(second);
}

TEST_F(HangingTest, LettingGoSoonAfterASpawnLetsBystandersClingOnlyUntilTheSpawnsHalfSecond) {
  InLevel();
  Ragdoll* npc = Spawn("StickmanNPC", {5, 0.01f});
  Ragdoll* enemy = Spawn("Stickman", {-5, 0.01f});
  npc->hanging = enemy->hanging = true;
  RagdollSpawner* s = MakeSpawner();
  Steps(1);
  s->SpawnRagdoll();
  Steps(20);
  s->DeleteRagdoll();
  EXPECT_TRUE(npc->canCling);
  EXPECT_FALSE(enemy->canCling);  // only bystanders
  Steps(40);
  EXPECT_FALSE(npc->canCling);
}

TEST_F(HangingTest, WhatItDoesWithoutItsPieces) {
  InLevel();
  testing_support::LogCapture log;
  struct Case {
    const char* what;
    std::string templ;
    bool child;
    int figures;
    const char* warning;
  } cases[] = {
      {"no template", "", true, 0, "no ragdollTemplate"},
      {"a template without a ragdoll", "Crate", true, 0, "has no Ragdoll"},
      {"no spawn point", "Stickman", false, 1, "no child spawn point"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    log.lines.clear();
    RagdollSpawner* s = MakeSpawner(c.templ, true, c.child);
    Steps(1);
    EXPECT_EQ(Live("Stickman"), c.figures);
    EXPECT_EQ(Live("Crate"), 0);
    EXPECT_EQ(s->hasStick, c.figures > 0);
    EXPECT_TRUE(log.Contains(c.warning));
    if (c.figures) {
      // At the spawner's own place.
      EXPECT_EQ(s->spawnPos.get(), &s->gameObject());
      EXPECT_NEAR(Held(s)->transform().position().y, 3, 1e-3);
      engine::Runtime::Current().DestroyImmediate(&Held(s)->gameObject());
    }
    engine::Runtime::Current().DestroyImmediate(&s->gameObject());
    engine::Runtime::Current().DestroyImmediate(beam);
  }
}

TEST_F(HangingTest, LettingGoOfNothingDoesNothingAndARemovedFigureFreesTheSpawner) {
  InLevel();
  RagdollSpawner* s = MakeSpawner();
  Steps(1);
  s->DeleteRagdoll();  // never spawned
  EXPECT_FALSE(s->hasStick);
  s->SpawnRagdoll();
  engine::Runtime::Current().DestroyImmediate(&Held(s)->gameObject());
  s->DeleteRagdoll();  // the figure is gone
  EXPECT_TRUE(s->hasStick);
  s->SpawnRagdoll();  // nothing is held any more: a new one hangs
  EXPECT_EQ(Live("Stickman"), 1);
  ExpectHanging(Held(s));
}

// The shipped spawner hung from a rope as docs/levels.md tells: cutting the rope lets
// the figure fall with the rope's end still in its hands.
TEST_F(HangingTest, TheShippedSpawnerHangsItsEnemyFromARopeThatACutLetsFall) {
  InLevel();
  Object* rig = engine::Instantiate(Inline(R"({"name": "Rig", "children": [
      {"id": "rope", "name": "Rope", "template": "Rope", "position": [0, 7, 0]},
      {"name": "Hanger", "template": "HangingEnemySpawner", "position": [0, 4.5, 0],
       "overrides": {"": {"components": {"RagdollSpawner": {"anchorBody": {"ref": "rope/Seg5"}}}},
                     "Beam": {"active": false}}}]})"),
                                    nullptr);
  ASSERT_NE(rig, nullptr);
  Steps(1);
  auto* s = rig->GetComponentInChildren<RagdollSpawner>();
  ASSERT_NE(s, nullptr);
  Object* seg5 = Child(*rig, "Rope/Seg5");
  ASSERT_NE(seg5, nullptr);
  beam = seg5;  // what the hands must hold
  Ragdoll* r = Held(s);
  ExpectHanging(r);
  Steps(150);
  const float hung = r->stickHead->transform().position().y;
  EXPECT_GT(hung, 3.0f);
  game::RopeCutter::Cut(*Child(*rig, "Rope/Seg2"));
  Steps(150);
  EXPECT_LT(r->stickHead->transform().position().y, hung - 1.5f);
}

// ---- the count of enemies alive ----

TEST_F(HangingTest, SpawnedAndFiredEnemiesCountWhenTheyAppearAndBystandersNever) {
  StartLevel("explosives");  // one enemy, one bystander
  Frames(2);
  ASSERT_EQ(lm->EnemiesAlive(), 1);

  RagdollSpawner* s = MakeSpawner("Stickman", true);
  Steps(1);
  EXPECT_EQ(lm->EnemiesAlive(), 2);

  Object* co = WithMuzzle("Cannon", {6, 3});
  auto* cannon = co->AddComponent<Cannon>();
  cannon->spawnPosition = &co->transform().GetChild(0)->gameObject();
  cannon->objectTemplate = Named("Stickman");
  cannon->power = 10;
  cannon->speed = 60;
  cannon->shotsNumber = 1;
  Object* npcCannonObj = WithMuzzle("NpcCannon", {-6, 3});
  auto* npcCannon = npcCannonObj->AddComponent<Cannon>();
  npcCannon->spawnPosition = &npcCannonObj->transform().GetChild(0)->gameObject();
  npcCannon->objectTemplate = Named("StickmanNPC");
  npcCannon->speed = 60;
  npcCannon->shotsNumber = 1;
  Steps(110);
  ASSERT_TRUE(cannon->obj);
  ASSERT_TRUE(npcCannon->obj);
  EXPECT_EQ(lm->EnemiesAlive(), 3);

  // Bystanders' deaths change nothing; each enemy's lowers the count once.
  npcCannon->obj->GetComponent<Ragdoll>()->SetIsAlive(false);
  EXPECT_EQ(lm->EnemiesAlive(), 3);
  cannon->obj->GetComponent<Ragdoll>()->SetIsAlive(false);
  cannon->obj->GetComponent<Ragdoll>()->SetIsAlive(false);
  EXPECT_EQ(lm->EnemiesAlive(), 2);
  Held(s)->SetIsAlive(false);
  EXPECT_EQ(lm->EnemiesAlive(), 1);
  EXPECT_FALSE(lm->Completed());
  rt->FindObject("Enemy")->GetComponent<Ragdoll>()->SetIsAlive(false);
  EXPECT_EQ(lm->EnemiesAlive(), 0);
  EXPECT_TRUE(lm->Completed());
}

// Fired figures are never timed out; removed on purpose (destroyObj), a living enemy
// leaves the count.
TEST_F(HangingTest, FiredEnemiesStayUntilTheCannonRemovesThemAndThenLeaveTheCount) {
  StartLevel("explosives");
  Frames(2);
  ASSERT_EQ(lm->EnemiesAlive(), 1);
  struct Case {
    bool destroyObj;
    int aliveAfter;  // counted enemies 3 s after the shot
  } cases[] = {{false, 2}, {true, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.destroyObj);
    Object* co = WithMuzzle("Cannon", {6, 0.01f});  // on the floor: no fall to die of
    auto* cannon = co->AddComponent<Cannon>();
    cannon->spawnPosition = &co->transform().GetChild(0)->gameObject();
    cannon->objectTemplate = Named("Stickman");
    cannon->speed = 6000;
    cannon->shotsNumber = -1;
    cannon->shotLifetime = 0.5f;
    cannon->destroyObj = c.destroyObj;
    cannon->destroyTimer = 1;
    Steps(2);
    cannon->SetEnabled(false);  // one shot
    ASSERT_TRUE(cannon->obj);
    engine::Ref<Object> fired = cannon->obj;
    EXPECT_EQ(lm->EnemiesAlive(), 2);
    Steps(300);
    EXPECT_EQ(static_cast<bool>(fired), !c.destroyObj);
    EXPECT_EQ(lm->EnemiesAlive(), c.aliveAfter);
    if (fired) engine::Runtime::Current().DestroyImmediate(fired.get());
    engine::Runtime::Current().DestroyImmediate(co);
    Steps(1);
  }
}

}  // namespace
}  // namespace weapons_test
