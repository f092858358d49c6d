// The seeded background scatter: the same layout for the same seed, copies inside the
// area and the ranges, the order of the random draws (which later draws in the scene
// depend on), and what happens with no copies or no template.

#include "game/view/background_spawner.hpp"

#include <vector>

#include "engine/core/random.hpp"
#include "engine/render/sprite_drawer.hpp"
#include "engine/scene/resources.hpp"
#include "game_fixture.hpp"

namespace {

using engine::Vec3;
using game::BackgroundSpawner;

struct Placed {
  Vec3 pos;
  engine::Color color;
  Vec3 scale;
  bool operator==(const Placed&) const = default;
};

class BackgroundTest : public game_testing::GameTest {
 protected:
  BackgroundSpawner* MakeSpawner(const std::string& templ, int count, int seed = 2, float z = 1) {
    engine::Object* o = rt->CreateObject("Spawner");
    o->transform().SetPosition({3, 4, z});
    auto* s = o->AddComponent<BackgroundSpawner>();
    s->backgroundTemplate = engine::Resources::LoadTemplate(templ);
    EXPECT_TRUE(s->backgroundTemplate.Valid()) << templ;
    s->numberOfObjects = count;
    s->seed = seed;
    return s;
  }
  static std::vector<Placed> Layout(const BackgroundSpawner& s) {
    std::vector<Placed> out;
    for (engine::Transform* c : s.transform().children()) {
      auto* sprite = c->gameObject().GetComponent<engine::SpriteDrawer>();
      out.push_back({c->position(), sprite ? sprite->color : engine::Color::Clear(), c->localScale()});
    }
    return out;
  }
  // A whole run: a fresh engine, one spawner, its first frame.
  std::vector<Placed> Run(int seed) {
    Relaunch();
    BackgroundSpawner* s = MakeSpawner("cameras/Decor", 30, seed);
    Frames(1);
    return Layout(*s);
  }
};

TEST_F(BackgroundTest, SameSeedSameLayoutOnEveryRun) {
  std::vector<Placed> first = Run(2);
  ASSERT_EQ(first.size(), 30u);
  EXPECT_EQ(Run(2), first);
  EXPECT_NE(Run(3), first);
}

TEST_F(BackgroundTest, CopiesStayInsideTheAreaAndTheRanges) {
  BackgroundSpawner* s = MakeSpawner("cameras/Decor", 400, 11, 1.5f);
  s->bounds = {100, 100, 200, 200};  // whatever the scene says, the fixed area is used
  s->minAlpha = 0.2f, s->maxAlpha = 0.4f;
  s->minBrightness = 0.1f, s->maxBrightness = 0.3f;
  s->minSize = 2, s->maxSize = 2.5f;
  s->sortingOrder = -9;
  s->ZOffset = 7;
  Frames(1);

  EXPECT_FLOAT_EQ(s->bounds.xMin, -10);
  EXPECT_FLOAT_EQ(s->bounds.xMax, 10);
  EXPECT_FLOAT_EQ(s->bounds.yMin, -15);
  EXPECT_FLOAT_EQ(s->bounds.yMax, 20);
  ASSERT_EQ(s->transform().childCount(), 400);
  float xLo = 1e9f, xHi = -1e9f, yLo = 1e9f, yHi = -1e9f;
  for (engine::Transform* c : s->transform().children()) {
    Vec3 p = c->position();
    xLo = std::min(xLo, p.x), xHi = std::max(xHi, p.x);
    yLo = std::min(yLo, p.y), yHi = std::max(yHi, p.y);
    ASSERT_NEAR(p.z, 8.5f, 1e-5) << "the spawner's depth + ZOffset";
    // The template's own turn of 30 degrees, kept in the world.
    ASSERT_NEAR(c->eulerAngles().z, 30, 1e-3);
    auto* sprite = c->gameObject().GetComponent<engine::SpriteDrawer>();
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->sortingOrder, -9);
    engine::Color col = sprite->color;
    ASSERT_GE(col.a, 0.2f);
    ASSERT_LE(col.a, 0.4f);
    ASSERT_GE(col.r, 0.1f);
    ASSERT_LE(col.r, 0.3f);
    ASSERT_TRUE(col.r == col.g && col.g == col.b) << "a grey level";
    Vec3 sc = c->localScale();
    ASSERT_GE(sc.x, 2);
    ASSERT_LE(sc.x, 2.5f);
    ASSERT_TRUE(sc.x == sc.y && sc.y == sc.z) << "a uniform size";
  }
  EXPECT_GE(xLo, -10);
  EXPECT_LE(xHi, 10);
  EXPECT_GE(yLo, -15);
  EXPECT_LE(yHi, 20);
  // 400 copies spread over the whole area, not a corner of it.
  EXPECT_LT(xLo, -9);
  EXPECT_GT(xHi, 9);
  EXPECT_LT(yLo, -14);
  EXPECT_GT(yHi, 19);
  EXPECT_EQ(s->obj.get(), &s->transform().GetChild(399)->gameObject()) << "the latest copy";
}

TEST_F(BackgroundTest, DrawsComeInTheirOrderAndLaterDrawsFollowOn) {
  // x, y, then opacity, grey and size for a copy with a sprite; only x, y without.
  struct Case {
    const char* templ;
    bool sprite;
  };
  for (Case c : {Case{"cameras/Decor", true}, Case{"cameras/DecorPlain", false}}) {
    Relaunch();
    BackgroundSpawner* s = MakeSpawner(c.templ, 5, 77);
    Frames(1);
    engine::RandomState expect(77);
    auto children = s->transform().children();
    ASSERT_EQ(children.size(), 5u) << c.templ;
    for (engine::Transform* t : children) {
      float x = expect.Range(-10.0f, 10.0f);
      float y = expect.Range(-15.0f, 20.0f);
      // Within a rounding of the placement under the spawner.
      EXPECT_NEAR(t->position().x, x, 1e-5) << c.templ;
      EXPECT_NEAR(t->position().y, y, 1e-5) << c.templ;
      auto* sprite = t->gameObject().GetComponent<engine::SpriteDrawer>();
      ASSERT_EQ(sprite != nullptr, c.sprite);
      if (!sprite) {
        EXPECT_EQ(t->localScale(), Vec3(3, 3, 3)) << "placed only: the template's scale stays";
        continue;
      }
      float a = expect.Range(0.7f, 0.9f), g = expect.Range(0.5f, 0.8f), size = expect.Range(1.0f, 1.5f);
      EXPECT_EQ(sprite->color, engine::Color(g, g, g, a));
      EXPECT_EQ(t->localScale(), Vec3(size, size, size));
    }
    // The scene's next draw continues the seeded sequence.
    EXPECT_EQ(engine::Random::Range(0.0f, 1.0f), expect.Range(0.0f, 1.0f)) << c.templ;
  }
}

TEST_F(BackgroundTest, NoCopiesForZeroOrNegativeCountOrNoTemplate) {
  for (int count : {0, -4}) {
    BackgroundSpawner* s = MakeSpawner("cameras/Decor", count);
    Frames(1);
    EXPECT_EQ(s->transform().childCount(), 0) << count;
    EXPECT_FLOAT_EQ(s->bounds.yMax, 20) << "the area is set all the same";
  }
  testing_support::LogCapture log;
  BackgroundSpawner* s = MakeSpawner("cameras/Decor", 5);
  s->backgroundTemplate = {};
  Frames(1);
  EXPECT_EQ(s->transform().childCount(), 0);
  EXPECT_TRUE(log.Contains("BackgroundSpawner has no backgroundTemplate"));
}

}  // namespace
