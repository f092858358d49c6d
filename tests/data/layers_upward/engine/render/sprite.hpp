#pragma once
#include "engine/core/math.hpp"
