/*
 * Checks keyframe clips from their JSON to the values they leave on objects, both when
 * ClipAnimation plays them and when they are states of an Animator. The fixture supplies an asset
 * folder and a figure whose Tint and Dial components receive the animated values. A test parses a
 * clip from text or loads it by name, plays it, steps the runtime by frames of a fixed length and
 * compares fields with values worked out by hand. Other tests cover wrap modes, error messages,
 * scene files and the engine's own coloured components.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "engine/anim/animator.hpp"
#include "engine/anim/clip_animation.hpp"
#include "engine/anim/color_target.hpp"
#include "engine/core/object.hpp"
#include "engine/core/time.hpp"
#include "engine/render/sprite_drawer.hpp"
#include "engine/render/world_text.hpp"
#include "engine/ui/ui_image.hpp"
#include "engine/ui/ui_text.hpp"
#include "support/test_runtime.hpp"

using engine::AnimationClip;
using engine::Animator;
using engine::ClipAnimation;
using engine::Color;
using engine::Object;
using engine::Vec3;

namespace animtest {

// Stands in for a drawer: something coloured.
class Tint : public engine::Behaviour, public engine::ColorTarget {
  RICO_COMPONENT(Tint, engine::Behaviour)
 public:
  Color color{1, 1, 1, 1};
  Color GetColor() const override { return color; }
  void SetColor(const Color& c) override { color = c; }
};
RICO_REGISTER(Tint)

// Numeric fields of the kinds clips drive.
class Dial : public engine::Behaviour {
  RICO_COMPONENT(Dial, engine::Behaviour)
 public:
  float frame = 0;
  int index = 0;
  bool lit = false;
  std::string label;
  static void Describe(engine::TypeBuilder<Dial>& t) {
    // Clips reach the fields by these names: "Dial.frame" finds its target here, while
    // "Dial.speed" is refused by the parser as an unknown field.
    t.Field("frame", &Dial::frame).Field("index", &Dial::index).Field("lit", &Dial::lit).Field("label", &Dial::label);
  }
};
RICO_REGISTER(Dial)

}  // namespace animtest

namespace {

using animtest::Dial;
using animtest::Tint;

// Parses a clip straight from text, without the asset folder. A parse failure is reported with its
// reason but does not stop the test, which goes on with the invalid clip.
AnimationClip Clip(const std::string& json, const std::string& name = "test") {
  std::string error;
  AnimationClip c = AnimationClip::Parse(engine::Json::parse(json), name, &error);
  EXPECT_TRUE(c.Valid()) << error;
  return c;
}

class AnimTest : public testing_support::RuntimeTest {
 protected:
  void SetUp() override {
    // The base goes first: the lines below use its runtime and its data directory.
    RuntimeTest::SetUp();
    std::filesystem::create_directories(dataDir / "assets" / "anim");
    rt->SetAssetsDir(dataDir / "assets");
    // Clips loaded by name are cached beyond one test, so a clip of the same name from an earlier
    // test could otherwise be returned in place of the file written here.
    AnimationClip::ClearCache();
  }
  void WriteAsset(const std::string& name, const std::string& text) {
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before anything loads it.
    std::ofstream(dataDir / "assets" / "anim" / (name + ".json")) << text;
  }
  // An object with something coloured, a dial and a child "Arm", not yet animated.
  Object* MakeFigure() {
    Object* o = rt->CreateObject("Figure");
    // With z at 5, a two-number position key that reset the depth to 0 would be noticed.
    o->transform().SetLocalPosition({0, 0, 5});
    o->AddComponent<Tint>();
    o->AddComponent<Dial>();
    rt->CreateObject("Arm", &o->transform());
    return o;
  }
};

// One curve for each kind of property. The linear ones span one second, so a frame of 0.25 s moves
// each by a quarter of its range: position.x from 0 to 2 gains 0.5. The step curves keep their
// first value until 0.5 s. No wrap is given, and the clip plays once.
const char* kEverything = R"({"curves": [
  {"property": "position", "keys": [{"time": 0, "value": [0, 0]}, {"time": 1, "value": [2, 4]}]},
  {"property": "rotation", "keys": [{"time": 0, "value": 0}, {"time": 1, "value": 360}]},
  {"property": "scale.x", "interpolation": "step",
   "keys": [{"time": 0, "value": 1}, {"time": 0.5, "value": 3}]},
  {"path": "Arm", "property": "scale", "keys": [{"time": 0, "value": [1, 1, 1]}, {"time": 1, "value": [0, 2, 4]}]},
  {"property": "color", "keys": [{"time": 0, "value": [1, 0, 0]}, {"time": 1, "value": [0, 0, 1]}]},
  {"property": "alpha", "keys": [{"time": 0, "value": 1}, {"time": 1, "value": 0}]},
  {"property": "Dial.frame", "keys": [{"time": 0, "value": 0}, {"time": 1, "value": 10}]},
  {"property": "Dial.index", "keys": [{"time": 0, "value": 0}, {"time": 1, "value": 4}]},
  {"property": "Dial.lit", "interpolation": "step", "keys": [{"time": 0, "value": false}, {"time": 0.5, "value": true}]}
]})";

TEST_F(AnimTest, ClipValuesAtKnownTimes) {
  Object* fig = MakeFigure();
  auto* anim = fig->AddComponent<ClipAnimation>();
  anim->clip = Clip(kEverything);
  anim->Play();
  auto* tint = fig->GetComponent<Tint>();
  auto* dial = fig->GetComponent<Dial>();
  auto& tr = fig->transform();
  auto& arm = tr.Find("Arm")->gameObject().transform();

  // The frames count on from the row before, so the rows depend on their order; the other fields
  // are the values expected at that moment.
  struct Row {
    int frames;  // of 0.25 s
    Vec3 pos;
    float rotZ, scaleX;
    Vec3 armScale;
    Color color;
    float frame;
    int index;
    bool lit;
  };
  // The third row is t = 0.5: a step key takes effect exactly at its time, so scaleX is already 3
  // and lit true, while alpha is half way at 0.5.
  const Row rows[] = {
      {0, {0, 0, 5}, 0, 1, {1, 1, 1}, {1, 0, 0, 1}, 0, 0, false},
      {1, {0.5f, 1, 5}, 90, 1, {0.75f, 1.25f, 1.75f}, {0.75f, 0, 0.25f, 0.75f}, 2.5f, 1, false},
      {1, {1, 2, 5}, 180, 3, {0.5f, 1.5f, 2.5f}, {0.5f, 0, 0.5f, 0.5f}, 5, 2, true},
      {1, {1.5f, 3, 5}, 270, 3, {0.25f, 1.75f, 3.25f}, {0.25f, 0, 0.75f, 0.25f}, 7.5f, 3, true},
      {1, {2, 4, 5}, 0, 3, {0, 2, 4}, {0, 0, 1, 0}, 10, 4, true},  // the end: 360 degrees
  };
  double t = 0;
  for (const Row& r : rows) {
    // The first row runs no frames, so it checks that Play itself has applied the values at time
    // 0.
    Frames(r.frames, 0.25);
    t += r.frames * 0.25;
    SCOPED_TRACE("t = " + std::to_string(t));
    EXPECT_NEAR(tr.localPosition().x, r.pos.x, 1e-4);
    EXPECT_NEAR(tr.localPosition().y, r.pos.y, 1e-4);
    EXPECT_EQ(tr.localPosition().z, 5);  // [x, y] keys leave z alone
    // Angles are compared around the circle: the 360 degrees at the end match the 0 in the table,
    // and -90 would match 270.
    EXPECT_NEAR(engine::DeltaAngle(tr.localEulerAngles().z, r.rotZ), 0, 1e-2);
    EXPECT_EQ(tr.localScale().x, r.scaleX);
    EXPECT_NEAR(arm.localScale().x, r.armScale.x, 1e-4);
    EXPECT_NEAR(arm.localScale().z, r.armScale.z, 1e-4);
    EXPECT_NEAR(tint->color.r, r.color.r, 1e-4);
    EXPECT_NEAR(tint->color.b, r.color.b, 1e-4);
    EXPECT_NEAR(tint->color.a, r.color.a, 1e-4);
    EXPECT_NEAR(dial->frame, r.frame, 1e-4);
    EXPECT_EQ(dial->index, r.index);
    EXPECT_EQ(dial->lit, r.lit);
  }
  // A once clip stops on its last values.
  EXPECT_FALSE(anim->isPlaying());
  // Half a second past the end, a looping clip would read 5 here instead of 10.
  Frames(2, 0.25);
  EXPECT_NEAR(dial->frame, 10, 1e-4);
}

TEST_F(AnimTest, WrapModesMapPlayTime) {
  // For a clip of length 1, t is the time played; once, loop and pingpong are the times within the
  // clip that it maps to.
  struct Row {
    double t;
    float once, loop, pingpong;
    bool onceEnded;
  };
  // At exactly 1.0 the loop is back at 0 while ping-pong stands at its turning point. At 1.25
  // ping-pong is on its way back, 2 - 1.25 = 0.75, and at 2.5 it runs forward again at 0.5.
  const Row rows[] = {{0.25, 0.25f, 0.25f, 0.25f, false},
                      {1.0, 1.0f, 0.0f, 1.0f, true},
                      {1.25, 1.0f, 0.25f, 0.75f, true},
                      {2.5, 1.0f, 0.5f, 0.5f, true}};
  auto make = [](const char* wrap) {
    // The only key lies at 0, so the length of one second comes from "length" and not from the
    // curve.
    return Clip(std::string(R"({"length": 1, "wrap": ")") + wrap +
                R"(", "curves": [{"property": "position.x", "keys": [{"time": 0, "value": 0}]}]})");
  };
  AnimationClip once = make("once"), loop = make("loop"), ping = make("pingpong");
  for (const Row& r : rows) {
    // loopEnded starts as true, so the check below also proves that ClipTime clears the flag for a
    // loop.
    bool ended = false, loopEnded = true;
    EXPECT_FLOAT_EQ(once.ClipTime(r.t, ended), r.once) << r.t;
    EXPECT_EQ(ended, r.onceEnded) << r.t;
    EXPECT_FLOAT_EQ(loop.ClipTime(r.t, loopEnded), r.loop) << r.t;
    EXPECT_FALSE(loopEnded);
    EXPECT_FLOAT_EQ(ping.ClipTime(r.t, ended), r.pingpong) << r.t;
  }
}

TEST_F(AnimTest, ClipAnimationPlaysByItselfLoopsStopsAndHolds) {
  WriteAsset("Spin", R"({"wrap": "loop", "curves": [
    {"property": "Dial.frame", "keys": [{"time": 0, "value": 0}, {"time": 1, "value": 1}]}]})");
  WriteAsset("Grow", R"({"curves": [
    {"property": "scale", "keys": [{"time": 0, "value": [0, 0]}, {"time": 0.5, "value": [2, 2]}]}]})");
  Object* fig = MakeFigure();
  // The figure is off while its clips are filled in; the automatic start on activation then finds
  // the default clip.
  fig->SetActive(false);
  auto* anim = fig->AddComponent<ClipAnimation>();
  anim->clip = AnimationClip::Load("Spin");
  anim->clips = {AnimationClip::Load("Grow")};
  ASSERT_TRUE(anim->clip && anim->clips[0]);
  auto* dial = fig->GetComponent<Dial>();

  fig->SetActive(true);  // the default clip starts when the component comes on
  EXPECT_TRUE(anim->IsPlaying("Spin"));
  Frames(5, 0.25);  // 1.25 s: looped once
  EXPECT_NEAR(dial->frame, 0.25f, 1e-4);

  anim->SetEnabled(false);  // held where it is
  Frames(2, 0.25);
  EXPECT_NEAR(dial->frame, 0.25f, 1e-4);

  // Game time: the pause holds it; unscaledTime runs on regardless.
  anim->SetEnabled(true);
  // Stop and Play rewind the clip, so the 0 expected during the pause is its start and not the
  // 0.25 held before.
  anim->Stop();
  anim->Play();
  engine::Time::SetTimeScale(0);
  Frames(2, 0.25);
  EXPECT_NEAR(dial->frame, 0, 1e-4);
  anim->unscaledTime = true;
  Frames(2, 0.25);
  // Only the two frames since the switch count, 2 x 0.25 s. Had the two paused frames been saved
  // up, the loop would have reached 1 s and read 0.
  EXPECT_NEAR(dial->frame, 0.5f, 1e-4);
  engine::Time::SetTimeScale(1);

  // Stop leaves the values; another clip by name.
  anim->Stop();
  Frames(1, 0.25);
  EXPECT_NEAR(dial->frame, 0.5f, 1e-4);
  EXPECT_TRUE(anim->Play("Grow"));
  // Play applies the first keys before any frame runs. The keys have two numbers, so the z scale
  // stays 1.
  EXPECT_EQ(fig->transform().localScale(), (Vec3{0, 0, 1}));
  Frames(1, 0.25);
  // 0.25 s of a 0.5 s clip is half way from 0 to 2.
  EXPECT_EQ(fig->transform().localScale(), (Vec3{1, 1, 1}));

  testing_support::LogCapture log;
  EXPECT_FALSE(anim->Play("Shrink"));
  EXPECT_TRUE(log.Contains("no clip \"Shrink\""));
  EXPECT_TRUE(anim->IsPlaying("Grow"));  // unchanged

  // By name, as scene actions reach it.
  EXPECT_TRUE(fig->SendMessage("PlayClip", std::string("Spin")));
  EXPECT_TRUE(anim->IsPlaying("Spin"));
}

TEST_F(AnimTest, MissingTargetsAreReportedOnceAndSkipped) {
  Object* o = rt->CreateObject("Plain");  // nothing coloured, no dial, no children
  auto* anim = o->AddComponent<ClipAnimation>();
  // The clip parses without error because Dial and its field exist as a type; that this particular
  // object lacks them matters only once the clip plays.
  anim->clip = Clip(R"({"wrap": "loop", "curves": [
    {"path": "Nope", "property": "position", "keys": [{"time": 0, "value": [1, 1]}]},
    {"property": "alpha", "keys": [{"time": 0, "value": 0.5}]},
    {"property": "Dial.frame", "keys": [{"time": 0, "value": 1}]},
    {"property": "position.y", "keys": [{"time": 0, "value": 0}, {"time": 1, "value": 1}]}]})",
                    "wobble");
  // Capturing begins before Play, so reports made there are counted as well as those made during
  // frames.
  testing_support::LogCapture log;
  anim->Play();
  Frames(4, 0.125);
  // Three curves lack a target and four frames have run: a report on every frame would give at
  // least twelve lines.
  EXPECT_EQ(log.lines.size(), 3u);
  EXPECT_TRUE(log.Contains("\"Nope\""));
  EXPECT_TRUE(log.Contains("nothing coloured"));
  EXPECT_TRUE(log.Contains("no Dial"));
  EXPECT_NEAR(o->transform().localPosition().y, 0.5f, 1e-4);  // the rest plays on
}

TEST_F(AnimTest, MalformedClipsNameThePlace) {
  struct Case {
    const char* json;
    const char* inError;
  };
  // Each text is well-formed JSON; the fault is in what it says. In the scale case the first key
  // has two numbers, so the second key with three is the one named.
  const Case cases[] = {
      {R"({"curves": [{"property": "wobble", "keys": [{"time": 0, "value": 1}]}]})", "curves[0].property"},
      {R"({"curves": [{"property": "Nobody.frame", "keys": [{"time": 0, "value": 1}]}]})", "no component type"},
      {R"({"curves": [{"property": "Dial.speed", "keys": [{"time": 0, "value": 1}]}]})", "no field \"speed\""},
      {R"({"curves": [{"property": "position", "keys": [{"time": 0, "value": 1}]}]})", "[x, y]"},
      {R"({"curves": [{"property": "alpha", "keys": [{"time": 1, "value": 1}, {"time": 0.5, "value": 0}]}]})",
       "keys[1].time: keys must be in time order"},
      {R"({"curves": [{"property": "scale", "keys": [{"time": 0, "value": [1, 1]}, {"time": 1, "value": [1, 1, 1]}]}]})",
       "keys[1].value"},
      {R"({"curves": [{"property": "color", "keys": [{"time": 0, "value": "red"}]}]})", "keys[0].value"},
      {R"({"wrap": "bounce", "curves": []})", "wrap"},
      {R"({"curves": [{"property": "alpha", "keys": []}]})", "curves[0].keys"},
      {R"({"curve": []})", "unknown member \"curve\""},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(AnimationClip::Parse(engine::Json::parse(c.json), "bad", &error)) << c.json;
    EXPECT_NE(error.find(c.inError), std::string::npos) << error;
  }
  // An asset file names itself.
  WriteAsset("Broken", R"({"curves": [{"property": "alpha"}]})");
  // A missing list of keys is reported at the same place as an empty one, here with the file name
  // in front.
  std::string error;
  EXPECT_FALSE(AnimationClip::Load("Broken", &error));
  EXPECT_NE(error.find("Broken.json: curves[0].keys"), std::string::npos) << error;
  EXPECT_FALSE(AnimationClip::Load("Absent", &error));
  EXPECT_NE(error.find("not found"), std::string::npos) << error;
}

TEST_F(AnimTest, AnimatorPlaysNamedStates) {
  Object* fig = MakeFigure();
  fig->SetActive(false);
  auto* an = fig->AddComponent<Animator>();
  // An empty next leaves the Animator in the state when its clip ends.
  auto state = [](std::string name, AnimationClip clip, std::string next = "") {
    engine::AnimatorState s;
    s.name = std::move(name);
    s.clip = std::move(clip);
    s.next = std::move(next);
    return s;
  };
  // Drives the dial from 0 to v in 0.5 s. Each state has its own v, so the dial shows which one is
  // playing: after 0.25 s Idle gives 0.5, Die -0.5 and Hit 2.5.
  auto frameTo = [](float v, const char* wrap) {
    return Clip(std::string(R"({"wrap": ")") + wrap + R"(", "curves": [{"property": "Dial.frame", "keys": [
      {"time": 0, "value": 0}, {"time": 0.5, "value": )" + std::to_string(v) + "}]}]}");
  };
  an->states = {state("Idle", frameTo(1, "loop")), state("Die", frameTo(-1, "once")),
                state("Hit", frameTo(5, "once"), "Idle"), state("Gone", AnimationClip{})};
  an->defaultState = "Idle";
  auto* dial = fig->GetComponent<Dial>();

  fig->SetActive(true);
  EXPECT_TRUE(an->IsInState("Idle"));
  Frames(3, 0.25);  // 0.75 s into a 0.5 s loop
  EXPECT_NEAR(dial->frame, 0.5f, 1e-4);

  an->Play("Die");
  Frames(1, 0.25);
  EXPECT_NEAR(dial->frame, -0.5f, 1e-4);
  // 1.25 s in all, well past the clip's 0.5 s.
  Frames(4, 0.25);  // a once state holds its last values
  EXPECT_TRUE(an->IsInState("Die"));
  EXPECT_TRUE(an->stateFinished());
  EXPECT_NEAR(dial->frame, -1, 1e-4);

  // A state that moves on when its clip ends.
  an->Play("Hit");
  Frames(1, 0.25);
  EXPECT_NEAR(dial->frame, 2.5f, 1e-4);
  Frames(1, 0.25);  // ends, and the next state starts in the same frame
  EXPECT_TRUE(an->IsInState("Idle"));
  // The dial has Idle's first value and not the 5 on which Hit ended, so the new state is applied
  // on the frame of the change.
  EXPECT_NEAR(dial->frame, 0, 1e-4);
  Frames(1, 0.25);
  EXPECT_NEAR(dial->frame, 0.5f, 1e-4);

  testing_support::LogCapture log;
  an->Play("Fly");
  EXPECT_TRUE(log.Contains("no state \"Fly\""));
  EXPECT_TRUE(an->IsInState("Idle"));

  // A screen that animates while the game is paused.
  engine::Time::SetTimeScale(0);
  an->Play("Die");
  Frames(1, 0.25);
  // Play writes the first values even in a pause: Idle had left 0.5 in the dial.
  EXPECT_NEAR(dial->frame, 0, 1e-4);
  an->unscaledTime = true;
  Frames(1, 0.25);
  EXPECT_NEAR(dial->frame, -0.5f, 1e-4);

  // Coming on again starts over in the default state.
  fig->SetActive(false);
  fig->SetActive(true);
  EXPECT_TRUE(an->IsInState("Idle"));
  // No frame has run since the object came on, so activation itself wrote this 0 over the -0.5
  // left by Die.
  EXPECT_EQ(dial->frame, 0);
}

TEST_F(AnimTest, ScenesCarryClipsByNameAndInline) {
  WriteAsset("Pulse", R"({"wrap": "pingpong", "curves": [
    {"property": "scale", "keys": [{"time": 0, "value": [1, 1]}, {"time": 1, "value": [2, 2]}]}]})");
  std::ofstream(dataDir / "scene.json") << R"({"objects": [
    {"name": "Star", "components": [{"type": "ClipAnimation", "clip": "Pulse"}]},
    {"name": "Panel", "components": [{"type": "Dial"}, {"type": "Animator", "defaultState": "Hidden",
      "states": [{"name": "Hidden"},
                 {"name": "OptionsPanel", "clip": {"curves": [{"property": "Dial.frame",
                   "keys": [{"time": 0, "value": 0}, {"time": 1, "value": 1}]}]}}]}]}]})";
  // LoadSceneNow returns an error text on failure and an empty optional on success.
  ASSERT_FALSE(rt->LoadSceneNow((dataDir / "scene.json").string()).has_value());
  Object* star = rt->FindObject("Star");
  Object* panel = rt->FindObject("Panel");
  Frames(6, 0.25);  // 1.5 s of a 1 s ping-pong: back at 1.5
  EXPECT_NEAR(star->transform().localScale().x, 1.5f, 1e-4);
  auto* an = panel->GetComponent<Animator>();
  // A state may have no clip; the Animator simply rests in it until told to play another.
  EXPECT_TRUE(an->IsInState("Hidden"));
  EXPECT_TRUE(panel->SendMessage("Play", std::string("OptionsPanel")));
  Frames(2, 0.25);
  EXPECT_NEAR(panel->GetComponent<Dial>()->frame, 0.5f, 1e-4);

  std::ofstream(dataDir / "bad.json") << R"({"objects": [
    {"name": "X", "components": [{"type": "ClipAnimation", "clip": {"curves": [{"property": "tilt", "keys": []}]}}]}]})";
  testing_support::LogCapture log;
  auto err = rt->LoadSceneNow((dataDir / "bad.json").string());
  // The reason may arrive as the returned error or as a log line. Both are joined, and the test
  // accepts either as long as the unknown property is named.
  std::string all = err.value_or("");
  for (auto& l : log.lines) all += l;
  EXPECT_NE(all.find("tilt"), std::string::npos) << all;
}

}  // namespace

namespace {

// Effects fade their pictures and texts through colour curves.
TEST_F(AnimTest, DrawersAndUiGraphicsFollowColourAndAlphaCurves) {
  struct Kind {
    const char* name;
    // Returns the common base, so one loop can handle four unrelated component types.
    std::function<engine::Component*(Object&)> add;
  };
  const Kind kinds[] = {
      {"SpriteDrawer", [](Object& o) { return o.AddComponent<engine::SpriteDrawer>(); }},
      {"WorldText", [](Object& o) { return o.AddComponent<engine::WorldText>(); }},
      {"UiImage", [](Object& o) { return o.AddComponent<engine::UiImage>(); }},
      {"UiText", [](Object& o) { return o.AddComponent<engine::UiText>(); }},
  };
  for (const Kind& k : kinds) {
    Object* o = rt->CreateObject(k.name);
    // Component and ColorTarget are separate bases, so the cast crosses between them at run time.
    // It gives null for a type that cannot be coloured, and the assertion stops the test before
    // that pointer is used.
    auto* target = dynamic_cast<engine::ColorTarget*>(k.add(*o));
    ASSERT_NE(target, nullptr) << k.name;
    auto* anim = o->AddComponent<ClipAnimation>();
    anim->clip = Clip(R"({"curves": [
      {"property": "color", "keys": [{"time": 0, "value": [1, 0, 0]}, {"time": 1, "value": [0, 0, 1]}]},
      {"property": "alpha", "keys": [{"time": 0, "value": 1}, {"time": 1, "value": 0}]}]})");
    // The component was added before it had a clip, so playback is started by hand.
    anim->Play();
    // 0.5 s of a one-second clip: red has fallen from 1, blue has risen from 0 and alpha has
    // fallen from 1, each to 0.5.
    Frames(2, 0.25);
    const Color c = target->GetColor();
    EXPECT_NEAR(c.r, 0.5f, 1e-4) << k.name;
    EXPECT_NEAR(c.b, 0.5f, 1e-4) << k.name;
    EXPECT_NEAR(c.a, 0.5f, 1e-4) << k.name;
  }
}

}  // namespace
