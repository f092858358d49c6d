#pragma once
// The drawing service. Each frame (when a device is attached) it draws every enabled
// camera in depth order, then the screen overlays (the UI). Every drawable becomes
// projected triangles: within a camera they are sorted by sorting order, then by
// distance (farthest first), then by the order they were enabled in, and sent to SDL's
// geometry drawing in batches that share a texture. Particle effects take part in the
// same sorting.
//
// Without a device (headless runs, most tests) nothing is drawn and nothing is loaded.

#include <memory>
#include <vector>

#include "engine/core/runtime.hpp"

namespace engine {

class Camera;
class Drawer;
class ParticleEffect;
class DrawContext;
class RenderDevice;

// Something drawn over all cameras in screen pixels (the UI canvases).
class RenderOverlay {
 public:
  virtual ~RenderOverlay() = default;
  virtual void DrawOverlay(DrawContext& ctx) = 0;
};

class RenderSystem : public System {
 public:
  RenderSystem();
  ~RenderSystem() override;

  void Draw() override;
  int Order() const override { return 100; }

  // The device drawn to every frame (the window). Held weakly: the backend owns it.
  void SetLiveDevice(const std::shared_ptr<RenderDevice>& device);
  // Draws everything into the device's current target of the given size in pixels,
  // which becomes the screen size.
  void RenderFrame(RenderDevice& device, int width, int height);

  void Add(Drawer* d);
  void Remove(Drawer* d);
  void Add(Camera* c);
  void Remove(Camera* c);
  const std::vector<Camera*>& cameras() const { return cameras_; }
  // Enabled cameras sorted for drawing.
  std::vector<Camera*> SortedCameras() const;
  size_t drawerCount() const { return drawers_.size(); }
  // Draw calls the last frame handed to SDL (batches of triangles).
  int drawCalls() const;

 private:
  bool blendFailed_ = false;  // said once
  void DrawCamera(Camera& cam, DrawContext& ctx);

  std::weak_ptr<RenderDevice> live_;
  std::vector<Drawer*> drawers_;
  std::vector<Camera*> cameras_;
  unsigned long long seq_ = 0;
  struct Item {
    int order;
    float depth;
    unsigned long long seq;
    Drawer* drawer;
    ParticleEffect* effect;
  };
  std::vector<Item> items_;
  std::vector<ParticleEffect*> effects_;  // this frame's
  std::unique_ptr<DrawContext> ctx_;
};

}  // namespace engine
