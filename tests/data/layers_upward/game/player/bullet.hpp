#pragma once
#include "game/base/state.hpp"
