#include "game/game_app.hpp"

namespace game {

engine::AppConfig MakeAppConfig() {
  engine::AppConfig config;
  config.title = "Ricoshot";
  // The consent screen opens the game and goes on to the menu by itself.
  config.defaultScene = "Consent";
  return config;
}

}  // namespace game
