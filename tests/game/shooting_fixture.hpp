#pragma once
// The shipped assets (level scene, shooter, bullet and effect templates) with the
// shooting test levels laid over them: a folder of links to every part of assets/,
// except levels/, whose catalogue is the test one (tests/data/game/shooting/levels).

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "engine/audio/audio_system.hpp"
#include "engine/core/object.hpp"
#include "engine/core/runtime.hpp"
#include "engine/input/input.hpp"
#include "engine/render/camera.hpp"
#include "engine/scene/instantiate.hpp"
#include "engine/scene/resources.hpp"
#include "game/base/game_config.hpp"
#include "game/level/level_manager.hpp"
#include "game/progress/player_data.hpp"
#include "support/test_runtime.hpp"

namespace shooting_testing {

namespace fs = std::filesystem;

inline fs::path ShootingData() { return fs::path(RICOSHOT_TEST_DATA_DIR) / "game" / "shooting"; }

// Made once per test program, removed when it ends.
class AssetOverlay {
 public:
  static const fs::path& Dir() {
    static AssetOverlay overlay;
    return overlay.dir_;
  }

 private:
  AssetOverlay() {
    dir_ = fs::temp_directory_path() / ("ricoshot-shooting-assets-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "levels");
    const fs::path real = RICOSHOT_ASSETS_DIR;
    for (const auto& e : fs::directory_iterator(real))
      if (e.path().filename() != "levels") fs::create_symlink(e.path(), dir_ / e.path().filename());
    for (const fs::path& from : {real / "levels", ShootingData() / "levels"})
      for (const auto& e : fs::directory_iterator(from)) {
        fs::path to = dir_ / "levels" / e.path().filename();
        fs::remove(to);
        fs::create_symlink(e.path(), to);
      }
  }
  ~AssetOverlay() {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  fs::path dir_;
};

class ShootingTest : public testing_support::RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    rt->SetAssetsDir(AssetOverlay::Dir());
    engine::Resources::ClearCache();
    game::GameConfig::Reload();
  }

  // Opens the level scene on level `index` of the test catalogue and runs its first frame.
  void StartLevel(int index) {
    auto err = rt->LoadSceneNow("LevelScene");
    ASSERT_FALSE(err) << *err;
    game::PlayerData* pd = game::PlayerData::Instance();
    pd->StartUp();
    pd->curLevel = index;
    Frames(1);
    lm = game::LevelManager::Instance();
    ASSERT_NE(lm, nullptr);
  }

  // Screen pixel of a world point, as the main camera shows it.
  static engine::Vec2 Screen(engine::Vec2 world) {
    return engine::Camera::main()->WorldToScreenPoint({world.x, world.y, 0}).xy();
  }
  void Press(engine::Vec2 screen, int frames = 1) {
    engine::Input::InjectPointer(screen, true);
    Frames(frames);
  }
  void Release(engine::Vec2 screen, int frames = 1) {
    engine::Input::InjectPointer(screen, false);
    Frames(frames);
  }
  void MoveTo(engine::Vec2 screen, int frames = 1) {
    engine::Input::InjectPointerMove(screen);
    Frames(frames);
  }

  // How many sounds of a clip have started so far (the silent output keeps the books).
  static int Played(const std::string& clip) {
    int n = 0;
    for (const auto& p : engine::Audio::Playing()) n += p.clip == clip;
    return n;
  }

  engine::Object* Find(const std::string& path) {
    for (engine::Object* root : rt->Roots())
      if (engine::Transform* t = root->transform().Find(path)) return &t->gameObject();
    return rt->FindObject(path);
  }

  static float Wrap180(float deg) {
    float d = std::fmod(deg, 360.0f);
    if (d > 180) d -= 360;
    if (d <= -180) d += 360;
    return d;
  }

  game::LevelManager* lm = nullptr;
};

}  // namespace shooting_testing
