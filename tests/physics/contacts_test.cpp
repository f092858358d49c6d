// Contact and trigger events: what is reported, to whom, in which order, and filtering.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/project_settings.hpp"
#include "engine/physics/edge_shape.hpp"
#include "physics/physics_fixture.hpp"

using namespace engine;
using physics_test::EventLog;
using physics_test::PhysicsTest;
using testing_support::LogCapture;

namespace {

// Lets shapes meet and reads what was reported from EventLog components, which keep events in
// order with their kind, the other object, the contact and the step. Where the two views of a pair
// are compared, a log sits on each side, attached before the steps it has to witness. Several
// tests take a touching pair apart through an ignore rule, a layer change or a removal, and expect
// the end event to follow. An onEvent handler can change the scene in the middle of delivery.
TEST_F(PhysicsTest, DroppedBallReportsBeginAndEndPairsWithApproachSpeed) {
  Object* ground = Ground();
  Object* ball = Ball("Ball", {0, 2.5f});  // bottom 2 units above the ground
  ball->GetComponent<CircleShape>()->SetMaterial(PhysicsMaterial{0.4f, 0.5f});
  auto* ballLog = ball->AddComponent<EventLog>();
  auto* groundLog = ground->AddComponent<EventLog>();
  // The first fall takes about 0.64 s, so 1.5 s leaves time for the bounce that the end checks
  // need.
  Steps(150);

  const auto* hit = ballLog->First("begin");
  ASSERT_NE(hit, nullptr);
  EXPECT_EQ(hit->other, "Ground");
  EXPECT_EQ(hit->contact.otherShape.get(), ground->GetComponent<BoxShape>());
  EXPECT_EQ(hit->contact.otherBody.get(), BodyOf(ground));
  EXPECT_EQ(hit->contact.shape.get(), ball->GetComponent<CircleShape>());
  ASSERT_GE(hit->contact.pointCount, 1);
  EXPECT_NEAR(hit->contact.point().y, 0, 0.05f);
  EXPECT_NEAR(hit->contact.normal.y, 1, 1e-4) << "from the ground towards the ball";
  // Free fall of 2 units: sqrt(2 g h) = 6.26; the step before the touch may fall short.
  EXPECT_NEAR(hit->contact.relativeVelocity.y, std::sqrt(2 * 9.81f * 2), 0.15f);
  EXPECT_NEAR(hit->contact.relativeVelocity.x, 0, 1e-4);

  const auto* seen = groundLog->First("begin");
  ASSERT_NE(seen, nullptr);
  EXPECT_EQ(seen->other, "Ball");
  EXPECT_NEAR(seen->contact.normal.y, -1, 1e-4);
  // The relative velocity is the other side's as seen by the receiver: the ball falls at about
  // -6.26 and reads the ground as +6.26, and the ground reads the opposite.
  EXPECT_NEAR(seen->contact.relativeVelocity.y, -hit->contact.relativeVelocity.y, 1e-5);
  EXPECT_EQ(seen->step, hit->step);

  // Bounces alternate begin and end, never two of a kind in a row.
  ASSERT_GE(ballLog->Count("end"), 1);
  // Starting from "end" makes the loop demand a begin as the first event.
  std::string last = "end";
  for (const auto& s : ballLog->seen) {
    EXPECT_NE(s.kind, last);
    last = s.kind;
    EXPECT_EQ(s.other, "Ground");
  }
  EXPECT_EQ(ballLog->First("end")->contact.pointCount, 0);
}

TEST_F(PhysicsTest, EventsReachTheShapesObjectAndItsBodysObject) {
  Object* ground = Ground();
  Object* cart = Make("Cart", {0, 2});
  cart->AddComponent<PhysicsBody>();
  // The body is on the cart and the shape on its child, so one touch has two receivers on this
  // side.
  Object* bumper = Make("Bumper", {0, 1.5f}, &cart->transform());
  bumper->AddComponent<BoxShape>();
  auto* cartLog = cart->AddComponent<EventLog>();
  auto* bumperLog = bumper->AddComponent<EventLog>();
  auto* groundLog = ground->AddComponent<EventLog>();
  Steps(100);
  ASSERT_EQ(cartLog->Count("begin"), 1);
  ASSERT_EQ(bumperLog->Count("begin"), 1);
  EXPECT_EQ(bumperLog->First("begin")->contact.shape.get(), bumper->GetComponent<BoxShape>());
  EXPECT_EQ(bumperLog->First("begin")->contact.body.get(), BodyOf(cart));
  // The other side names the object of the body, not of the shape.
  EXPECT_EQ(groundLog->First("begin")->other, "Cart");
}

TEST_F(PhysicsTest, TriggerReportsEnterStayAndExitToBothSides) {
  Object* zone = Box("Zone", {0, 0}, {4, 2}, BodyType::Static);
  zone->GetComponent<BoxShape>()->SetTrigger(true);
  Object* ball = Ball("Ball", {0, 3});
  auto* zoneLog = zone->AddComponent<EventLog>();
  auto* ballLog = ball->AddComponent<EventLog>();
  // The zone spans y from -1 to 1. The ball's lower edge reaches it after about 0.55 s and its
  // upper edge leaves after about 0.96 s, so 1.5 s covers both.
  Steps(150);

  for (auto* log : {zoneLog, ballLog}) {
    EXPECT_EQ(log->Count("tbegin"), 1);
    EXPECT_EQ(log->Count("tend"), 1);
    EXPECT_GT(log->Count("tstay"), 3);
    EXPECT_EQ(log->Count("begin"), 0) << "a trigger does not collide";
    EXPECT_EQ(log->seen.front().kind, "tbegin");
    EXPECT_EQ(log->seen.back().kind, "tend");
    EXPECT_GT(log->seen[1].step, log->seen[0].step) << "stay starts the step after the enter";
  }
  EXPECT_EQ(zoneLog->seen.front().other, "Ball");
  EXPECT_EQ(ballLog->seen.front().other, "Zone");
  EXPECT_LT(Pos(ball).y, -2) << "fell through";
}

TEST_F(PhysicsTest, IgnoredShapePairsPassThrough) {
  Object* ground = Ground();
  Object* through = Ball("Through", {-2, 1});
  Object* stops = Ball("Stops", {2, 1});
  Physics::IgnoreCollision(*through->GetComponent<CircleShape>(),
                           *ground->GetComponent<BoxShape>());
  // Asked with the shapes the other way round: an ignored pair has no order.
  EXPECT_TRUE(Physics::GetIgnoreCollision(*ground->GetComponent<BoxShape>(),
                                          *through->GetComponent<CircleShape>()));
  auto* log = stops->AddComponent<EventLog>();
  Steps(100);
  EXPECT_LT(Pos(through).y, -1);
  EXPECT_NEAR(Pos(stops).y, 0.5f, 0.05f);
  // One begin and a rest height of 0.5 mean the ball is still touching when its pair is ignored
  // next.
  ASSERT_EQ(log->Count("begin"), 1);

  // Told mid-contact: the touching pair ends at the next step and lets go.
  Physics::IgnoreCollision(*stops->GetComponent<CircleShape>(), *ground->GetComponent<BoxShape>());
  Steps(1);
  EXPECT_EQ(log->Count("end"), 1);
  // 0.6 s of fall is about 1.77 units, from 0.5 to about -1.27.
  Steps(60);
  EXPECT_LT(Pos(stops).y, -1);
  Physics::IgnoreCollision(*stops->GetComponent<CircleShape>(), *ground->GetComponent<BoxShape>(),
                           false);
  EXPECT_FALSE(Physics::GetIgnoreCollision(*stops->GetComponent<CircleShape>(),
                                           *ground->GetComponent<BoxShape>()));
}

TEST_F(PhysicsTest, LayerMatrixFromSettingsAndLayerChangeMidContact) {
  int water = Layers::NameToLayer("Water");
  ASSERT_GE(water, 0);
  EXPECT_TRUE(Physics::GetIgnoreLayerCollision(water, water)) << "set in the project settings";

  Object* pool = Ground();
  pool->SetLayer(water);
  Object* drop = Ball("Drop", {-2, 1});
  drop->SetLayer(water);
  Object* crate = Box("Crate", {2, 1}, {1, 1});
  auto* log = crate->AddComponent<EventLog>();
  Steps(60);
  EXPECT_LT(Pos(drop).y, 0) << "water does not collide with water";
  ASSERT_EQ(log->Count("begin"), 1);
  EXPECT_EQ(log->Count("end"), 0);
  EXPECT_NEAR(Pos(crate).y, 0.5f, 0.05f);

  int enemy = Layers::NameToLayer("Enemy");
  // This rule does not concern the crate until the next line puts it on that layer.
  Physics::IgnoreLayerCollision(enemy, water);
  crate->SetLayer(enemy);
  Steps(1);
  EXPECT_EQ(log->Count("end"), 1) << "the touching pair was re-filtered";
  Steps(60);
  EXPECT_LT(Pos(crate).y, -1);
}

TEST_F(PhysicsTest, HandlersRemovingOrDeactivatingStopFurtherDelivery) {
  Object* ground = Ground();
  auto* groundLog = ground->AddComponent<EventLog>();
  Object* a = Ball("Deactivates", {-3, 1});
  Object* b = Ball("Destroys", {0, 1});
  Object* c = Ball("RemovesSibling", {3, 1});
  // The test relies on these logs being found by GetComponent and told first, as they are added
  // before the late ones.
  for (Object* o : {a, b, c}) o->AddComponent<EventLog>();
  // A second behaviour on each ball notes whether anything still reached it.
  bool reached[3] = {false, false, false};
  Object* balls[3] = {a, b, c};
  EventLog* late[3];
  for (int i = 0; i < 3; ++i) {
    late[i] = balls[i]->AddComponent<EventLog>();
    // The flags live outside the logs because some logs are gone by the time they are read; i is
    // copied since the loop is over before a call comes.
    late[i]->onEvent = [&reached, i](const auto&) { reached[i] = true; };
  }
  a->GetComponent<EventLog>()->onEvent = [&](const auto& s) {
    if (s.kind == "begin") a->SetActive(false);
  };
  // Destroys the object whose own handler is running, so delivery has to stop before its second
  // behaviour.
  b->GetComponent<EventLog>()->onEvent = [&](const auto& s) {
    if (s.kind == "begin") rt->Destroy(b);
  };
  c->GetComponent<EventLog>()->onEvent = [&](const auto& s) {
    if (s.kind == "begin") rt->Destroy(late[2]);
  };
  Steps(60);
  EXPECT_FALSE(reached[0]);
  EXPECT_FALSE(reached[1]);
  EXPECT_FALSE(reached[2]);
  EXPECT_EQ(c->GetComponent<EventLog>()->Count("begin"), 1);

  // The ground met all three; the deactivated ball and the removed one then left it.
  EXPECT_EQ(groundLog->Count("begin"), 3);
  // The third ball keeps resting on the ground, so two ends are expected: one from an object that
  // still has its name, one whose reference reads empty.
  int endsFromA = 0, endsFromB = 0;
  for (const auto& s : groundLog->seen)
    if (s.kind == "end") {
      endsFromA += s.other == "Deactivates";
      endsFromB += s.contact.otherObject ? 0 : 1;  // removed before delivery: reads empty
    }
  EXPECT_EQ(endsFromA, 1);
  EXPECT_EQ(endsFromB, 1);
}

TEST_F(PhysicsTest, ShapesOfManyPiecesTouchOnce) {
  Object* track = Make("Track", {0, 0});
  auto* edge = track->AddComponent<EdgeShape>();
  std::vector<Vec2> pts;
  // 41 points half a unit apart make 40 segments, and a puck 1 wide rests on several at once.
  for (int i = -20; i <= 20; ++i) pts.push_back({i * 0.5f, 0});
  edge->SetPoints(pts);
  edge->SetMaterial(PhysicsMaterial{0, 0});
  Object* puck = Box("Puck", {-8, 0.6f}, {1, 1});
  puck->GetComponent<BoxShape>()->SetMaterial(PhysicsMaterial{0, 0});
  auto* log = puck->AddComponent<EventLog>();
  // The puck starts 0.1 above the track and lands after about 0.14 s, so it is down before it is
  // set sliding.
  Steps(20);
  BodyOf(puck)->SetVelocity({5, 0});
  // 2.5 s at speed 5 is 12.5 units, from -8 to about 4.5, short of the track's end at 10.
  Steps(250);
  EXPECT_GT(Pos(puck).x, 2) << "slid across many segments";
  EXPECT_EQ(log->Count("begin"), 1);
  EXPECT_EQ(log->Count("end"), 0);
}

}  // namespace
