#pragma once
// deliberately upward
#include "game/screens/menu.hpp"
