#pragma once
// The --dump output: the clock and every live object with its declared field values.

#include <nlohmann/json.hpp>

namespace engine {

class Runtime;
nlohmann::json DumpWorld(const Runtime& rt);

}  // namespace engine
