// What the web page may ask the running game, for its own script and for the browser
// tests that play it with real touches: where things are on the screen and how the
// level stands. Queries only; nothing here changes the game. Positions come back in
// view units: 0..1 across the canvas, from its top-left corner, the way a page places
// a touch (multiply by the canvas's CSS box).

#include <emscripten.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/core/object.hpp"
#include "engine/core/runtime.hpp"
#include "engine/core/time.hpp"
#include "engine/input/input.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/render_system.hpp"
#include "engine/ui/ui_rect.hpp"
#include "game/base/level_state.hpp"
#include "game/localization/localization_manager.hpp"
#include "game/progress/player_data.hpp"

namespace {

void ToView(engine::Vec2 screen, float* out) {
  const float w = static_cast<float>(std::max(1, engine::Input::screenWidth()));
  const float h = static_cast<float>(std::max(1, engine::Input::screenHeight()));
  out[0] = screen.x / w;
  out[1] = 1 - screen.y / h;
}

// A live object by name, then down its children: by name ("PanelY/Window/Start") or
// by place ("Levels/0", the first child).
engine::Object* FindByPath(std::string_view path) {
  if (!engine::Runtime::HasCurrent()) return nullptr;
  size_t slash = path.find('/');
  engine::Object* o = engine::Runtime::Current().FindObject(path.substr(0, slash));
  while (o && slash != std::string_view::npos) {
    path.remove_prefix(slash + 1);
    slash = path.find('/');
    const std::string_view step = path.substr(0, slash);
    engine::Transform* next = nullptr;
    if (!step.empty() && step.find_first_not_of("0123456789") == std::string_view::npos) {
      const int i = std::atoi(std::string(step).c_str());
      if (i < o->transform().childCount()) next = o->transform().GetChild(i);
    } else {
      next = o->transform().Find(step);
    }
    o = next ? &next->gameObject() : nullptr;
  }
  return o;
}

}  // namespace

extern "C" {

// The active scene's name ("" before the first load).
EMSCRIPTEN_KEEPALIVE const char* ricoshot_scene() {
  static std::string name;
  name = engine::Runtime::HasCurrent() ? engine::Runtime::Current().activeScene().name : "";
  return name.c_str();
}

EMSCRIPTEN_KEEPALIVE double ricoshot_frames() { return static_cast<double>(engine::Time::frameCount()); }

// Draw calls the last drawn frame handed to the GPU (what a software GPU pays for most).
EMSCRIPTEN_KEEPALIVE int ricoshot_draw_calls() {
  return engine::Runtime::HasCurrent() ? engine::Runtime::Current().GetSystem<engine::RenderSystem>().drawCalls() : 0;
}

// A world point through the main camera, as the game's own scripted finger places it.
// 0 without a main camera.
EMSCRIPTEN_KEEPALIVE int ricoshot_world_to_view(float x, float y, float* out) {
  engine::Camera* cam = engine::Camera::main();
  if (!cam) return 0;
  const engine::Vec3 s = cam->WorldToScreenPoint({x, y, 0});
  ToView({s.x, s.y}, out);
  return 1;
}

// The centre of a UI object's rectangle (out[0..1]) and its size (out[2..3]), when the
// object is live and active. 0 otherwise.
EMSCRIPTEN_KEEPALIVE int ricoshot_ui_view_rect(const char* path, float* out) {
  engine::Object* o = FindByPath(path ? path : "");
  if (!o || !o->activeInHierarchy()) return 0;
  auto* rect = o->GetComponent<engine::UiRect>();
  if (!rect) return 0;
  engine::Vec3 c[4];
  rect->GetWorldCorners(c);
  float lo[2], hi[2];
  ToView({c[0].x, c[0].y}, lo);
  ToView({c[2].x, c[2].y}, hi);
  out[0] = (lo[0] + hi[0]) / 2;
  out[1] = (lo[1] + hi[1]) / 2;
  out[2] = hi[0] - lo[0];
  out[3] = lo[1] - hi[1];
  return 1;
}

// 0 outside a level, 1 not yet started, 2 playing, 3 won, 4 lost.
EMSCRIPTEN_KEEPALIVE int ricoshot_level_state() {
  game::LevelState* s = game::LevelState::Instance();
  if (!s) return 0;
  if (s->Completed()) return 3;
  if (s->GameOver()) return 4;
  return s->Active() ? 2 : 1;
}

// The language the screens speak ("EN", "RU"), "" before the game has chosen one.
EMSCRIPTEN_KEEPALIVE const char* ricoshot_language() {
  static std::string lang;
  game::LocalizationManager* l = engine::FindFirst<game::LocalizationManager>();
  lang = l ? l->Lang() : "";
  return lang.c_str();
}

// Game seconds since the game began (they stand still while paused).
EMSCRIPTEN_KEEPALIVE double ricoshot_game_time() { return engine::Time::time(); }

// The stars of a level (1-based) on the player's record, -1 when there is no record.
EMSCRIPTEN_KEEPALIVE int ricoshot_level_stars(int level) {
  game::PlayerData* pd = engine::FindFirst<game::PlayerData>();  // never makes one
  if (!pd || level < 1 || level > static_cast<int>(pd->levelsStars.size())) return -1;
  return pd->levelsStars[static_cast<size_t>(level - 1)];
}

// The top of the game's heap in its memory: the most it has ever held (the heap never
// gives memory back to the page).
EMSCRIPTEN_KEEPALIVE double ricoshot_heap_top() { return static_cast<double>(reinterpret_cast<uintptr_t>(sbrk(0))); }

}  // extern "C"
