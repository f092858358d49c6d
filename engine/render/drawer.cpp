/*
 * Enabled drawers join the render system; on disable they leave it if one exists.
 */
#include "engine/render/drawer.hpp"

#include "engine/render/render_system.hpp"

namespace engine {

void Drawer::OnEnable() { Runtime::Current().GetSystem<RenderSystem>().Add(this); }

void Drawer::OnDisable() {
  if (auto* rs = Runtime::Current().FindSystem<RenderSystem>()) rs->Remove(this);
}

}  // namespace engine
