// Asset and data files written to break the game: numbers no double holds, nesting deep
// enough to end a recursive reader, bullet counts that never end. Each must end in one
// clear error line naming the file and the place, and the game goes on.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "engine/anim/animation_clip.hpp"
#include "engine/core/json_text.hpp"
#include "engine/core/project_settings.hpp"
#include "engine/scene/resources.hpp"
#include "engine/scene/scene_loader.hpp"
#include "game/base/game_config.hpp"
#include "game/base/levels_data.hpp"
#include "game/level/solution_runner.hpp"
#include "game/services/service_settings.hpp"
#include "support/test_runtime.hpp"

namespace {

namespace fs = std::filesystem;

// A scratch assets folder of the test's own files.
class HostileFiles : public testing_support::RuntimeTest {
 protected:
  // The base set-up runs first because the lines after it use its runtime and data folder. The
  // caches and settings are static, so they outlive a test and could answer with what an earlier
  // one read.
  void SetUp() override {
    RuntimeTest::SetUp();
    assets = dataDir / "assets";
    rt->SetAssetsDir(assets);
    engine::Resources::ClearCache();
    engine::AnimationClip::ClearCache();
    game::GameConfig::Reload();
    game::ServiceSettings::Reload();
  }
  // Clears the same static state again while the runtime still stands, so nothing read from the
  // hostile files reaches the next test in this process.
  void TearDown() override {
    engine::Resources::ClearCache();
    engine::AnimationClip::ClearCache();
    game::GameConfig::Reload();
    game::ServiceSettings::Reload();
    RuntimeTest::TearDown();
  }
  // Replaces a file already there, which lets one test write the same path case after case. Binary
  // mode keeps line ends as given, so the columns expected in errors hold, and the temporary
  // stream closes the file before the path is returned.
  fs::path Write(const std::string& relative, const std::string& text) {
    fs::path p = assets / relative;
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
    return p;
  }
  fs::path assets;
};

// Every reader of JSON assets, each given its file and returning its error line (from
// its error out-parameter, or the log when it only logs).
struct Reader {
  const char* what;
  // Also the text the error line must contain, so it has to match the name each reader asks for:
  // "Huge" loads templates/Huge.json.
  const char* file;  // relative to the assets folder
  // Gets the full path of the written file; readers that load by asset name ignore it.
  std::function<std::string(const fs::path&)> read;
};

// The capture must exist before f runs. Each captured line gets a newline, so a search cannot
// match across two joined lines.
std::string Logged(const std::function<void()>& f) {
  testing_support::LogCapture log;
  f();
  std::string all;
  for (const auto& l : log.lines) all += l + "\n";
  return all;
}

// The refusals are checked inside each reader with EXPECT, which does not stop the test, so the
// error text still comes back for the caller to examine. The scene reader holds rt by reference,
// so the runtime must outlive the returned list.
std::vector<Reader> Readers(engine::Runtime& rt) {
  return {
      {"scene", "scenes/Huge.json",
       [&rt](const fs::path& p) {
         engine::SceneLoader loader(rt);
         std::vector<engine::Object*> staged;
         EXPECT_FALSE(loader.BuildSceneFile(p.string(), staged));
         return loader.error();
       }},
      {"template", "templates/Huge.json",
       [](const fs::path&) {
         std::string err;
         EXPECT_FALSE(engine::Resources::LoadTemplate("Huge", &err));
         return err;
       }},
      {"level content", "levels/huge_level.json",
       [](const fs::path&) {
         std::string err;
         EXPECT_FALSE(engine::Resources::LoadTemplate("levels/huge_level", &err));
         return err;
       }},
      {"level catalogue", "levels/huge_catalogue.json",
       [](const fs::path&) {
         std::string err;
         EXPECT_EQ(game::LevelsData::Load("levels/huge_catalogue", &err), nullptr);
         return err;
       }},
      {"solution", "levels/solutions/huge.json",
       [](const fs::path& p) {
         std::string err;
         game::Solution s;
         EXPECT_FALSE(game::Solution::Load(p.string(), s, &err));
         return err;
       }},
      {"game settings", game::GameConfig::kFile,
       [](const fs::path&) { return Logged([] { EXPECT_FALSE(game::GameConfig::GetString("saveSalt")); }); }},
      {"service settings", game::ServiceSettings::kServicesFile,
       [](const fs::path&) {
         return Logged([] { EXPECT_TRUE(game::ServiceSettings::File(game::ServiceSettings::kServicesFile).empty()); });
       }},
      {"project settings", "config/project.json",
       [](const fs::path& p) {
         return Logged([&p] {
           engine::ProjectSettings ps;
           EXPECT_FALSE(ps.Load(p));
         });
       }},
      {"animation clip", "anim/huge.json",
       [](const fs::path&) {
         std::string err;
         EXPECT_FALSE(engine::AnimationClip::Load("huge", &err).Valid());
         return err;
       }},
  };
}

TEST_F(HostileFiles, ANumberNoDoubleHoldsIsOneErrorLineWithFileAndPlace) {
  for (const Reader& r : Readers(*rt)) {
    for (const char* number : {"1e400", "-1e400"}) {
      const fs::path p = Write(r.file, std::string("{\"levels\": [\n  {\"regularAmmo\": ") + number + "}]}");
      const std::string error = r.read(p);
      EXPECT_NE(error.find(r.file), std::string::npos) << r.what << ": " << error;
      EXPECT_NE(error.find("line 2, column 19"), std::string::npos) << r.what << ": " << error;
      EXPECT_NE(error.find(number), std::string::npos) << r.what << ": " << error;
      // First and last match at the same position mean the number occurs exactly once.
      EXPECT_EQ(error.find(number), error.rfind(number)) << r.what << ": said once: " << error;
      // The next round writes the same path again, so whatever was kept from this one must go or
      // the new text might never be read.
      engine::Resources::ClearCache();
      engine::AnimationClip::ClearCache();
      game::GameConfig::Reload();
      game::ServiceSettings::Reload();
    }
  }
}

TEST_F(HostileFiles, NestingDeeperThanTheLimitIsRefusedBeforeAnythingIsBuilt) {
  // 100,000 levels: far past where a recursive reader ends the process.
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  for (const Reader& r : Readers(*rt)) {
    const fs::path p = Write(r.file, "{\"levels\":\n" + deep + "}");
    const std::string error = r.read(p);
    EXPECT_NE(error.find(r.file), std::string::npos) << r.what << ": " << error;
    // The outer object is already one level, so the bracket at column n opens level n + 1. With a
    // limit of 512, column 512 opens level 513, the first one refused.
    EXPECT_NE(error.find("line 2, column " + std::to_string(engine::kMaxJsonDepth)), std::string::npos)
        << r.what << ": " << error;
    EXPECT_NE(error.find("nested deeper than"), std::string::npos) << r.what << ": " << error;
    engine::Resources::ClearCache();
    engine::AnimationClip::ClearCache();
    game::GameConfig::Reload();
    game::ServiceSettings::Reload();
  }
}

// An object nested `levels` deep in "children", the innermost one `inner` (JSON text).
std::string Nested(int levels, const std::string& inner) {
  // Built with loops, so 20,000 levels cost the test no call depth. Zero levels give back inner
  // unchanged; each level adds one object and one array to the JSON nesting.
  std::string s;
  for (int i = 0; i < levels; ++i) s += "{\"name\": \"n\", \"children\": [";
  s += inner;
  for (int i = 0; i < levels; ++i) s += "]}";
  return s;
}

// Two limits are at work. At 150 and 150 each file has about 300 JSON levels, under 512, but
// together they make 301 nested objects, over 256. At 20,000 the scene file alone has over 40,000
// JSON levels and is refused as text.
TEST_F(HostileFiles, ObjectsNestThroughTemplatesOnlyAFewHundredDeep) {
  struct Case {
    const char* what;
    int outer, inner;  // levels in the scene, levels in the template it uses innermost
    const char* says;  // empty: builds
  } cases[] = {
      {"deep but fair", 100, 100, ""},
      {"too deep through a template", 150, 150, "objects nested deeper than 256 levels"},
      {"too deep in one file", 20000, 0, "nested deeper than 512 levels"},
  };
  for (const Case& c : cases) {
    Write("templates/Inner.json", Nested(c.inner, "{\"name\": \"leaf\"}"));
    const fs::path scene =
        Write("scenes/Deep.json", "{\"objects\": [" + Nested(c.outer, "{\"template\": \"Inner\"}") + "]}");
    // Inner.json changes with each case under one name, so a cached template would bring the
    // previous depth.
    engine::Resources::ClearCache();
    engine::SceneLoader loader(*rt);
    std::vector<engine::Object*> staged;
    const bool built = loader.BuildSceneFile(scene.string(), staged);
    if (*c.says == 0) {
      EXPECT_TRUE(built) << c.what << ": " << loader.error();
      // The object naming the template becomes the template's root and is not counted twice: 100
      // outer objects, 100 inner ones and the leaf make 201.
      EXPECT_EQ(staged.size(), size_t(c.outer + c.inner + 1)) << c.what;
      rt->DestroyImmediate(staged.front());  // the scene's one root; its children go with it
      EXPECT_TRUE(rt->AllObjects().empty()) << c.what;
    } else {
      EXPECT_FALSE(built) << c.what;
      EXPECT_NE(loader.error().find(c.says), std::string::npos) << c.what << ": " << loader.error().substr(0, 300);
      EXPECT_TRUE(rt->AllObjects().empty()) << c.what << ": nothing half built stays";
    }
  }
}

// Columns count from 1: in the trailing comma case the comma is at 8 and the error falls on the
// closing brace at 9.
TEST(JsonText, PlacesAndLimits) {
  struct Case {
    const char* text;
    const char* says;  // empty: parses
  } cases[] = {
      {"{\"a\": [1, 2, 3]}", ""},
      {"[\"[[[[[[[[[[\"]", ""},         // brackets inside strings do not nest
      {"[\"\\\"[[[[[[[[[\"]", ""},      // nor after an escaped quote
      {"[[[[[[[[[]]]]]]]]]", ""},       // exactly the limit
      {"[[[[[[[[[[]]]]]]]]]]", "at line 1, column 10: nested deeper than 9 levels"},
      {"{\n\"a\": 1e400}", "at line 2, column 6: not valid JSON: number overflow parsing '1e400'"},
      {"{\"a\": 1,}", "at line 1, column 9: not valid JSON: syntax error"},
      {"", "not valid JSON"},
      {"[1] [2]", "at line 1, column 5: not valid JSON"},
      {"\"\xff\"", "not valid JSON"},
  };
  for (const Case& c : cases) {
    std::string error;
    // A limit of 9 in place of the default keeps the nesting cases short: nine brackets pass and
    // the tenth, at column 10, is refused.
    auto doc = engine::ParseJsonText(c.text, "f.json", &error, 9);
    if (*c.says == 0) {
      EXPECT_TRUE(doc) << c.text << ": " << error;
    } else {
      EXPECT_FALSE(doc) << c.text;
      EXPECT_TRUE(error.starts_with("f.json: ")) << error;
      // A partial match, so cases that give only "not valid JSON" leave the rest of the wording
      // open.
      EXPECT_NE(error.find(c.says), std::string::npos) << c.text << ": " << error;
    }
  }
}

}  // namespace
