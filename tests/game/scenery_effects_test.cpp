// The small scenery effects, headless at 1/60 s frames: an outline laid over a box's
// skin, a scrolling speed handed to a sprite's own material, a number turned into a
// picture, a mesh turned inside out, and bricks dropped where the pointer presses.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/anim/clip_animation.hpp"
#include "engine/core/object.hpp"
#include "engine/core/ref.hpp"
#include "engine/input/input.hpp"
#include "engine/physics/box_shape.hpp"
#include "engine/physics/physics_body.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/line_drawer.hpp"
#include "engine/render/mesh_drawer.hpp"
#include "engine/render/sprite_drawer.hpp"
#include "engine/scene/instantiate.hpp"
#include "game/scenery/clickspawn.hpp"
#include "game/scenery/legacy_animate_sprite_renderer.hpp"
#include "game/scenery/outline.hpp"
#include "game/scenery/reverse_normals.hpp"
#include "game/scenery/scrolling_texture.hpp"
#include "support/test_runtime.hpp"

namespace {

using engine::Object;
using engine::Vec2;
using engine::Vec3;
using testing_support::LogCapture;

// Builds scenery objects in code or from JSON, runs a few frames so their components start, then
// reads the results back from the drawers, shapes and bodies beside them. The object has to be
// complete before the first frame, because several effects do their work once at that point.
// FrameTest and ClickspawnTest extend this fixture with their own builders. Where a needed
// component is left out, a LogCapture opened beforehand counts the warnings, and several frames
// run to show that the count stays at one.
class EffectsTest : public testing_support::RuntimeTest {
 protected:
  // Wraps a single object entry in an inline template and instantiates it, so component fields are
  // filled from their JSON keys instead of being assigned in code.
  Object* FromJson(const nlohmann::json& entry) {
    engine::Template t("inline", std::make_shared<const nlohmann::json>(entry));
    return engine::Instantiate(t);
  }
};

// ---- outline ----

TEST_F(EffectsTest, AnOutlineRunsHalfARadiusOutsideTheBoxAndIsARadiusWide) {
  struct Case {
    const char* what;
    Vec2 size;
    float radius;
    // Each is half the size plus half the radius: for 2 x 1 with radius 0.1, a = 1 + 0.05 and b =
    // 0.5 + 0.05.
    float a, b;  // corner (+-a, +-b)
  } cases[] = {
      {"2 x 1, radius 0.1", {2, 1}, 0.1f, 1.05f, 0.55f},
      {"radius 0: on the edges, zero wide", {2, 1}, 0, 1, 0.5f},
      {"a tall post", {0.3f, 4}, 0.2f, 0.25f, 2.1f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Object* o = rt->CreateObject("Box");
    // Off the origin on purpose: corners written in world coordinates would be shifted by (3, 2)
    // and miss the expected values.
    o->transform().SetPosition({3, 2, 0});
    auto* box = o->AddComponent<engine::BoxShape>();
    box->SetSize(c.size);
    box->SetEdgeRadius(c.radius);
    auto* line = o->AddComponent<engine::LineDrawer>();
    o->AddComponent<game::Outline>();
    Frames(1);
    ASSERT_EQ(line->positionCount(), 4);
    const Vec3 want[4] = {{-c.a, c.b, 0}, {c.a, c.b, 0}, {c.a, -c.b, 0}, {-c.a, -c.b, 0}};
    for (int i = 0; i < 4; ++i) {
      EXPECT_NEAR(line->GetPosition(i).x, want[i].x, 1e-5) << i;
      EXPECT_NEAR(line->GetPosition(i).y, want[i].y, 1e-5) << i;
    }
    // The line's centre lies half a radius out, so this width makes it span exactly the skin: with
    // radius 0.1, from x = 1.0 to x = 1.1.
    EXPECT_FLOAT_EQ(line->startWidth, c.radius);
    EXPECT_FALSE(line->useWorldSpace) << "the corners are the box's own coordinates";
  }
}

TEST_F(EffectsTest, AnOutlineWithoutItsLineWarnsOnceAndRedrawFollowsTheBox) {
  LogCapture log;
  Object* bare = rt->CreateObject("Bare");
  bare->AddComponent<engine::BoxShape>();
  bare->AddComponent<game::Outline>();
  Frames(2);
  // Redraw meets the same missing LineDrawer again, so the single log line covers repeated calls
  // as well as repeated frames.
  bare->SendMessage("Redraw");
  EXPECT_EQ(log.lines.size(), 1u);
  EXPECT_TRUE(log.Contains("Bare: Outline needs a LineDrawer and a BoxShape"));

  Object* o = rt->CreateObject("Box");
  auto* box = o->AddComponent<engine::BoxShape>();
  auto* line = o->AddComponent<engine::LineDrawer>();
  o->AddComponent<game::Outline>();
  Frames(1);
  box->SetSize({4, 2});
  // Point 1 is the upper right corner. 0.5 is half the default width of 1, while the new width of
  // 4 would give 2, which appears only after Redraw.
  EXPECT_NEAR(line->GetPosition(1).x, 0.5f, 1e-5) << "drawn once: later changes are not followed";
  o->SendMessage("Redraw");
  EXPECT_NEAR(line->GetPosition(1).x, 2, 1e-5);
}

// ---- scrolling ----

TEST_F(EffectsTest, AScrollingTextureFeedsItsOwnSpritesMaterialOnly) {
  Object* o = FromJson({{"name", "Belt"},
                        {"components",
                         {{{"type", "SpriteDrawer"}},
                          {{"type", "ScrollingTexture"}, {"ScrollSpeed", {0.5, -0.25}}}}}});
  Object* other = rt->CreateObject("Other");
  auto* otherSprite = other->AddComponent<engine::SpriteDrawer>();
  Frames(1);
  auto* sprite = o->GetComponent<engine::SpriteDrawer>();
  EXPECT_EQ(sprite->GetMaterial().GetVector("_ScrollSpeed"), (engine::Vec4{0.5f, -0.25f, 0, 0}));
  // Compares addresses: the component must write to the sprite's own material, since a copy would
  // hold the speed without the sprite showing it.
  EXPECT_EQ(o->GetComponent<game::ScrollingTexture>()->mat(), &sprite->GetMaterial());
  EXPECT_FALSE(otherSprite->GetMaterial().HasProperty("_ScrollSpeed"));
  o->GetComponent<game::ScrollingTexture>()->ScrollSpeed = {2, 0};
  Frames(1);
  EXPECT_EQ(sprite->GetMaterial().GetVector("_ScrollSpeed"), (engine::Vec4{2, 0, 0, 0})) << "every frame";

  LogCapture log;
  Object* bare = rt->CreateObject("Bare");
  bare->AddComponent<game::ScrollingTexture>();
  Frames(3);
  EXPECT_EQ(log.lines.size(), 1u);
  EXPECT_TRUE(log.Contains("Bare: ScrollingTexture needs a SpriteDrawer"));
}

// ---- frames ----

class FrameTest : public EffectsTest {
 protected:
  // The drawer is added before the animator, which finds it only when it starts. Renderer is
  // therefore still null on return, and a frame must run before Shown or anything else
  // dereferences it. Pictures are named f0.svg upwards, so a name tells its index.
  game::LegacyAnimateSpriteRenderer* Animated(int pictures, const std::string& shown = "start.svg") {
    Object* o = rt->CreateObject("Flag");
    o->AddComponent<engine::SpriteDrawer>()->sprite = shown;
    auto* a = o->AddComponent<game::LegacyAnimateSpriteRenderer>();
    for (int i = 0; i < pictures; ++i) a->Frames.push_back("f" + std::to_string(i) + ".svg");
    return a;
  }
  static const std::string& Shown(game::LegacyAnimateSpriteRenderer* a) { return a->Renderer->sprite; }
};

TEST_F(FrameTest, TheIntegerPartOfFramePicksThePictureAndOutOfRangeFramesAreHeld) {
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* what;
    int pictures;
    float frame;
    // The value the component writes back. Frames from 0 up to but not including the picture count
    // stay as they are; negative ones become 0 and larger ones become the count itself, not the
    // last index. Those corrected frames leave the sprite alone, whereas NaN and infinity become 0
    // and do show picture 0.
    float frameAfter;
    const char* shown;
  } cases[] = {
      {"2.7 of five: the third", 5, 2.7f, 2.7f, "f2.svg"},
      {"exactly 4: the last", 5, 4, 4, "f4.svg"},
      {"-0.5: back to 0, picture kept", 5, -0.5f, 0, "start.svg"},
      {"9: held at 5, picture kept", 5, 9, 5, "start.svg"},
      {"exactly 5: held, picture kept", 5, 5, 5, "start.svg"},
      {"huge: held at 5, not converted first", 5, 3e38f, 5, "start.svg"},
      {"hugely negative: 0", 5, -3e38f, 0, "start.svg"},
      {"not a number: counts as 0", 5, std::nanf(""), 0, "f0.svg"},
      {"infinite: counts as 0", 5, inf, 0, "f0.svg"},
      {"no pictures: 0", 0, 2, 0, "start.svg"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto* a = Animated(c.pictures);
    Frames(1);  // started; one application of each frame from here
    // The frame just run may already have changed the sprite. Resetting it makes "start.svg"
    // afterwards mean that ApplyFrame chose no picture.
    a->Renderer->sprite = "start.svg";
    a->Frame = c.frame;
    a->gameObject().SendMessage("ApplyFrame");
    EXPECT_FLOAT_EQ(a->Frame, c.frameAfter);
    EXPECT_EQ(Shown(a), c.shown);
  }
}

TEST_F(FrameTest, AClipAnimationFlipsThroughThePicturesAndTheFirstFrameIsRightAtOnce) {
  Object* o = FromJson(nlohmann::json::parse(R"({"name": "Flag", "components": [
      {"type": "SpriteDrawer", "sprite": "start.svg"},
      {"type": "LegacyAnimateSpriteRenderer", "Frame": 1.5, "Frames": ["a.svg", "b.svg", "c.svg"]},
      {"type": "ClipAnimation", "clip": {"length": 1.5, "curves": [
        {"property": "LegacyAnimateSpriteRenderer.Frame",
         "keys": [{"time": 0, "value": 0}, {"time": 1.5, "value": 3}]}]}}]})"));
  ASSERT_NE(o, nullptr);
  auto* a = o->GetComponent<game::LegacyAnimateSpriteRenderer>();
  auto* sprite = o->GetComponent<engine::SpriteDrawer>();
  // The drawer is looked up at start, not while the object is being instantiated.
  EXPECT_EQ(a->Renderer.get(), nullptr);
  std::vector<std::string> seen;
  for (int i = 0; i < 100; ++i) {
    Frames(1);
    // Only changes are recorded, so a flip back or a stray picture would show up as an extra
    // entry.
    if (seen.empty() || seen.back() != sprite->sprite) seen.push_back(sprite->sprite);
  }
  // The authored Frame of 1.5 would show b.svg first. Starting with a.svg proves that the clip's
  // value is written before the first picture is chosen. The 100 frames last about 1.67 s, past
  // the 1.5 s clip, and the final 3 equals the picture count, so c.svg simply stays.
  EXPECT_EQ(seen, (std::vector<std::string>{"a.svg", "b.svg", "c.svg"}));
  EXPECT_FLOAT_EQ(a->Frame, 3) << "the clip ends at 3, held";
}

// ---- inside-out meshes ----

TEST_F(EffectsTest, ReverseNormalsTurnsNormalsAndWindingOfWholeTriangles) {
  struct Case {
    const char* what;
    // The first two indices of each whole triangle are swapped, which reverses its winding: 2, 3,
    // 0 becomes 3, 2, 0.
    std::vector<int> triangles, expect;
  } cases[] = {
      {"one triangle", {0, 1, 2}, {1, 0, 2}},
      {"two", {0, 1, 2, 2, 3, 0}, {1, 0, 2, 3, 2, 0}},
      {"seven indices: two whole triangles turned, the one left over kept", {0, 1, 2, 2, 3, 0, 1}, {1, 0, 2, 3, 2, 0, 1}},
      {"two indices: nothing whole to turn", {0, 1}, {0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Object* o = rt->CreateObject("Mesh");
    auto* drawer = o->AddComponent<engine::MeshDrawer>();
    drawer->mesh.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    drawer->mesh.normals = {{0, 0, -1}, {0, 0, -1}, {0, 1, 0}, {0, 0, -1}};
    drawer->mesh.triangles = c.triangles;
    o->AddComponent<game::ReverseNormals>();
    // Two frames, because a second pass would swap the indices and negate the normals back to
    // where they began.
    Frames(2);
    EXPECT_EQ(drawer->mesh.triangles, c.expect) << "once, before the first frame";
    EXPECT_EQ(drawer->mesh.normals[0], (Vec3{0, 0, 1}));
    EXPECT_EQ(drawer->mesh.normals[2], (Vec3{0, -1, 0}));
  }
  LogCapture log;
  rt->CreateObject("Bare")->AddComponent<game::ReverseNormals>();
  Frames(2);
  EXPECT_EQ(log.lines.size(), 1u);
  EXPECT_TRUE(log.Contains("Bare: ReverseNormals needs a MeshDrawer"));
}

// ---- click-spawned bricks ----

class ClickspawnTest : public EffectsTest {
 protected:
  void Camera() {
    Object* cam = rt->CreateObject("Main Camera");
    cam->SetTag("MainCamera");
    cam->transform().SetPosition({2, 1, -10});
    cam->AddComponent<engine::Camera>()->orthographicSize = 5;
  }
  // The brick is a trigger without gravity, so it stays where it was dropped and its position can
  // be checked later. Its "Box" tag is what Bricks() searches for.
  game::Clickspawn* Spawner(bool withBody = true, float turn = 30) {
    nlohmann::json brick = {{"name", "Brick"}, {"tag", "Box"}, {"rotation", turn},
                            {"components", {{{"type", "BoxShape"}, {"isTrigger", true}}}}};  // stacked, not jostled
    if (withBody) brick["components"].push_back({{"type", "PhysicsBody"}, {"gravityScale", 0}});
    Object* o = FromJson({{"name", "Clicks"}, {"components", {{{"type", "Clickspawn"}}}}});
    auto* c = o->GetComponent<game::Clickspawn>();
    c->Brick = engine::Template("Brick", std::make_shared<const nlohmann::json>(brick));
    return c;
  }
  // Takes two frames: one with the pointer down and one with it up, so that the next call counts
  // as a new press.
  void Press(Vec2 screen) {
    engine::Input::InjectPointer(screen, true);
    Frames(1);
    engine::Input::InjectPointer(screen, false);
    Frames(1);
  }
  std::vector<Object*> Bricks() {
    std::vector<Object*> out;
    // A destroyed object can still turn up in the tag search, so it is filtered out here.
    for (Object* o : rt->FindAllWithTag("Box")) if (!o->IsDestroyed()) out.push_back(o);
    return out;
  }
};

TEST_F(ClickspawnTest, APressDropsABrickUnderThePointerThatWeighsItsAreaAndGoesAfter1Point4Seconds) {
  Camera();
  Spawner();
  const Vec2 screen{0.75f * engine::Input::screenWidth(), 0.5f * engine::Input::screenHeight()};
  // Twenty presses take 40 frames, about 0.67 s, so even the first brick is still within its 1.4 s
  // when they are counted.
  for (int i = 0; i < 20; ++i) Press(screen);
  std::vector<Object*> bricks = Bricks();
  ASSERT_EQ(bricks.size(), 20u);
  const Vec3 want = engine::Camera::main()->ScreenToWorldPoint({screen.x, screen.y, 10});
  EXPECT_NEAR(want.z, 0, 1e-4) << "10 units in front of a camera at z -10";
  float widest = 0, narrowest = 1;
  for (Object* b : bricks) {
    const Vec3 s = b->transform().localScale();
    widest = std::max(widest, s.x);
    narrowest = std::min(narrowest, s.x);
    EXPECT_NEAR(s.y, 0.24f, 1e-5);
    EXPECT_NEAR(s.z, 0.4f, 1e-5);
    // Width times height times 5: a brick 0.5 wide weighs 0.5 x 0.24 x 5 = 0.6.
    EXPECT_NEAR(b->GetComponent<engine::PhysicsBody>()->mass(), s.x * s.y * 5, 1e-5);
    EXPECT_NEAR(b->transform().eulerAngles().z, 30, 1e-3) << "the brick's own turn";
  }
  EXPECT_GE(narrowest, 0.4f);
  EXPECT_LE(widest, 0.8f);
  EXPECT_GT(widest - narrowest, 0.1f) << "widths drawn, not fixed";
  EXPECT_NEAR(bricks[0]->transform().position().x, want.x, 1e-3);
  EXPECT_NEAR(bricks[0]->transform().position().y, want.y, 1e-3);

  // The last one was dropped 1 frame ago: still there 1.3 s on, gone by 1.45.
  engine::Ref<Object> last(bricks.back());
  // 1.4 s is 84 frames. Counted from the drop, the checks fall at frames 78 and 88, one on each
  // side. The Ref turns false once the brick is destroyed, where a raw pointer could not be
  // tested.
  Frames(77);
  EXPECT_TRUE(last);
  Frames(10);
  EXPECT_FALSE(last);
}

TEST_F(ClickspawnTest, NoCameraOrABodilessBrickIsOneWarning) {
  LogCapture log;
  Spawner();
  Press({10, 10});
  Press({20, 20});
  EXPECT_TRUE(Bricks().empty());
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_TRUE(log.Contains("Clickspawn finds no main camera"));

  Camera();
  // The first spawner's camera warning is still captured and would spoil the next count.
  log.lines.clear();
  Spawner(false);
  Press({10, 10});
  Press({20, 20});
  // Both spawners hear each press, so two presses give 2 x 2 bricks, two of them without a body.
  EXPECT_EQ(Bricks().size(), 4u) << "both spawners drop, the bodiless bricks unweighed";
  EXPECT_EQ(log.lines.size(), 1u);
  EXPECT_TRUE(log.Contains("Brick has no PhysicsBody"));
  Frames(90);
  EXPECT_TRUE(Bricks().empty()) << "all go after 1.4 s";
}

}  // namespace
