/*
 * On start, asks for its object to be destroyed after the delay; zero or negative seconds count as
 * 0.
 */
#include "engine/scene/lifetime.hpp"

#include "engine/core/object.hpp"
#include "engine/core/runtime.hpp"

namespace engine {

RICO_REGISTER(Lifetime)

void Lifetime::OnStart() { Destroy(&gameObject(), seconds > 0 ? seconds : 0); }

}  // namespace engine
