/*
 * Checks scene objects through their public calls: placement through a parent chain, rotation,
 * component searches and messages sent by name. Each test builds its own small tree in the
 * fixture's runtime, and none of them advances a frame, so whatever is asserted must already hold
 * when the call returns. Recorder components serve as the things to find and as the receivers
 * whose counters show which objects a message reached.
 */
#include <gtest/gtest.h>

#include "core/recorder.hpp"
#include "support/test_runtime.hpp"

using coretest::Events;
using coretest::Recorder;
using engine::Object;
using engine::Quat;
using engine::Vec3;

namespace {

// Compares each axis with a tolerance, since rotations go through float trigonometry and rarely
// land on whole numbers.
void ExpectNear(Vec3 a, Vec3 b) {
  EXPECT_NEAR(a.x, b.x, 1e-4);
  EXPECT_NEAR(a.y, b.y, 1e-4);
  EXPECT_NEAR(a.z, b.z, 1e-4);
}

using Objects = testing_support::RuntimeTest;

TEST_F(Objects, WorldAndLocalPlacementThroughAHierarchy) {
  Object* p = rt->CreateObject("p");
  p->transform().SetPosition({10, 0, 0});
  p->transform().SetEulerAngles({0, 0, 90});
  p->transform().SetLocalScale({2, 2, 1});
  Object* c = rt->CreateObject("c", &p->transform());
  c->transform().SetLocalPosition({1, 0, 0});
  // Scale, then turn, then move: (1, 0, 0) doubles to (2, 0, 0), turns 90 degrees to (0, 2, 0) and
  // shifts by 10 to (10, 2, 0).
  ExpectNear(c->transform().position(), {10, 2, 0});
  ExpectNear(c->transform().InverseTransformPoint({10, 2, 0}), {0, 0, 0});
  EXPECT_NEAR(c->transform().eulerAngles().z, 90, 1e-3);

  // Re-parenting keeps the world placement, or the local one when asked.
  Object* q = rt->CreateObject("q");
  q->transform().SetPosition({-5, 0, 0});
  // With true the local values are recomputed: under q, unturned and unscaled at x = -5, the local
  // position becomes (15, 2, 0).
  c->transform().SetParent(&q->transform(), true);
  ExpectNear(c->transform().position(), {10, 2, 0});
  ExpectNear(c->transform().lossyScale(), {2, 2, 1});
  EXPECT_NEAR(c->transform().eulerAngles().z, 90, 1e-3);
  // With false the local numbers stay and the world placement jumps: (15, 2, 0) under p lands at
  // (6, 30, 0).
  c->transform().SetParent(&p->transform(), false);
  ExpectNear(c->transform().position(), p->transform().TransformPoint(c->transform().localPosition()));
  EXPECT_EQ(c->Path(), "p/c");
  EXPECT_EQ(p->transform().Find("c"), &c->transform());

  // A move of the parent shows in the child's change counter (the physics layer uses it).
  auto before = c->transform().changeCount();
  // Only the parent is written, so the child's counter must rise through the hierarchy. The test
  // asks for any increase, not a fixed step.
  p->transform().Translate({1, 0, 0});
  EXPECT_GT(c->transform().changeCount(), before);
}

TEST_F(Objects, EulerDegreesRoundTripAndMirroring) {
  // Different angle triples can describe the same rotation, so the results are compared by turning
  // a vector. Its three unequal components expose swapped axes.
  for (Vec3 e : {Vec3{0, 0, 0}, Vec3{0, 0, 45}, Vec3{0, 0, 270}, Vec3{0, 180, 0}, Vec3{30, 60, 90}}) {
    Vec3 back = Quat::Euler(e).EulerAngles();
    ExpectNear(Quat::Euler(back) * Vec3{1, 2, 3}, Quat::Euler(e) * Vec3{1, 2, 3});
  }
  // Angles are read back as positive turns, so -90 returns as 270.
  EXPECT_NEAR(Quat::Euler(0, 0, -90).EulerAngles().z, 270, 1e-3);
  Object* o = rt->CreateObject("o");
  o->transform().SetEulerAngles({0, 180, 0});
  EXPECT_TRUE(o->transform().IsMirrored() == false);  // a turn about y is no reflection in 3D...
  ExpectNear(o->transform().TransformPoint({1, 0, 0}), {-1, 0, 0});  // ...but mirrors the plane
  o->transform().SetEulerAngles({0, 0, 0});
  // One negative scale axis is a true reflection. The tested point lands where the half turn put
  // it, so only IsMirrored tells the two apart.
  o->transform().SetLocalScale({-1, 1, 1});
  EXPECT_TRUE(o->transform().IsMirrored());
  ExpectNear(o->transform().TransformPoint({1, 0, 0}), {-1, 0, 0});
}

TEST_F(Objects, FindingComponentsOnChildrenParentsAndTheScene) {
  Object* root = rt->CreateObject("root");
  Object* a = rt->CreateObject("a", &root->transform());
  Object* b = rt->CreateObject("b", &a->transform());
  // The deeper object gets its component first, so search order and creation order give different
  // answers below.
  auto* rb = b->AddComponent<Recorder>();
  auto* ra = a->AddComponent<Recorder>();
  EXPECT_EQ(root->GetComponentInChildren<Recorder>(), ra);  // depth first, nearest first
  // The upward search begins at the object itself, so b's own component wins over the one on a.
  EXPECT_EQ(b->GetComponentInParent<Recorder>(), rb);
  EXPECT_EQ(root->GetComponentsInChildren<Recorder>().size(), 2u);
  // Switching off a also hides b beneath it, though b's own flag is untouched; passing true brings
  // both back into the search.
  a->SetActive(false);
  EXPECT_EQ(root->GetComponentInChildren<Recorder>(), nullptr);
  EXPECT_EQ(root->GetComponentsInChildren<Recorder>(true).size(), 2u);
  EXPECT_EQ(rt->FindAll<Recorder>().size(), 0u);
  a->SetActive(true);
  EXPECT_EQ(rt->FindFirst<Recorder>(), rb);  // creation order
  b->SetTag("Enemy");
  EXPECT_EQ(rt->FindWithTag("Enemy"), b);
  EXPECT_EQ(root->transform().GetChild(0)->GetSiblingIndex(), 0);
}

TEST_F(Objects, MessagesAndBroadcastsByName) {
  Events().clear();
  Object* root = rt->CreateObject("root");
  Object* kid = rt->CreateObject("kid", &root->transform());
  Object* off = rt->CreateObject("off", &root->transform());
  auto* r1 = root->AddComponent<Recorder>();
  auto* r2 = kid->AddComponent<Recorder>();
  auto* r3 = off->AddComponent<Recorder>();
  off->SetActive(false);

  EXPECT_TRUE(root->SendMessage("Ping"));
  EXPECT_EQ(r1->pings, 1);
  EXPECT_EQ(r2->pings, 0);
  // A broadcast covers the object and its active descendants: r1 goes from 1 to 6 and r2 from 0 to
  // 5.
  EXPECT_TRUE(root->BroadcastMessage("Add", 5));
  EXPECT_EQ(r1->pings, 6);
  EXPECT_EQ(r2->pings, 5);
  EXPECT_EQ(r3->pings, 0);  // inactive objects hear nothing
  EXPECT_TRUE(kid->SendMessage("Say", std::string("hey")));
  EXPECT_EQ(r2->lastArg, "hey");

  testing_support::LogCapture logs;
  EXPECT_FALSE(root->SendMessage("Nobody"));
  EXPECT_TRUE(logs.lines.empty());  // optional receiver: silent
  // The final true makes a missing receiver worth a log line; the result is false either way.
  EXPECT_FALSE(root->BroadcastMessage("Nobody", {}, true));
  EXPECT_TRUE(logs.Contains("no receiver"));
  // An argument of the wrong kind is refused with a line, not forced.
  EXPECT_FALSE(kid->SendMessage("Say", 3));
  EXPECT_TRUE(logs.Contains("does not take an int"));
  // Sequences are operations too.
  EXPECT_TRUE(kid->SendMessage("Tick"));
  // The message returns with the sequence still under way, and it can be looked up by the same
  // name.
  EXPECT_TRUE(r2->IsSequenceRunning("Tick"));
}

}  // namespace
