/*
 * Turns the runtime's cameras, drawers and particle effects into one finished frame on an SDL
 * renderer. Draw looks up the live device and its output size and passes both to RenderFrame,
 * which runs DrawCamera for each camera in depth order, then lets the overlays draw and ends the
 * device's frame. Drawers and cameras are held as raw pointers, so they must be taken out with
 * Remove before they die. The item and effect lists are members refilled in place, and one
 * DrawContext is kept until a different device is passed in.
 */
#include "engine/render/render_system.hpp"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/core/log.hpp"
#include "engine/particles/particle_effect.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/draw_context.hpp"
#include "engine/render/drawer.hpp"
#include "engine/render/render_device.hpp"

namespace engine {

RICO_SERVICE(RenderSystem)

namespace {
// Particles are quads facing the camera (in the play plane), turned by their rotation.
void EmitParticles(const ParticleEffect& fx, DrawContext& ctx) {
  const auto& ps = fx.liveParticles();
  if (ps.empty()) return;
  Texture* tex;
  if (fx.sprite.empty()) {
    tex = ctx.device().SoftDot();
  } else {
    // One raster serves the whole effect, sized for its largest particle at the scale found at the
    // first particle's position: size 0.5 at 100 pixels per unit asks for 50 x 50.
    float biggest = 0;
    for (const auto& p : ps) biggest = std::max(biggest, p.size);
    int px = static_cast<int>(std::ceil(biggest * ctx.PixelsPerUnit(ps.front().position)));
    tex = ctx.device().ImageTexture(fx.sprite, px, px);
    if (!tex) return;
  }
  static std::vector<DrawVertex> verts;  // drawing runs on the main thread only
  static std::vector<int> idx;
  verts.clear();
  idx.clear();
  for (const auto& p : ps) {
    float h = p.size * 0.5f;
    // c and s already carry the half size, so each corner below is (±h, ±h) turned by the
    // rotation. With size 2 and rotation 90, c is 0 and s is 1, and the first corner goes from
    // (-1, -1) to (1, -1).
    float c = std::cos(p.rotation * kDeg2Rad) * h, s = std::sin(p.rotation * kDeg2Rad) * h;
    int base = static_cast<int>(verts.size());
    verts.push_back({p.position + Vec3{-c + s, -s - c, 0}, p.color, {0, 1}});
    verts.push_back({p.position + Vec3{c + s, s - c, 0}, p.color, {1, 1}});
    verts.push_back({p.position + Vec3{c - s, s + c, 0}, p.color, {1, 0}});
    verts.push_back({p.position + Vec3{-c - s, -s + c, 0}, p.color, {0, 0}});
    idx.insert(idx.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  }
  ctx.AddTriangles(tex, verts.data(), static_cast<int>(verts.size()), idx.data(), static_cast<int>(idx.size()),
                   false);
}
}  // namespace

RenderSystem::RenderSystem() = default;
RenderSystem::~RenderSystem() = default;

void RenderSystem::SetLiveDevice(const std::shared_ptr<RenderDevice>& device) { live_ = device; }

void RenderSystem::Draw() {
  // The lock keeps the device alive for the whole call; it is null once the owner has let go of
  // it.
  auto dev = live_.lock();
  if (!dev) return;
  int w = 0, h = 0;
  dev->OutputSize(w, h);
  if (w <= 0 || h <= 0) return;  // minimised
  RenderFrame(*dev, w, h);
}

void RenderSystem::Add(Drawer* d) {
  if (d->listed_) return;
  d->listed_ = true;
  // The slot lets Remove find the drawer without a search. The sequence number is new on every
  // Add, so a drawer removed and added again goes behind its equals.
  d->slot_ = drawers_.size();
  d->seq_ = ++seq_;
  drawers_.push_back(d);
}

void RenderSystem::Remove(Drawer* d) {
  if (!d->listed_) return;
  size_t i = d->slot_;
  if (i < drawers_.size() && drawers_[i] == d) {
    // The last drawer fills the hole and learns its new slot: removing A from [A, B, C] leaves [C,
    // B]. Drawing order does not suffer, because DrawCamera sorts by seq_ and not by place in the
    // list.
    drawers_[i] = drawers_.back();
    drawers_[i]->slot_ = i;
    drawers_.pop_back();
  }
  d->listed_ = false;
}

void RenderSystem::Add(Camera* c) {
  if (std::find(cameras_.begin(), cameras_.end(), c) != cameras_.end()) return;
  cameras_.push_back(c);
}

void RenderSystem::Remove(Camera* c) { std::erase(cameras_, c); }

std::vector<Camera*> RenderSystem::SortedCameras() const {
  std::vector<Camera*> out = cameras_;
  // Stable, so cameras of equal depth keep the order in which they were added.
  std::stable_sort(out.begin(), out.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
  return out;
}

int RenderSystem::drawCalls() const { return ctx_ ? ctx_->drawCalls() : 0; }

void RenderSystem::RenderFrame(RenderDevice& device, int width, int height) {
  Viewport& view = runtime().viewport();
  if (width > 0 && height > 0 && (view.width() != width || view.height() != height)) view.Resize(width, height);
  SDL_Renderer* r = device.renderer();
  if (!ctx_ || &ctx_->device() != &device) ctx_ = std::make_unique<DrawContext>(device);
  device.SetScreenSize(width, height);
  // Untextured triangles blend like textured ones.
  if (SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND) != 0 && !blendFailed_) {
    blendFailed_ = true;
    LogError(std::string("the renderer cannot blend untextured triangles: ") + SDL_GetError());
  }
  ctx_->ResetDrawCalls();
  std::vector<Camera*> cams = SortedCameras();
  // Black where no camera clears first; a full-screen clear is not free.
  if (cams.empty() || cams.front()->clearFlags != CameraClear::SolidColor) {
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
  }
  double now = runtime().time().time;
  effects_.clear();
  // Gathered once and shared by all cameras; what depends on the camera, its layers, is tested in
  // DrawCamera.
  for (ParticleEffect* fx : runtime().GetSystem<ParticleEffects>().all())
    if (!fx->IsDestroyed() && fx->gameObject().activeInHierarchy()) effects_.push_back(fx);
  for (Camera* cam : cams) {
    if (cam->clearFlags == CameraClear::SolidColor) {
      const Color& c = cam->backgroundColor;
      // Clamps first so that the cast stays within a byte, then rounds to nearest: 0.5 becomes
      // 128.
      auto b = [](float v) { return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
      SDL_SetRenderDrawColor(r, b(c.r), b(c.g), b(c.b), 255);
      SDL_RenderClear(r);
    }
    ctx_->Begin(cam, width, height, now);
    DrawCamera(*cam, *ctx_);
    ctx_->Flush();
  }
  ctx_->Begin(nullptr, width, height, now);
  for (System* s : runtime().systems())
    if (auto* overlay = dynamic_cast<RenderOverlay*>(s)) overlay->DrawOverlay(*ctx_);
  ctx_->Flush();
  // Comes after the last Flush because it may free textures.
  device.EndFrame();
}

void RenderSystem::DrawCamera(Camera& cam, DrawContext& ctx) {
  items_.clear();
  Quat inv = cam.transform().rotation().Inverse();
  Vec3 camPos = cam.transform().position();
  bool radial = cam.SortsByDistance();
  auto depthOf = [&](Vec3 p) {
    // Either the straight distance or the depth along the camera's own z axis: for an unturned
    // camera at z -10, a point at z 5 has depth 15 however far it lies to the side.
    float d = radial ? (p - camPos).Magnitude() : (inv * (p - camPos)).z;
    return std::isnan(d) ? 0.0f : d;  // a broken position must not break the sort
  };
  for (Drawer* d : drawers_) {
    if (!cam.SeesLayer(d->gameObject().layer())) continue;
    items_.push_back({d->sortingOrder, depthOf(d->transform().position()), d->seq_, d, nullptr});
  }
  // After drawers of the same order and depth, in the order the effects were made.
  unsigned long long fxSeq = ~0ull / 2;
  for (ParticleEffect* fx : effects_) {
    // Skipped effects are counted too, so an effect's number is the same for each camera of the
    // frame. Starting at half the range keeps it above the drawers' numbers, which count up from
    // 1.
    ++fxSeq;
    if (!fx->enabled() || !cam.SeesLayer(fx->gameObject().layer())) continue;
    items_.push_back({fx->sortingOrder, depthOf(fx->transform().position()), fxSeq, nullptr, fx});
  }
  // The sequence number settles every tie, so the result is fixed although std::sort is not
  // stable. Order 0 at depth 10 comes before order 0 at depth 5, and both before order 1.
  std::sort(items_.begin(), items_.end(), [](const Item& a, const Item& b) {
    if (a.order != b.order) return a.order < b.order;
    if (a.depth != b.depth) return a.depth > b.depth;
    return a.seq < b.seq;
  });
  for (const Item& it : items_) {
    if (it.drawer) it.drawer->Emit(ctx);
    else EmitParticles(*it.effect, ctx);
  }
}

}  // namespace engine
