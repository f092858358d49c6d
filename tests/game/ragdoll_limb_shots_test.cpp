// Shots at a standing figure's thin parts (shins, thighs, arms, neck) with the shipped
// bullet at its real speed, in the game's frame and physics step: straight and at
// angles, from near and far, after a bounce off the floor, at offsets 0.01 apart across
// each part. Every bullet whose centre line crosses the part, or passes it nearer than
// the bullet's radius, hits the figure. A row at twice the speed, where a bullet moves
// further in a step than a part is thick, needs the bullet's continuous collision.

#include <algorithm>
#include <array>
#include <cmath>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/physics/box_shape.hpp"
#include "game/player/bullet.hpp"
#include "ragdoll_fixture.hpp"

namespace figures_test {

// What a bullet touched, in order; kept by the test, as the bullet may be gone first.
struct ShotRecord {
  std::vector<std::string> touched;
  int floorTouches = 0;
};

// On the bullet: writes its touches into the test's record.
class ShotLog : public engine::Behaviour {
  RICO_COMPONENT(ShotLog, engine::Behaviour)
 public:
  ShotRecord* into = nullptr;
  void OnContactBegin(const engine::Contact& c) override {
    engine::Object* o = c.otherObject.get();
    if (!o || !into) return;
    if (o->CompareTag("Ground")) {
      ++into->floorTouches;
      return;
    }
    into->touched.push_back(o->name());
  }
  static void Describe(engine::TypeBuilder<ShotLog>&) {}
};
RICO_REGISTER(ShotLog)

namespace {

using engine::Vec2;
using game::Body;
using game::BodyTypes;
using game::Ragdoll;

constexpr float kDeg = 0.017453293f;

Vec2 Dir(float degrees) { return {std::cos(degrees * kDeg), std::sin(degrees * kDeg)}; }

// A part's box in the world, as its four corners.
std::array<Vec2, 4> Corners(const engine::Object& part) {
  const auto* box = part.GetComponent<engine::BoxShape>();
  const Vec2 h = box->size() * 0.5f;
  const Vec2 o = box->offset();
  std::array<Vec2, 4> c;
  const Vec2 local[4] = {{-h.x, -h.y}, {h.x, -h.y}, {h.x, h.y}, {-h.x, h.y}};
  for (int i = 0; i < 4; ++i)
    c[i] = part.transform().TransformPoint({o.x + local[i].x, o.y + local[i].y, 0}).xy();
  return c;
}

// Signed distances of the corners from the line through `from` along unit `d`.
std::pair<float, float> Span(const std::array<Vec2, 4>& corners, Vec2 from, Vec2 d) {
  const Vec2 n{-d.y, d.x};
  float lo = 1e9f, hi = -1e9f;
  for (Vec2 c : corners) {
    const float s = Vec2::Dot(n, c - from);
    lo = std::min(lo, s);
    hi = std::max(hi, s);
  }
  return {lo, hi};
}

struct Aim {
  const char* part;
  BodyTypes type;
  float degrees;   // flight direction, counter-clockwise from +x (after the bounce if any)
  float distance;  // from the part's centre back to where the bullet starts
  bool bounce;     // fired down at the floor, it rises into the part
  float speedFactor;  // times the shipped bullet's speed
};

struct Tally {
  int shots = 0, crossing = 0, crossingMissed = 0, grazing = 0, grazingMissed = 0;
  int touchedButAlive = 0;  // touched something besides the floor, and the figure lives
  float maxPartMove = 0;  // before the bullet's first touch
  std::vector<std::string> misses;
  void Add(const Tally& t) {
    shots += t.shots;
    crossing += t.crossing;
    crossingMissed += t.crossingMissed;
    grazing += t.grazing;
    grazingMissed += t.grazingMissed;
    touchedButAlive += t.touchedButAlive;
    maxPartMove = std::max(maxPartMove, t.maxPartMove);
    misses.insert(misses.end(), t.misses.begin(), t.misses.end());
  }
};

std::ostream& operator<<(std::ostream& o, const Tally& t) {
  return o << "shots " << t.shots << " crossing " << t.crossing << " missed " << t.crossingMissed
           << " grazing " << t.grazing << " missed " << t.grazingMissed << " touchedAlive "
           << t.touchedButAlive << " partMove " << t.maxPartMove;
}

class LimbShotTest : public FigureTest {
 protected:
  void SetUp() override {
    FigureTest::SetUp();
    StartLevel("figures");
    game::PlayerData::Instance()->slowMo = false;
    // A second enemy far off keeps the level going between shots.
    keeper = Spawn("Stickman", {-19, 0.01f});
    ASSERT_NE(keeper, nullptr);
    Block("Floor", "Ground", {kLanes * kLaneWidth / 2, -0.25f}, {kLanes * kLaneWidth + 60, 0.5f});
    Frames(1);
  }

  static constexpr int kLanes = 41;
  static constexpr float kLaneWidth = 14;

  // One shot per lane, each at its own figure, at offsets -0.2 .. 0.2 from the part's
  // centre line, 0.01 apart; the starts also step through one physics step's travel.
  Tally Shoot(const Aim& aim) {
    struct Lane {
      Ragdoll* r = nullptr;
      engine::Object* part = nullptr;
      Vec2 centre, through;
      std::array<Vec2, 4> corners;
      engine::Ref<engine::Object> shot;
      engine::Ref<engine::PhysicsBody> rb;
      ShotRecord rec;
      Vec2 from, dir;
      bool measured = false, done = false;
      float move = 0, offset = 0;
    };
    std::vector<Lane> lanes(kLanes);
    for (int i = 0; i < kLanes; ++i) {
      lanes[i].r = Spawn("Stickman", {i * kLaneWidth, 0.01f});
      EXPECT_NE(lanes[i].r, nullptr);
    }
    RunFor(0.5);  // standing
    for (int i = 0; i < kLanes; ++i) {
      Lane& l = lanes[i];
      Body* part = l.r ? Part(l.r, aim.type) : nullptr;
      if (!part) {
        ADD_FAILURE() << "the shipped figure has no " << aim.part;
        return {};
      }
      l.part = &part->gameObject();
      l.offset = (i - kLanes / 2) * 0.01f;
      l.centre = l.part->transform().position().xy();
      l.corners = Corners(*l.part);
      const Vec2 d = Dir(aim.degrees);
      const Vec2 n{-d.y, d.x};
      l.through = l.centre + n * l.offset;
      const float back = aim.distance + (i % 9) * 0.02f * aim.speedFactor;
      Vec2 start = l.through - d * back;
      float fire = aim.degrees;
      if (aim.bounce) {
        // The rising path mirrored in the floor, at the height the bullet's centre bounces.
        const float floorY = 0.07f;
        const Vec2 b = l.through - d * ((l.through.y - floorY) / d.y);
        start = b - Vec2{d.x, -d.y} * back;
        fire = -aim.degrees;
      }
      l.shot = engine::Instantiate("Bullet", {start.x, start.y, 0}, engine::Quat::Euler(0, 0, fire - 90));
      EXPECT_TRUE(l.shot);
      l.shot->GetComponent<game::Bullet>()->speed *= aim.speedFactor;
      l.shot->AddComponent<ShotLog>()->into = &l.rec;
      l.rb = l.shot->GetComponent<engine::PhysicsBody>();
      l.from = start;
      l.dir = Dir(fire);
      l.measured = !aim.bounce;
    }
    for (int f = 0; f < 240; ++f) {
      Frames(1);
      bool all = true;
      for (Lane& l : lanes) {
        if (l.done) continue;
        all = false;
        if (!l.rb) {
          l.done = true;
          continue;
        }
        const Vec2 p = l.rb->position();
        const Vec2 v = l.rb->velocity();
        // The path as flown after the bounce, once the bullet rises at full speed.
        if (!l.measured && l.rec.floorTouches > 0 && v.y > 0 && l.rec.touched.empty()) {
          l.from = p;
          l.dir = v.Normalized();
          l.measured = true;
        }
        if (l.rec.touched.empty())
          l.move = std::max(l.move, (l.part->transform().position().xy() - l.centre).Magnitude());
        if (Vec2::Dot(p - l.through, l.dir) > 1.5f) {
          l.done = true;
          rt->Destroy(l.shot.get());
        }
      }
      if (all) break;
    }
    Tally t;
    for (Lane& l : lanes) {
      const auto [lo, hi] = Span(l.corners, l.from, l.dir);
      const bool crossing = l.measured && lo < -1e-3f && hi > 1e-3f;
      const float gap = lo > 0 ? lo : (hi < 0 ? -hi : 0);
      // Beside it, but nearer than the bullet's radius less the solver's margin: it touches.
      const bool grazing = l.measured && !crossing && gap < 0.06f;
      const bool hit = !l.r->IsAlive();
      ++t.shots;
      t.maxPartMove = std::max(t.maxPartMove, l.move);
      if (!l.rec.touched.empty() && !hit) {
        ++t.touchedButAlive;
        std::ostringstream s;
        s << "touched but alive: " << aim.part << " " << aim.degrees << " offset " << l.offset
          << " crossing " << crossing << " gap " << gap << " first " << l.rec.touched.front();
        t.misses.push_back(s.str());
      }
      if (crossing) ++t.crossing;
      if (grazing) ++t.grazing;
      if ((crossing || grazing) && !hit) {
        ++(crossing ? t.crossingMissed : t.grazingMissed);
        std::ostringstream s;
        s << aim.part << (crossing ? " crossed" : " grazed") << " at " << aim.degrees << " degrees from "
          << aim.distance << (aim.bounce ? " after a bounce" : "") << ", offset " << l.offset
          << ": no hit, touches " << l.rec.touched.size();
        t.misses.push_back(s.str());
      }
      rt->Destroy(&l.r->gameObject());
      if (l.shot) rt->Destroy(l.shot.get());
    }
    // Torn-off parts (a head) are objects of their own now: cleared too.
    for (Body* b : rt->FindAll<Body>())
      if (b->pRagDoll.get() != keeper && !b->transform().parent()) rt->Destroy(&b->gameObject());
    Frames(1);
    return t;
  }

  Ragdoll* keeper = nullptr;
};

struct PartCase {
  const char* name;
  BodyTypes type;
  bool fromLeft;
  float speedFactor;
};
std::string CaseName(const PartCase& c) {
  return std::string(c.name) + (c.fromLeft ? "FromLeft" : "FromRight") +
         (c.speedFactor != 1 ? "AtDoubleSpeed" : "");
}
void PrintTo(const PartCase& c, std::ostream* o) { *o << CaseName(c); }

class LimbShots : public LimbShotTest, public ::testing::WithParamInterface<PartCase> {};

// Level and falling shots from 1 and 10 units off, and shots rising off the floor: each
// a row of 41 bullets, 0.01 apart across the part.
TEST_P(LimbShots, EveryBulletWhosePathCrossesThePartHitsTheFigure) {
  const PartCase& c = GetParam();
  const float side = c.fromLeft ? 0.0f : 180.0f;
  const float turn = c.fromLeft ? 1.0f : -1.0f;  // falling: clockwise from the left
  std::vector<Aim> aims;
  for (float deg : {0.0f, -20.0f, -45.0f, -70.0f})
    for (float dist : {1.0f, 10.0f}) aims.push_back({c.name, c.type, side + turn * deg, dist, false, c.speedFactor});
  for (float deg : {20.0f, 35.0f}) aims.push_back({c.name, c.type, side + turn * deg, 1.5f, true, c.speedFactor});
  Tally all;
  for (const Aim& a : aims) all.Add(Shoot(a));
  std::cout << CaseName(c) << ": " << all << "\n";
  // A good share of each row crosses the part; the rest pass beside it.
  EXPECT_GT(all.crossing, all.shots / 4);
  EXPECT_EQ(all.crossingMissed, 0);
  EXPECT_EQ(all.grazingMissed, 0);
  EXPECT_EQ(all.touchedButAlive, 0);
  // Standing still until the bullet arrives: the path was judged against the part's place.
  EXPECT_LT(all.maxPartMove, 0.01f);
  for (const std::string& m : all.misses) ADD_FAILURE() << m;
}

std::vector<PartCase> ThinParts() {
  const std::pair<const char*, BodyTypes> parts[] = {
      {"LeftShin", BodyTypes::LeftShin},   {"RightShin", BodyTypes::RightShin},
      {"LeftThigh", BodyTypes::LeftThigh}, {"RightThigh", BodyTypes::RightThigh},
      {"LeftArm", BodyTypes::LeftArm},     {"RightArm", BodyTypes::RightArm},
      {"Neck", BodyTypes::Neck}};
  std::vector<PartCase> out;
  for (auto [name, type] : parts) {
    for (bool left : {true, false}) out.push_back({name, type, left, 1});
    // Twice as fast, a bullet moves further in a step than the parts are thick: without
    // continuous collision some pass through.
    out.push_back({name, type, true, 2});
  }
  return out;
}

INSTANTIATE_TEST_SUITE_P(ThinParts, LimbShots, ::testing::ValuesIn(ThinParts()),
                         [](const ::testing::TestParamInfo<PartCase>& i) { return CaseName(i.param); });

}  // namespace
}  // namespace figures_test
