#include "game/services/analytics_manager.hpp"

namespace game {

RICO_REGISTER(AnalyticsManager)

}  // namespace game
