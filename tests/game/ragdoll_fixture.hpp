#pragma once
// Figures on the game's own assets (the shipped figure and effect templates, art,
// sounds and physics layers), plus a small test catalogue and test figures from
// tests/data/game/figures. The two are joined in a per-test assets folder of links, so
// that the level start copies a test level while everything else is the real thing.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_system.hpp"
#include "engine/core/object.hpp"
#include "engine/core/project_settings.hpp"
#include "engine/core/reflect.hpp"
#include "engine/core/runtime.hpp"
#include "engine/core/time.hpp"
#include "engine/physics/box_shape.hpp"
#include "engine/physics/circle_shape.hpp"
#include "engine/physics/physics.hpp"
#include "engine/physics/physics_body.hpp"
#include "engine/scene/instantiate.hpp"
#include "engine/scene/resources.hpp"
#include "game/base/game_config.hpp"
#include "game/level/level_manager.hpp"
#include "game/progress/player_data.hpp"
#include "game/ragdoll/body.hpp"
#include "game/ragdoll/ragdoll.hpp"
#include "support/test_runtime.hpp"

namespace figures_test {

inline std::filesystem::path FiguresData() {
  return std::filesystem::path(RICOSHOT_TEST_DATA_DIR) / "game" / "figures";
}

// Calls the test's hook when its object is made or switched off: a snapshot of the
// world at a moment inside one handler ("when the blood came, was the head still on?").
class FigureProbe : public engine::Behaviour {
  RICO_COMPONENT(FigureProbe, engine::Behaviour)
 public:
  std::string label;
  static inline std::function<void(const std::string&)> hook;
  void OnCreate() override {
    if (hook) hook(label);
  }
  void OnDisable() override {
    if (hook) hook(label + " off");
  }
  static void Describe(engine::TypeBuilder<FigureProbe>& t) {
    t.Field("label", &FigureProbe::label);
  }
};

class FigureTest : public testing_support::RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    namespace fs = std::filesystem;
    const fs::path real = RICOSHOT_ASSETS_DIR;
    assets = dataDir / "assets";
    fs::create_directories(assets);
    for (const char* d : {"art", "sounds", "templates", "config", "fonts", "lang"})
      if (fs::exists(real / d)) fs::create_directory_symlink(real / d, assets / d);
    fs::create_directory_symlink(FiguresData() / "levels", assets / "levels");
    fs::create_directory_symlink(FiguresData(), assets / "figures");
    rt->SetAssetsDir(assets);
    engine::Resources::ClearCache();
    game::GameConfig::Reload();
    FigureProbe::hook = nullptr;
  }
  void TearDown() override {
    FigureProbe::hook = nullptr;
    RuntimeTest::TearDown();
  }

  // A scene of the test data with the level's managers; its level is copied at the
  // first frame. Blood is switched on unless asked otherwise.
  void StartLevel(const std::string& scene = "figures", bool blood = true) {
    auto err = rt->LoadSceneNow((FiguresData() / (scene + ".json")).string());
    ASSERT_FALSE(err) << *err;
    Frames(1);
    lm = game::LevelManager::Instance();
    ASSERT_NE(lm, nullptr);
    game::PlayerData::Instance()->blood = blood;
  }

  // A figure from a template asset (or an inline description) placed at a point.
  game::Ragdoll* Spawn(const std::string& templ, engine::Vec2 at) {
    engine::Object* o = engine::Instantiate(templ, engine::Vec3{at.x, at.y, 0}, engine::Quat{});
    return o ? o->GetComponent<game::Ragdoll>() : nullptr;
  }
  game::Ragdoll* SpawnJson(const nlohmann::json& entry, engine::Vec2 at) {
    engine::Template t("inline", std::make_shared<const nlohmann::json>(entry));
    engine::Object* o = engine::Instantiate(t, engine::Vec3{at.x, at.y, 0}, engine::Quat{});
    return o ? o->GetComponent<game::Ragdoll>() : nullptr;
  }

  // Frames of 1/60 s until `seconds` of real time have passed.
  void RunFor(double seconds) { Frames(static_cast<int>(seconds * 60 + 0.5)); }

  static game::Body* Part(game::Ragdoll* r, game::BodyTypes type) {
    for (auto& p : r->stickParts)
      if (p && p->bodyType == type) return p.get();
    return nullptr;
  }
  static engine::Object* Child(engine::Object& o, const std::string& path) {
    engine::Transform* t = o.transform().Find(path);
    return t ? &t->gameObject() : nullptr;
  }

  // A plain body in the world: walls, floors, spinning obstacles, test shots.
  engine::Object* Block(const std::string& name, const std::string& tag, engine::Vec2 at,
                        engine::Vec2 size, engine::BodyType type = engine::BodyType::Static) {
    engine::Object* o = rt->CreateObject(name);
    o->SetTag(tag);
    o->transform().SetPosition({at.x, at.y, 0});
    o->AddComponent<engine::PhysicsBody>()->SetBodyType(type);
    o->AddComponent<engine::BoxShape>()->SetSize(size);
    return o;
  }
  // A small fast body tagged "Bullet" on the bullets' layer, as a shot is.
  engine::Object* Shot(engine::Vec2 at, engine::Vec2 velocity, const std::string& tag = "Bullet") {
    engine::Object* o = rt->CreateObject("Shot");
    o->SetTag(tag);
    o->SetLayer(engine::Layers::NameToLayer("Bullet"));
    o->transform().SetPosition({at.x, at.y, 0});
    auto* b = o->AddComponent<engine::PhysicsBody>();
    b->SetGravityScale(0);
    b->SetMass(0.05f);
    b->SetCollisionDetection(engine::CollisionDetection::Continuous);
    o->AddComponent<engine::CircleShape>()->SetRadius(0.07f);
    b->SetVelocity(velocity);
    return o;
  }

  static void ExpectNear(engine::Color got, engine::Color want, const std::string& what = "") {
    EXPECT_NEAR(got.r, want.r, 1e-5) << what;
    EXPECT_NEAR(got.g, want.g, 1e-5) << what;
    EXPECT_NEAR(got.b, want.b, 1e-5) << what;
    EXPECT_NEAR(got.a, want.a, 1e-5) << what;
  }

  static bool Screaming() {
    for (const auto& p : engine::Audio::Playing())
      if (p.clip.starts_with("scream_")) return true;
    return false;
  }
  // Effect copies (by their template's root name) under an object.
  static int Effects(const engine::Object& o, const std::string& name) {
    int n = 0;
    for (engine::Transform* c : o.transform().children())
      if (!c->gameObject().IsDestroyed() && c->gameObject().name() == name) ++n;
    return n;
  }

  std::filesystem::path assets;
  game::LevelManager* lm = nullptr;
};

}  // namespace figures_test
