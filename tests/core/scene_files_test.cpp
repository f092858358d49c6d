/*
 * Loads scene and template files through a live test runtime and checks the objects, dumps and
 * error texts that result. Good input is read into components, used, and written back by the dump;
 * broken input must return one message with file and place while the running scene stays as it
 * was. SceneFiles prepares the shared state that would otherwise leak between tests: the assets
 * directory, the resource cache and the static event log. Tests then write small JSON files with
 * Write or use the stored templates, and two parameterised tables cover the error cases.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "core/recorder.hpp"
#include "engine/scene/instantiate.hpp"
#include "engine/scene/resources.hpp"
#include "engine/scene/scene_dump.hpp"
#include "support/test_runtime.hpp"

using coretest::Events;
using coretest::Recorder;
using coretest::Tunables;
using engine::Object;

namespace {

class SceneFiles : public testing_support::RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    // The directory is joined by literal concatenation, so the macro has to expand to a string
    // literal.
    rt->SetAssetsDir(RICOSHOT_TEST_DATA_DIR "/core");
    // Templates are cached by the engine, so a test starts without those an earlier one loaded.
    engine::Resources::ClearCache();
    Events().clear();
  }
  std::string Write(const std::string& name, const std::string& text) {
    auto p = dataDir / name;
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before a loader opens it.
    std::ofstream(p) << text;
    return p.string();
  }
};

TEST_F(SceneFiles, TemplateCopiesCarryOverridesAndReferences) {
  Object* stack = engine::Instantiate(engine::Resources::LoadTemplate("Stack"), {10, 0, 0}, {});
  ASSERT_NE(stack, nullptr);
  // Creation steps ran at once.
  EXPECT_EQ(std::count(Events().begin(), Events().end(), "crate.create"), 2);
  auto* bottom = stack->transform().Find("Bottom");
  auto* top = stack->transform().Find("Top");
  ASSERT_TRUE(bottom && top);
  EXPECT_EQ(bottom->gameObject().tag(), "Box");
  // The entry's own placement wins over the template's; the template's stays otherwise.
  EXPECT_EQ(top->localPosition(), (engine::Vec3{0, 3, 0}));
  // Bottom keeps the template's own (1, 2, 0); with Stack placed at x = 10 its world position
  // becomes (11, 2, 0).
  EXPECT_EQ(bottom->localPosition(), (engine::Vec3{1, 2, 0}));
  EXPECT_EQ(bottom->position(), (engine::Vec3{11, 2, 0}));
  auto* bottomLid = bottom->Find("Lid")->gameObject().GetComponent<Tunables>();
  EXPECT_EQ(bottomLid->count, 9);
  EXPECT_EQ(bottomLid->text, "lid");
  // Find has to return the inactive Lid too, or this line would dereference null.
  EXPECT_FALSE(top->Find("Lid")->gameObject().activeSelf());
  // References inside the template point into its own copy, and an override can
  // name an object of the file that uses the template.
  auto* topRec = top->gameObject().GetComponent<Recorder>();
  EXPECT_EQ(topRec->other.get(), &top->Find("Lid")->gameObject());
  // peer is typed as a component reference, so it resolves to the Recorder on Bottom, not to the
  // object itself.
  EXPECT_EQ(topRec->peer.get(), bottom->gameObject().GetComponent<Recorder>());

  // Copies are independent of each other and of the cached description.
  Object* again = engine::Instantiate("Crate", {0, 0, 0}, {});
  ASSERT_NE(again, nullptr);
  // The copy under Stack reads 9 while a fresh crate reads 7, so applying an override must not
  // write into the cached template.
  EXPECT_EQ(again->transform().Find("Lid")->gameObject().GetComponent<Tunables>()->count, 7);
}

TEST_F(SceneFiles, FieldKindsReadAndDumpBack) {
  // The action targets "r", which is declared after "t", so references can only be resolved once
  // both objects are known. offset gives two numbers for a three-part vector, and the second path
  // entry omits wait, to exercise the defaults.
  auto path = Write("fields.json", R"({"objects": [
    {"id": "t", "name": "T", "layer": "Enemy", "rotation": 90, "scale": 2,
     "components": [{"type": "Tunables", "count": 3, "speed": 1, "on": false, "text": "привет",
       "offset": [1, 2], "tint": "#ff000080", "path": [{"at": [1, 1], "wait": 0.5}, {"at": [2, 3]}],
       "spawn": "Crate", "actions": [{"target": {"ref": "r"}, "op": "Say", "arg": "go"}]}]},
    {"id": "r", "name": "R", "components": [{"type": "Recorder", "label": "r"}]}]})");
  // The returned optional holds the error text, so an empty one means the load succeeded.
  ASSERT_FALSE(rt->LoadSceneNow(path).has_value());
  auto* t = rt->FindFirst<Tunables>();
  EXPECT_EQ(t->count, 3);
  EXPECT_FALSE(t->on);
  EXPECT_EQ(t->text, "привет");
  EXPECT_EQ(t->offset, (engine::Vec3{1, 2, 0}));
  // The last two hex digits of the tint are alpha: 80 is 128, and 128 / 255 is about 0.502.
  EXPECT_NEAR(t->tint.a, 128 / 255.0f, 1e-6);
  ASSERT_EQ(t->path.size(), 2u);
  EXPECT_EQ(t->path[1].at, (engine::Vec2{2, 3}));
  // An omitted key leaves the member initialiser of Waypoint in place.
  EXPECT_EQ(t->path[1].wait, 0.0f);
  EXPECT_TRUE(t->spawn.Valid());
  // Runs Say("go") on the Recorder by name, which proves that both the target and the argument
  // were bound.
  engine::InvokeAll(t->actions);
  EXPECT_EQ(rt->FindFirst<Recorder>()->lastArg, "go");
  EXPECT_NEAR(t->transform().localEulerAngles().z, 90, 1e-4);
  // The object stores the layer as an index; the dump below turns 8 back into "Enemy".
  EXPECT_EQ(t->gameObject().layer(), 8);

  auto dump = engine::DumpWorld(*rt);
  const auto& o = dump["objects"][0];
  EXPECT_EQ(o["path"], "T");
  EXPECT_EQ(o["layer"], "Enemy");
  EXPECT_EQ(o["components"][0]["type"], "Tunables");
  EXPECT_EQ(o["components"][0]["spawn"], "Crate");
  // The dump identifies the target by its object name "R", not by the file's id "r".
  EXPECT_EQ(o["components"][0]["actions"][0]["target"], "R");
  EXPECT_EQ(o["components"][0]["path"][0]["wait"], 0.5);
  // The scene name is the file name without its extension.
  EXPECT_EQ(dump["scene"], "fields");
}

// what also becomes the test's name, so it must stay unique after punctuation and spaces turn into
// underscores.
struct BadCase {
  const char* what;
  const char* text;
  const char* expect;  // the message names the place and what was expected
};

class MalformedScenes : public SceneFiles, public ::testing::WithParamInterface<BadCase> {};

TEST_P(MalformedScenes, GiveOneClearErrorAndKeepTheRunningScene) {
  // A valid scene has to be running first, otherwise there would be nothing for the failed load to
  // preserve.
  ASSERT_FALSE(rt->LoadSceneNow("Second").has_value());
  // Drops the events from loading Second, so anything logged later must come from the broken file.
  Events().clear();
  auto path = Write("bad.json", GetParam().text);
  auto err = rt->LoadSceneNow(path);
  ASSERT_TRUE(err.has_value()) << GetParam().what;
  EXPECT_NE(err->find("bad.json"), std::string::npos) << *err;
  EXPECT_NE(err->find(GetParam().expect), std::string::npos) << *err;
  // Nothing of the broken file ran, and the old scene is untouched.
  EXPECT_TRUE(Events().empty()) << Events().front();
  EXPECT_EQ(rt->activeScene().name, "Second");
  // Second holds one object with one Recorder; a higher count would mean that parts of the broken
  // scene were left behind.
  EXPECT_EQ(rt->FindAll<Recorder>().size(), 1u);
  EXPECT_EQ(rt->AllObjects().size(), 1u);
}

// Places are written as slash-separated keys and zero-based indexes, so /objects/1/id is the id of
// the second object. Each text has one fault, which keeps the expected message unambiguous.
INSTANTIATE_TEST_SUITE_P(
    Table, MalformedScenes,
    ::testing::Values(
        BadCase{"not json", "{\"objects\": [", "not valid JSON"},
        BadCase{"not an object", "[]", "expected a scene object"},
        BadCase{"objects missing", "{}", "at /objects: expected an array"},
        BadCase{"unknown type", R"({"objects": [{"components": [{"type": "Nope"}]}]})",
                "at /objects/0/components/0/type: unknown component type \"Nope\""},
        BadCase{"unknown field", R"({"objects": [{"components": [{"type": "Recorder", "lable": "x"}]}]})",
                "at /objects/0/components/0/lable: Recorder has no field \"lable\""},
        BadCase{"wrong field type", R"({"objects": [{"children": [{"components": [{"type": "Tunables", "count": "3"}]}]}]})",
                "at /objects/0/children/0/components/0/count: expected an integer, got a string"},
        BadCase{"bad nested record", R"({"objects": [{"components": [{"type": "Tunables", "path": [{"at": [1]}]}]}]})",
                "path: [0]: at: expected [x, y]"},
        BadCase{"dangling reference", R"({"objects": [{"components": [{"type": "Recorder", "peer": {"ref": "ghost"}}]}]})",
                "reference \"ghost\" names no object"},
        BadCase{"reference without the component", R"({"objects": [{"id": "x"}, {"components": [{"type": "Recorder", "peer": {"ref": "x"}}]}]})",
                "reference \"x\" has no component"},
        BadCase{"duplicate id", R"({"objects": [{"id": "x"}, {"id": "x"}]})", "at /objects/1/id: id \"x\" is used twice"},
        BadCase{"unknown key", R"({"objects": [{"nmae": "x"}]})", "at /objects/0/nmae: unknown key"},
        BadCase{"unknown layer", R"({"objects": [{"layer": "Nowhere"}]})", "at /objects/0/layer: expected a layer name"},
        BadCase{"missing template", R"({"objects": [{"template": "NoSuchThing"}]})", "template \"NoSuchThing\" not found"},
        BadCase{"template includes itself", R"({"objects": [{"template": "Loop"}]})", "nested too deep"},
        BadCase{"override of a missing child", R"({"objects": [{"template": "Crate", "overrides": {"Nope": {}}}]})",
                "at /objects/0/overrides/Nope: the template has no child \"Nope\""},
        BadCase{"template name escaping assets", R"({"objects": [{"components": [{"type": "Tunables", "spawn": "../../etc/passwd"}]}]})",
                "is not a relative asset name"}),
    [](const auto& info) {
      std::string n = info.param.what;
      // GoogleTest accepts only letters, digits and underscores here, so "not json" becomes
      // "not_json". The cast matters because isalnum is undefined for negative char values.
      for (char& c : n)
        if (!isalnum(static_cast<unsigned char>(c))) c = '_';
      return n;
    });

TEST_F(SceneFiles, MissingSceneAndBuildIndexOutOfRangeAreReported) {
  EXPECT_NE(rt->LoadSceneNow("NoSuchScene")->find("scene file not found"), std::string::npos);
  testing_support::LogCapture logs;
  // This call returns no error to check; the failure shows up in the log, which is read after a
  // frame has run.
  rt->LoadScene(7);
  Frames(1);
  EXPECT_TRUE(logs.Contains("build index 7"));
}

}  // namespace

#include "engine/scene/object_pool.hpp"

namespace {

TEST_F(SceneFiles, ObjectPoolHandsOutCopiesAndReusesReturnedOnes) {
  auto crate = engine::Resources::LoadTemplate("Crate");
  Object* a = engine::ObjectPool::Spawn(crate, {3, 4, 0}, engine::Quat::Euler(0, 0, 30));
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->transform().position(), (engine::Vec3{3, 4, 0}));
  EXPECT_NEAR(a->transform().eulerAngles().z, 30, 1e-3);
  Object* b = engine::ObjectPool::Spawn(crate, {0, 0, 0}, {});
  // The first copy is still in use, so the pool has to make a second one.
  EXPECT_NE(a, b);
  engine::ObjectPool::Despawn(a);
  EXPECT_FALSE(a->activeSelf());
  // Despawn switches the copy off and keeps it; idle copies are counted per template.
  EXPECT_EQ(engine::ObjectPool::IdleCount(crate), 1u);
  // Clears the creation events of both copies, so the comparison below sees only what the reuse
  // triggers.
  Events().clear();
  Object* c = engine::ObjectPool::Spawn(crate, {1, 1, 0}, {});
  EXPECT_EQ(c, a);  // the returned copy comes back, enabled again, not created again
  EXPECT_EQ(Events(), (std::vector<std::string>{"crate.enable"}));
  // Something the pool did not make is destroyed, not kept.
  Object* stray = rt->CreateObject("stray");
  // The lookup comes after a frame, which gives the destruction time to finish.
  engine::ObjectPool::Despawn(stray);
  Frames(1);
  EXPECT_EQ(rt->FindObject("stray"), nullptr);
  // An empty template yields null instead of an object.
  EXPECT_EQ(engine::ObjectPool::Spawn(engine::Template{}, {}, {}), nullptr);
}

}  // namespace

namespace {

struct TemplateErrorCase {
  const char* what;
  const char* scene;       // the scene file that uses the broken template
  const char* file;        // the file the error must name first
  const char* place;       // the place in that file
};

class BrokenTemplates : public SceneFiles, public ::testing::WithParamInterface<TemplateErrorCase> {};

// An error inside a template names the template's own file and the place in it, then
// where the scene used it; a template root's keys sit at "/key", never "//key".
TEST_P(BrokenTemplates, ErrorsNameTheTemplatesOwnFile) {
  // The message must start with the template's path and place, and then mention the scene file
  // that used it.
  const TemplateErrorCase& c = GetParam();
  auto scene = Write("uses.json", c.scene);
  auto err = rt->LoadSceneNow(scene);
  ASSERT_TRUE(err.has_value()) << c.what;
  const std::string own = (std::filesystem::path(RICOSHOT_TEST_DATA_DIR "/core") / c.file).string();
  // rfind with position 0 can match only at the start, so a result of 0 means the message begins
  // with this text.
  EXPECT_EQ(err->rfind(own + ": at " + c.place, 0), 0u) << *err;
  EXPECT_NE(err->find("(used at " + scene + ": at /objects/0"), std::string::npos) << *err;
  // The whole message is searched, so a doubled slash in the data directory or the scene path
  // would fail this check too.
  EXPECT_EQ(err->find("//"), std::string::npos) << *err;
}

// In the two-deep case the scene names Outer, yet the error must name BadField, the innermost
// file. 1e+300 is valid JSON but far above the largest float, about 3.4e38, so speed cannot hold
// it.
INSTANTIATE_TEST_SUITE_P(
    Table, BrokenTemplates,
    ::testing::Values(
        TemplateErrorCase{"field of a child", R"({"objects": [{"template": "templates/broken/BadField"}]})",
                          "templates/broken/BadField.json", "/children/0/components/0/count: expected an integer"},
        TemplateErrorCase{"two templates deep", R"({"objects": [{"template": "templates/broken/Outer"}]})",
                          "templates/broken/BadField.json", "/children/0/components/0/count: expected an integer"},
        TemplateErrorCase{"unknown key of the root", R"({"objects": [{"template": "templates/broken/BadRootKey"}]})",
                          "templates/broken/BadRootKey.json", "/nmae: unknown key"},
        TemplateErrorCase{"field of the root", R"({"objects": [{"template": "templates/broken/BadRootField"}]})",
                          "templates/broken/BadRootField.json", "/components/0/speed: 1e+300 does not fit"}),
    [](const auto& info) {
      // The same naming rule as in the first table: "field of a child" becomes "field_of_a_child".
      std::string n = info.param.what;
      for (char& ch : n)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

TEST_F(SceneFiles, CopyingABrokenTemplateNamesItsFile) {
  // Instantiate reports failure only as null, so the reason has to be read from the log, and
  // capturing must begin before the call.
  testing_support::LogCapture log;
  EXPECT_EQ(engine::Instantiate(engine::Resources::LoadTemplate("templates/broken/BadRootKey")), nullptr);
  const std::string own = RICOSHOT_TEST_DATA_DIR "/core/templates/broken/BadRootKey.json: at /nmae: unknown key";
  // The empty check guards front(), which is undefined on an empty list, when the failure text is
  // built.
  EXPECT_TRUE(log.Contains(own)) << (log.lines.empty() ? "" : log.lines.front());
}

}  // namespace
