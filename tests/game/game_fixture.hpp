#pragma once
// A fresh engine on the game's test assets (tests/data/game: a three-level catalogue,
// its level contents, icon and pop-up templates, key material), with helpers to start a
// second run on the same stored settings.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/object.hpp"
#include "engine/core/runtime.hpp"
#include "engine/scene/resources.hpp"
#include "game/base/game_config.hpp"
#include "support/test_runtime.hpp"

namespace game_testing {

inline std::string TestAssets() {
  return std::string(RICOSHOT_TEST_DATA_DIR) + "/game";
}
inline std::string TestScene(const std::string& name) {
  return TestAssets() + "/scenes/" + name + ".json";
}

class GameTest : public testing_support::RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    UseAssets(TestAssets());
  }
  void UseAssets(const std::string& dir) {
    rt->SetAssetsDir(dir);
    engine::Resources::ClearCache();
    game::GameConfig::Reload();
  }
  // Ends this run and starts another on the same stored settings, as a relaunch does.
  void Relaunch() {
    auto assets = rt->assetsDir();
    rt.reset();
    rt = std::make_unique<engine::Runtime>();
    rt->StartServices();
    rt->settings().Open(dataDir);
    engine::Time::SetFixedDeltaTime(0.01f);
    UseAssets(assets.string());
  }
  void LoadScene(const std::string& name) {
    auto err = rt->LoadSceneNow(TestScene(name));
    ASSERT_FALSE(err) << *err;
  }
  // Runs frames until `seconds` of real time have passed.
  void RunSeconds(double seconds, double dt = 1.0 / 60.0) {
    Frames(static_cast<int>(seconds / dt + 0.5), dt);
  }

  static std::vector<std::string> ChildNames(const engine::Object& o) {
    std::vector<std::string> names;
    for (engine::Transform* c : o.transform().children())
      if (!c->gameObject().IsDestroyed()) names.push_back(c->gameObject().name());
    return names;
  }
};

}  // namespace game_testing
