// Scenery guns and hint lines on the real physics: a gun's count, counter, pauses, push
// and sound, and bad rates; a hint line hidden until shown, solid and falling when drawn,
// its chain's timing, and the outline made from its line.

#include <cmath>
#include <limits>

#include "engine/audio/audio_source.hpp"
#include "engine/core/project_settings.hpp"
#include "engine/core/time.hpp"
#include "engine/physics/physics.hpp"
#include "engine/physics/polygon_shape.hpp"
#include "engine/render/line_drawer.hpp"
#include "engine/render/sprite_drawer.hpp"
#include "game/explosives/cannon.hpp"
#include "game/player/gun.hpp"
#include "game/ragdoll/ragdoll.hpp"
#include "game/player/hint_line.hpp"
#include "weapons_fixture.hpp"

namespace weapons_test {
namespace {

using game::Gun;
using game::HintLine;

// Guns are built by MakeGun in the empty level and driven either by Steps at their own rate or by
// a direct Fire; tests find the newest shot in obj and count live shots by kShot's name, Shell.
class GunTest : public WeaponTest {
 protected:
  // The speed is a rate in shots a minute, so the gap between shots is 60 / speed seconds: 30
  // gives one shot every 2 s, 600 one every 0.1 s. A count of -1 means no limit.
  Gun* MakeGun(float speed, int shots, float degrees = 0) {
    Object* o = WithMuzzle("Gun", {0, 3}, degrees);
    o->SetLayer(engine::Layers::NameToLayer("Obstacle") >= 0 ? engine::Layers::NameToLayer("Obstacle") : 3);
    auto* g = o->AddComponent<Gun>();
    g->spawnPoint = &o->transform().GetChild(0)->gameObject();
    g->projectileTemplate = Inline(kShot);
    g->speed = speed;
    g->shotsNumber = shots;
    // On kShot's mass of 1, a push of 100 over one step of 0.01 s gives 1 unit a second, the speed
    // ThePushSoundAndLayerOfAShot expects.
    g->power = 100;
    return g;
  }
};

TEST_F(GunTest, ThreeShotsCountDownAndThenItIsSilent) {
  InLevel();
  Gun* g = MakeGun(60, 3);
  engine::WorldText* counter = Counter();
  g->counterText = counter;
  g->OnCreate();  // the counter was given after its creation step
  EXPECT_EQ(counter->text, "3");
  std::vector<std::string> shown;
  int seen = 0;
  // At 60 a minute the three shots are due after about 1, 2 and 3 s; the 600 steps run on to 6 s,
  // so a fourth shot would show up.
  for (int i = 0; i < 600; ++i) {
    Steps(1);
    // Notes the text once per new shell, not once per frame. This needs the shells to stay alive
    // for the whole loop: if one went, a new one could leave the number unchanged and be missed.
    for (int n = Live("Shell"); seen < n; ++seen) shown.push_back(counter->text);
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"2", "1", "0"}));
  EXPECT_EQ(Live("Shell"), 3);
  EXPECT_EQ(g->shotsNumber, 0);
}

TEST_F(GunTest, UnlimitedShowsInfinityFiresOnAndItsShotsGo) {
  InLevel();
  Gun* g = MakeGun(600, -1);
  g->shotLifetime = 0.5f;
  engine::WorldText* counter = Counter();
  g->counterText = counter;
  g->OnCreate();
  EXPECT_EQ(counter->text, "\xE2\x88\x9E");
  // ShotTimes notes at most one shot a step, which is enough here, as the gap is 0.1 s and a step
  // 0.01 s. Four seconds make about 40 shots; the bound of 35 leaves room for frame rounding.
  const auto at = ShotTimes(g, 4);
  EXPECT_GE(at.size(), 35u);
  EXPECT_EQ(g->shotsNumber, -1);
  EXPECT_EQ(counter->text, "\xE2\x88\x9E");
  EXPECT_LE(Live("Shell"), 6);
}

TEST_F(GunTest, WithoutARateItNeverFires) {
  InLevel();
  // Put into 60 / speed, these give no usable gap: 0 divides by zero, -10 gives -6 s, not-a-number
  // fails every ordering comparison, and infinity gives a gap of 0, which would mean a shot each
  // frame.
  for (float speed : {0.0f, -10.0f, std::numeric_limits<float>::quiet_NaN(),
                      std::numeric_limits<float>::infinity()}) {
    SCOPED_TRACE(speed);
    Gun* g = MakeGun(speed, -1);
    Steps(300);
    EXPECT_EQ(Live("Shell"), 0);
    engine::Runtime::Current().DestroyImmediate(&g->gameObject());
  }
}

TEST_F(GunTest, SwitchedOffItKeepsItsGatheredTimeAndResumesWhereItStopped) {
  InLevel();
  Gun* g = MakeGun(30, -1);  // every 2 s
  Steps(100);
  g->SetActive(false);
  // lastShotTime holds the seconds gathered since the last shot, not a moment on the clock: after
  // 100 steps it reads about 1.0 of the 2 s gap.
  const float kept = g->lastShotTime;
  EXPECT_NEAR(kept, 1.0, 0.02);
  Steps(500);
  EXPECT_EQ(Live("Shell"), 0);
  EXPECT_EQ(g->lastShotTime, kept);
  g->SetActive(true);
  // One second of the gap is left, so the shot falls at about 1.0 s inside this 1.2 s window. A
  // gun that started over would need 2 s and give none.
  const auto at = ShotTimes(g, 1.2);
  ASSERT_EQ(at.size(), 1u);
}

TEST_F(GunTest, ThePushSoundAndLayerOfAShot) {
  InLevel();
  struct Case {
    float power;
    float scale;
    bool sounds;
    float want;  // speed along the muzzle's up after the first step
  } cases[] = {{100, 1, true, 1}, {100, 0.5f, true, 1}, {0, 1, false, 0}, {-100, 1, false, -1}, {100, 0, true, 0}};
  // At half speed the shot must still gain 1 unit a second: its step is 0.005 s, so the push on
  // mass 1 has to be 200, the power divided by the time scale. At scale 0 no step runs and it
  // stays at rest. Only the cases with a positive power sound.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "power " << c.power << " scale " << c.scale);
    Gun* g = MakeGun(30, -1, -90);  // turned right: up is +x
    auto* src = g->gameObject().AddComponent<engine::AudioSource>();
    g->shotSound = engine::AudioClip::Load("shot");
    // Creation is run a second time because the sound source and the clip were given after MakeGun
    // had already added the gun.
    g->OnCreate();
    g->power = c.power;
    Steps(1);
    engine::Time::SetTimeScale(c.scale);
    engine::Time::SetFixedDeltaTime(0.01f * std::max(c.scale, 0.01f));
    g->Fire();
    EXPECT_EQ(src->isPlaying(), c.sounds);
    Object* shell = g->obj.get();
    ASSERT_NE(shell, nullptr);
    EXPECT_EQ(shell->layer(), g->gameObject().layer());
    EXPECT_FALSE(BodyOf(shell)->isKinematic());
    Frames(2, 0.01);
    EXPECT_NEAR(BodyOf(shell)->velocity().x, c.want, 0.02);
    EXPECT_NEAR(BodyOf(shell)->velocity().y, 0, 0.02);
    // Scale and step are global, so they are put back before the next case, whose Steps(1) would
    // otherwise run slowed or frozen.
    engine::Time::SetTimeScale(1);
    engine::Time::SetFixedDeltaTime(0.01f);
    src->Stop();
    engine::Runtime::Current().DestroyImmediate(shell);
    engine::Runtime::Current().DestroyImmediate(&g->gameObject());
  }
}

TEST_F(GunTest, WithoutAMuzzleItWarnsOnceAndFiresNothing) {
  InLevel();
  testing_support::LogCapture log;
  Gun* g = MakeGun(600, -1);
  g->spawnPoint = nullptr;
  Steps(100);
  EXPECT_EQ(Live("Shell"), 0);
  int n = 0;
  for (const std::string& l : log.lines) n += l.find("no spawnPoint") != std::string::npos;
  EXPECT_EQ(n, 1);
}

TEST_F(GunTest, TheShippedSceneryGunFiresFromItsMuzzleWithItsFlash) {
  InLevel();
  Object* gun = engine::Instantiate("SceneryGun", Vec3{-3, 1, 0}, engine::Quat{});
  ASSERT_NE(gun, nullptr);
  Gun* g = gun->GetComponent<Gun>();
  ASSERT_NE(g, nullptr);
  ASSERT_TRUE(g->spawnPoint);
  // A gap of 0.5 s puts one shot into the 60 steps, about 0.1 s before they end, so the shot and
  // its flash are read while fresh.
  g->speed = 120;
  Steps(60);
  ASSERT_TRUE(g->obj);
  ASSERT_TRUE(g->shotEffect);
  EXPECT_GT(BodyOf(g->obj.get())->velocity().x, 1);  // it points right
  ASSERT_TRUE(g->counterText);
  EXPECT_EQ(g->counterText->text, std::to_string(g->shotsNumber));
}

// A weapon mirrored to face the other way fires the way it is drawn: the shipped gun's
// pellet and the shipped cannon's missile leave through the drawn muzzle, the figure
// cannon throws along its drawn right.
TEST_F(GunTest, MirroredWeaponsFireTheWayTheyAreDrawn) {
  InLevel();
  struct Case {
    const char* what;
    Vec3 scale;
    float wantX;  // sign of the shot's speed along x
  } cases[] = {{"as shipped", {1, 1, 1}, 1},      {"mirrored left to right", {-1, 1, 1}, -1},
               {"upside down", {1, -1, 1}, 1},    {"both (a half turn)", {-1, -1, 1}, -1}};
  // One weapon at a time, high over the floor; what it fires is gone before the next.
  auto place = [](const char* name, Vec3 scale) {
    Object* o = engine::Instantiate(name, Vec3{0, 5, 0}, engine::Quat{});
    if (o) o->transform().SetLocalScale(scale);
    return engine::Ref<Object>(o);
  };
  auto clear = [](std::initializer_list<engine::Ref<Object>> objects) {
    for (const engine::Ref<Object>& o : objects)
      if (o && !o->IsDestroyed()) engine::Runtime::Current().DestroyImmediate(o.get());
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine::Ref<Object> gun = place("SceneryGun", c.scale);
    ASSERT_TRUE(gun);
    Gun* g = gun->GetComponent<Gun>();
    ASSERT_NE(g, nullptr);
    // Switched off, the gun makes no shots at its own rate, yet a direct Fire still works, so obj
    // holds the one shot under test.
    g->Active = false;
    g->Fire();
    engine::Ref<Object> shell = g->obj;
    ASSERT_TRUE(shell);
    // The gun stands at x 0, so the sign of x tells the side of the muzzle. Times wantX, both
    // sides read alike: -0.5 * -1 is 0.5, above 0.3.
    EXPECT_GT(shell->transform().position().x * c.wantX, 0.3f);  // at the drawn muzzle
    Frames(3, 0.01);
    ASSERT_TRUE(shell);
    EXPECT_GT(BodyOf(shell.get())->velocity().x * c.wantX, 5);
    clear({shell, gun});

    engine::Ref<Object> cannon = place("Cannon", c.scale);
    ASSERT_TRUE(cannon);
    auto* k = cannon->GetComponentInChildren<game::Cannon>();
    ASSERT_NE(k, nullptr);
    k->shotsNumber = 0;
    k->Fire();
    engine::Ref<Object> missile = k->obj;
    ASSERT_TRUE(missile);
    Frames(3, 0.01);
    ASSERT_TRUE(missile);
    EXPECT_GT(BodyOf(missile.get())->velocity().x * c.wantX, 5);
    clear({missile, cannon});

    engine::Ref<Object> fc = place("FigureCannon", c.scale);
    ASSERT_TRUE(fc);
    auto* f = fc->GetComponentInChildren<game::Cannon>();
    ASSERT_NE(f, nullptr);
    f->shotsNumber = 0;
    f->objectTemplate = Named("StickmanNPC");
    f->Fire();
    engine::Ref<Object> fig = f->obj;
    ASSERT_TRUE(fig);
    auto* r = fig->GetComponent<game::Ragdoll>();
    ASSERT_TRUE(r && r->stickHead);
    const float x0 = r->stickHead->transform().position().x;
    Frames(10, 0.01);
    EXPECT_GT((r->stickHead->transform().position().x - x0) * c.wantX, 0.2f);
    clear({fig, fc});
    Frames(1, 0.01);
  }
}

// ---- hint lines ----

class HintLineTest : public WeaponTest {
 protected:
  // A plank-like line from a to b (world points), with its outline made from the line.
  HintLine* MakeLine(const std::string& name, Vec2 a, Vec2 b, float timeToShow, bool sprites = false) {
    Object* o = rt->CreateObject(name);
    // Kept inactive while it is put together, so the hint line starts at SetActive(true) with its
    // points, width, body and settings in place; its outline is made from them.
    o->SetActive(false);
    o->transform().SetPosition({(a.x + b.x) / 2, (a.y + b.y) / 2, 0});
    auto* line = o->AddComponent<engine::LineDrawer>();
    line->useWorldSpace = false;
    const Vec2 h = (b - a) * 0.5f;
    // The points are relative to the middle of the line: from (-1, 3) to (1, 3) the object stands
    // at (0, 3) and the points are (-1, 0) and (1, 0). Points in the object's own space let the
    // line move with its falling body.
    line->positions = {{-h.x, -h.y, 0}, {h.x, h.y, 0}};
    line->startWidth = line->endWidth = 0.2f;
    o->AddComponent<PhysicsBody>();
    o->AddComponent<engine::PolygonShape>();
    auto* hl = o->AddComponent<HintLine>();
    hl->timeToShow = timeToShow;
    hl->fitOutline = true;
    if (sprites) {
      Object* s = rt->CreateObject("Hint", &o->transform());
      hl->hintSprites.emplace_back(s->AddComponent<engine::SpriteDrawer>());
    }
    o->SetActive(true);
    return hl;
  }
  static bool Shown(HintLine* l) { return l->line->enabled() && l->coll->enabled(); }
};

TEST_F(HintLineTest, HiddenUntilShownThenHeldThenSolidAndFallingWhenDrawn) {
  InLevel();
  HintLine* l = MakeLine("L", {-1, 3}, {1, 3}, 0.5f, true);
  Object& o = l->gameObject();
  EXPECT_FALSE(Shown(l));
  EXPECT_FALSE(l->hintSprites[0]->enabled());
  EXPECT_TRUE(l->body->isKinematic());
  EXPECT_TRUE(o.CompareTag("HintLine"));
  EXPECT_EQ(o.layer(), engine::Layers::NameToLayer("HintLine"));
  EXPECT_EQ(l->line->textureMode, engine::LineTextureMode::Tile);
  // Its outline follows the line: 2.2 by 0.2 with square ends.
  const auto& pts = l->coll->points();
  ASSERT_EQ(pts.size(), 4u);
  for (const Vec2& p : pts) {
    EXPECT_NEAR(std::abs(p.x), 1.1f, 1e-4);
    EXPECT_NEAR(std::abs(p.y), 0.1f, 1e-4);
  }

  l->StartSequence("ShowHintLine");
  Steps(45);
  EXPECT_FALSE(Shown(l));
  Steps(10);
  EXPECT_TRUE(Shown(l));
  EXPECT_TRUE(l->hintSprites[0]->enabled());
  Steps(50);
  EXPECT_NEAR(o.transform().position().y, 3, 1e-4);  // held in place

  l->DrawHintLine();
  EXPECT_TRUE(l->visible);
  EXPECT_TRUE(o.CompareTag("Line"));
  EXPECT_EQ(o.layer(), engine::Layers::NameToLayer("Line"));
  EXPECT_EQ(l->line->textureMode, engine::LineTextureMode::Stretch);
  Steps(150);
  // It fell and lies on the floor (y 0), its outline 0.2 thick.
  EXPECT_NEAR(o.transform().position().y, 0.1f, 0.05f);
}

TEST_F(HintLineTest, AChainShowsEachLineItsOwnTimeAfterThePreviousWasDrawn) {
  InLevel();
  HintLine* a = MakeLine("A", {-1, 3}, {1, 3}, 1);
  HintLine* b = MakeLine("B", {-1, 4}, {1, 4}, 2);
  HintLine* c = MakeLine("C", {-1, 5}, {1, 5}, 3);
  a->nextLine = b;
  b->nextLine = c;
  Steps(1);
  a->DrawHintLine();
  // The wait is the shown line's own timeToShow: b's 2 s count from the drawing of a, so b is
  // still hidden at 1.95 s and shown at 2.05 s. The 3 s of c start only when b is drawn, and its
  // checks fall at 2.95 and 3.05 s.
  Steps(195);
  EXPECT_FALSE(Shown(b));
  Steps(10);
  EXPECT_TRUE(Shown(b));
  EXPECT_FALSE(Shown(c));
  b->DrawHintLine();
  Steps(295);
  EXPECT_FALSE(Shown(c));
  Steps(10);
  EXPECT_TRUE(Shown(c));
  EXPECT_TRUE(c->body->isKinematic());
}

TEST_F(HintLineTest, AChainThatLoopsBackEndsAndADrawnLineShownAgainKeepsFalling) {
  InLevel();
  HintLine* a = MakeLine("A", {-1, 6}, {1, 6}, 0.1f);
  HintLine* b = MakeLine("B", {3, 6}, {5, 6}, 0.1f);
  a->nextLine = b;
  b->nextLine = a;
  Steps(1);
  a->DrawHintLine();
  Steps(20);
  ASSERT_TRUE(Shown(b));
  b->DrawHintLine();
  // The chain shows a again 0.1 s after b was drawn, so y0 is taken at 0.05 s and the next 15
  // steps cover the moment when a could be stopped in the air.
  Steps(5);
  const float y0 = a->transform().position().y;
  Steps(15);  // a is shown again: still falling, not held in the air
  EXPECT_TRUE(Shown(a));
  EXPECT_FALSE(a->body->isKinematic());
  EXPECT_LT(a->transform().position().y, y0 - 0.1f);
  // Drawing a drawn line again starts nothing more.
  a->DrawHintLine();
  EXPECT_FALSE(a->IsSequenceRunning("ShowNext"));
}

TEST_F(HintLineTest, RemovingALineStopsTheShowingOfTheNext) {
  InLevel();
  HintLine* a = MakeLine("A", {-1, 3}, {1, 3}, 0);
  HintLine* b = MakeLine("B", {-1, 4}, {1, 4}, 1);
  a->nextLine = b;
  Steps(1);
  a->DrawHintLine();
  // The removal comes 0.1 s into b's wait of 1 s. The waiting sequence runs on a, so it ends with
  // a, and the 2 s that follow leave b hidden.
  Steps(10);
  engine::Destroy(&a->gameObject());
  Steps(200);
  EXPECT_FALSE(Shown(b));
}

TEST_F(HintLineTest, TheOutlineLiesUnderTheDrawnLineHoweverTheObjectIsTurnedAndScaled) {
  InLevel();
  // A band 0.3 wide from (-1, 3) to (2, 4) in the world, given either as world points or
  // as the object's own; the object sits off the line, turned and scaled.
  const Vec2 a{-1, 3}, b{2, 4};
  const Vec2 along = (b - a).Normalized(), across{-along.y, along.x};
  struct Case {
    bool world;
    float degrees;
    Vec3 scale;
  } cases[] = {{true, 0, {1, 1, 1}},      {true, 30, {1, 1, 1}},      {true, -90, {2, 0.5f, 1}},
               {true, 180, {-1, 1, 1}},   {true, 45, {3, 3, 1}},      {false, 0, {1, 1, 1}},
               {false, 30, {1, 1, 1}},    {false, -90, {2, 0.5f, 1}}, {false, 180, {-1, 1, 1}},
               {false, 45, {3, 3, 1}}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.world ? "world" : "own") << " points, turned " << c.degrees
                                    << ", scaled " << c.scale.x << " by " << c.scale.y);
    Object* o = rt->CreateObject("Turned" + std::to_string(n++));
    o->SetActive(false);
    o->transform().SetPosition({0.3f, 2.5f, 0});
    o->transform().SetRotation(engine::Quat::Euler(0, 0, c.degrees));
    o->transform().SetLocalScale(c.scale);
    auto* line = o->AddComponent<engine::LineDrawer>();
    line->useWorldSpace = c.world;
    for (Vec2 p : {a, b}) {
      const Vec3 w{p.x, p.y, 0};
      // The object's own points are worked back from the world ones through its place, turn and
      // scale, which must be set by now; both kinds thus describe the same band.
      line->positions.push_back(c.world ? w : o->transform().InverseTransformPoint(w));
    }
    line->startWidth = line->endWidth = 0.3f;
    o->AddComponent<PhysicsBody>();
    auto* shape = o->AddComponent<engine::PolygonShape>();
    auto* hl = o->AddComponent<HintLine>();
    hl->fitOutline = true;
    o->SetActive(true);
    hl->StartSequence("ShowHintLine");
    Steps(1);
    ASSERT_TRUE(Shown(hl));
    // Inside: near both ends and both edges; outside: just past each of them.
    const float len = (b - a).Magnitude();
    struct Probe {
      float t, side;  // along the line (0 at a, len at b) and across it
      bool in;
    } probes[] = {{0.02f, 0, true},       {len - 0.02f, 0, true},    {len / 2, 0.13f, true},
                  {len / 2, -0.13f, true}, {-0.17f, 0, false},       {len + 0.17f, 0, false},
                  {len / 2, 0.17f, false}, {len / 2, -0.17f, false}, {len - 0.02f, 0.13f, true}};
    // The band reaches half its width, 0.15, past each end and to each side, so probes 0.13 out
    // lie inside and those 0.17 out lie outside, a margin of 0.02 either way.
    for (const Probe& p : probes) {
      const Vec2 at = a + along * p.t + across * p.side;
      engine::Shape* hit = engine::Physics::OverlapPoint(at);
      EXPECT_EQ(hit == shape, p.in) << "at (" << at.x << ", " << at.y << ")";
    }
    engine::Runtime::Current().DestroyImmediate(o);
  }
}

// The outline runs along the left side from the first point and comes back along the right, its
// ends pushed out by half the width. At the turn at (2, 0) with half width 0.1, the inner corner
// is (1.9, 0.1) and the outer (2.1, -0.1). A single point, no width or a value that is not a
// number gives an empty outline.
TEST(HintLineOutline, BandsAroundThePoints) {
  struct Case {
    const char* what;
    std::vector<Vec2> points;
    float width;
    std::vector<Vec2> want;
  } cases[] = {
      {"a straight line", {{0, 0}, {2, 0}}, 0.2f, {{-0.1f, 0.1f}, {2.1f, 0.1f}, {2.1f, -0.1f}, {-0.1f, -0.1f}}},
      {"a right-angle turn gets a mitre", {{0, 0}, {2, 0}, {2, 2}}, 0.2f,
       {{-0.1f, 0.1f}, {1.9f, 0.1f}, {1.9f, 2.1f}, {2.1f, 2.1f}, {2.1f, -0.1f}, {-0.1f, -0.1f}}},
      {"repeated points count once", {{0, 0}, {0, 0}, {2, 0}}, 0.2f,
       {{-0.1f, 0.1f}, {2.1f, 0.1f}, {2.1f, -0.1f}, {-0.1f, -0.1f}}},
      {"one point", {{1, 1}}, 0.2f, {}},
      {"no width", {{0, 0}, {2, 0}}, 0, {}},
      {"a point that is not a number", {{0, 0}, {std::nanf(""), 0}}, 0.2f, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto got = HintLine::Outline(c.points, c.width);
    ASSERT_EQ(got.size(), c.want.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_NEAR(got[i].x, c.want[i].x, 1e-4) << i;
      EXPECT_NEAR(got[i].y, c.want[i].y, 1e-4) << i;
    }
  }
}

}  // namespace
}  // namespace weapons_test
