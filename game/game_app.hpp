#pragma once
// The game's settings for the executable: first scene, extra command-line options.

#include "engine/app/app.hpp"

namespace game {

engine::AppConfig MakeAppConfig();

}  // namespace game
