#pragma once
#include "game/player/bullet.hpp"
#include <SDL2/SDL.h>
