#pragma once
// The game's screens on the shipped assets, driven as a player drives them: presses and
// releases injected at the centre of what is on screen. Also reads back the stored
// progress record from the data folder, and draws the screen offscreen for a picture.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/object.hpp"
#include "engine/core/runtime.hpp"
#include "engine/input/input.hpp"
#include "engine/render/render_device.hpp"
#include "engine/scene/resources.hpp"
#include "engine/storage/settings_store.hpp"
#include "engine/ui/ui_rect.hpp"
#include "engine/ui/ui_system.hpp"
#include "game/base/game_config.hpp"
#include "game/base/game_manager.hpp"
#include "game/base/levels_data.hpp"
#include "game/services/advert_host.hpp"
#include "game/progress/crypto.hpp"
#include "game/progress/player_data.hpp"
#include "support/test_runtime.hpp"

namespace screens_testing {

inline std::string ScreensData() {
  return std::string(RICOSHOT_TEST_DATA_DIR) + "/game/screens";
}

// A catalogue of n levels made in place: level i has `regular` regular and `gold` gold
// bullets and empty content.
inline std::shared_ptr<const game::LevelsData> Catalogue(int n, int regular = 3, int gold = 2) {
  auto data = std::make_shared<game::LevelsData>();
  for (int i = 0; i < n; ++i) {
    game::Level l;
    l.name = std::to_string(i + 1);
    l.sceneTemplate = engine::Template("content" + std::to_string(i),
                                       std::make_shared<const nlohmann::json>(nlohmann::json{
                                           {"name", "Content" + std::to_string(i + 1)}}));
    l.regularAmmo = regular;
    l.goldAmmo = gold;
    data->levels.push_back(l);
  }
  data->assetName = "test catalogue of " + std::to_string(n);
  return data;
}

class ScreensTest : public testing_support::RuntimeTest {
 protected:
  void SetUp() override {
    // English words whatever the machine says; the others would outrank LANG.
    for (const char* v : {"LANG", "LC_ALL", "LC_MESSAGES", "LANGUAGE"})
      saved_[v] = std::getenv(v) ? std::getenv(v) : "";
    ::setenv("LANG", "en_US.UTF-8", 1);
    ::unsetenv("LC_ALL");
    ::unsetenv("LC_MESSAGES");
    ::unsetenv("LANGUAGE");
    RuntimeTest::SetUp();
    rt->SetAssetsDir(RICOSHOT_ASSETS_DIR);
    engine::Resources::ClearCache();
    game::GameConfig::Reload();
    engine::Input::SetScreenSize(1280, 720);
  }
  void TearDown() override {
    game::SetAdvertClient(nullptr);
    device_.reset();
    RuntimeTest::TearDown();
    for (auto& [k, v] : saved_) {
      if (v.empty())
        ::unsetenv(k.c_str());
      else
        ::setenv(k.c_str(), v.c_str(), 1);
    }
  }

  // The device language for managers made from now on ("ru_RU.UTF-8").
  static void UseLanguage(const char* locale) { ::setenv("LANG", locale, 1); }

  // Ends this run and starts another on the same stored settings, as a relaunch does.
  void Relaunch() {
    device_.reset();
    rt.reset();
    rt = std::make_unique<engine::Runtime>();
    rt->StartServices();
    rt->settings().Open(dataDir);
    rt->SetAssetsDir(RICOSHOT_ASSETS_DIR);
    engine::Time::SetFixedDeltaTime(0.01f);
    engine::Input::SetScreenSize(1280, 720);
  }
  // Loads a scene of the build list ("MainMenu") or a file of the test data.
  void Open(const std::string& nameOrFile) {
    auto err = rt->LoadSceneNow(nameOrFile);
    ASSERT_FALSE(err) << *err;
  }
  // The scene's first frame, with the catalogue replaced before anything reads it.
  void StartWith(std::shared_ptr<const game::LevelsData> catalogue) {
    game::GameManager::Instance()->levelsData = std::move(catalogue);
    Frames(1);
  }
  game::PlayerData& Record() {
    game::PlayerData* pd = game::PlayerData::Instance();
    pd->StartUp();
    return *pd;
  }

  engine::Object* Find(const std::string& path) {
    const auto slash = path.find('/');
    engine::Object* root = nullptr;
    for (engine::Object* o : rt->Roots())
      if (o->name() == path.substr(0, slash)) root = o;
    if (!root || slash == std::string::npos) return root;
    engine::Transform* t = root->transform().Find(path.substr(slash + 1));
    return t ? &t->gameObject() : nullptr;
  }
  bool Shown(const std::string& path) {
    engine::Object* o = Find(path);
    return o && o->activeInHierarchy();
  }

  // Where an element is on screen now, in pixels.
  engine::Vec2 CentreOf(engine::Object& o) {
    rt->GetSystem<engine::UiSystem>().Layout();
    engine::Vec3 c[4];
    o.GetComponent<engine::UiRect>()->GetWorldCorners(c);
    return {(c[0].x + c[2].x) * 0.5f, (c[0].y + c[2].y) * 0.5f};
  }
  // A finger down and up on the element, one frame each, as a player taps it.
  void Tap(const std::string& path) {
    engine::Object* o = Find(path);
    ASSERT_NE(o, nullptr) << path;
    TapAt(CentreOf(*o));
  }
  void TapAt(engine::Vec2 p) {
    engine::Input::InjectPointer(p, true);
    Frames(1);
    engine::Input::InjectPointer(p, false);
    Frames(1);
  }
  void RunSeconds(double seconds, double dt = 1.0 / 60.0) {
    Frames(static_cast<int>(seconds / dt + 0.5), dt);
  }

  // The record as it is on disk now (a fresh store read from the data folder).
  nlohmann::json StoredRecord() {
    engine::SettingsStore disk;
    disk.Open(dataDir);
    const std::string text = disk.GetString(game::PlayerData::kKey);
    if (text.empty()) return nullptr;
    const std::string plain =
        game::Crypto::Decrypt(text, *game::GameConfig::GetString("savePassPhrase"),
                              *game::GameConfig::GetString("saveSalt"), "SHA1", 2,
                              *game::GameConfig::GetString("saveInitVector"), 256);
    return nlohmann::json::parse(plain, nullptr, false);
  }

  // Draws the frame as a screen of this size shows it (1280x720 unless given) and saves
  // it where a person can look.
  engine::Image Picture(const std::string& name, int w = 1280, int h = 720) {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
    engine::Image image;
    std::string err;
    if (device_ && (deviceW_ != w || deviceH_ != h)) device_.reset();
    if (!device_) device_ = engine::RenderDevice::CreateOffscreen(w, h, &err);
    if (!device_) {
      ADD_FAILURE() << err;
      return image;
    }
    deviceW_ = w;
    deviceH_ = h;
    EXPECT_TRUE(device_->RenderToImage(*rt, w, h, image));
    const std::string path = ::testing::TempDir() + name;
    EXPECT_TRUE(image.SavePng(path));
    std::printf("picture: %s\n", path.c_str());
    return image;
  }
  static bool Near(engine::Color a, engine::Color b, float tol = 0.08f) {
    return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
  }
  // The colour at the centre of an element, as drawn; the offset is in the element's
  // own units (so it lands on the same spot however the screen scales the canvas).
  engine::Color ColourAt(const engine::Image& image, const std::string& path,
                         engine::Vec2 offset = {}) {
    engine::Object* o = Find(path);
    if (!o) {
      ADD_FAILURE() << path;
      return engine::Color::Clear();
    }
    const engine::Vec3 scale = o->transform().lossyScale();
    engine::Vec2 c = CentreOf(*o) + engine::Vec2{offset.x * scale.x, offset.y * scale.y};
    return image.At(static_cast<int>(c.x), static_cast<int>(c.y));
  }

 private:
  std::map<std::string, std::string> saved_;
  std::shared_ptr<engine::RenderDevice> device_;
  int deviceW_ = 0, deviceH_ = 0;
};

}  // namespace screens_testing
