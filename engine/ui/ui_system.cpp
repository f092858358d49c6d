#include "engine/ui/ui_system.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <optional>

#include "engine/input/input.hpp"
#include "engine/render/draw_context.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/grid_layout.hpp"
#include "engine/ui/ui_button.hpp"
#include "engine/ui/ui_graphic.hpp"
#include "engine/ui/ui_mask.hpp"

namespace engine {

RICO_SERVICE(UiSystem)
RICO_REGISTER(UiMask)

namespace {
UiSystem& Sys() { return Runtime::Current().GetSystem<UiSystem>(); }

bool Usable(const Component* c) { return c && c->enabled() && !c->IsDestroyed(); }

// Screen pixels (x, y, width, height) that drawing and hits below an object keep to;
// none: everywhere.
using Clip = std::optional<std::array<float, 4>>;

// A rectangle of an object's own space as screen pixels, cut down to the clip in force.
Clip Narrow(const Clip& clip, const Object& o, const UiRect::Area& a) {
  const Mat4& m = o.transform().LocalToWorld();
  float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
  for (Vec2 c : {Vec2{a.x, a.y}, Vec2{a.x + a.width, a.y}, Vec2{a.x, a.y + a.height},
                 Vec2{a.x + a.width, a.y + a.height}}) {
    Vec3 p = m.MultiplyPoint({c.x, c.y, 0});
    x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
  }
  if (clip) {
    const auto& c = *clip;
    x0 = std::max(x0, c[0]), y0 = std::max(y0, c[1]);
    x1 = std::min(x1, c[0] + c[2]), y1 = std::min(y1, c[1] + c[3]);
  }
  return std::array<float, 4>{x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

bool Inside(const Clip& clip, Vec2 p) {
  if (!clip) return true;
  const auto& c = *clip;
  return p.x >= c[0] && p.y >= c[1] && p.x <= c[0] + c[2] && p.y <= c[1] + c[3];
}

// Visits an active subtree in drawing order with each object's rectangle: its own
// UiRect's, or for a plain object its parent's rectangle moved into its space; and the
// clip its masks above it set.
void Visit(Object& o, const UiRect::Area& parentArea, bool layout,
           const std::function<void(Object&, const UiRect::Area&, const Clip&)>& f, bool root = true,
           const Clip& clip = std::nullopt) {
  UiRect::Area area;
  UiRect* r = root ? nullptr : o.GetComponent<UiRect>();  // a canvas is its own rectangle
  if (root) {
    area = parentArea;
  } else if (r && r->enabled()) {
    if (layout) r->Layout(parentArea);
    area = r->rect();
  } else {
    Vec3 p = o.transform().localPosition();
    area = {parentArea.x - p.x, parentArea.y - p.y, parentArea.width, parentArea.height};
  }
  if (f) f(o, area, clip);
  if (layout)
    if (auto* g = o.GetComponent<GridLayout>(); Usable(g)) g->Arrange(area);
  const Clip inner = !layout && Usable(o.GetComponent<UiMask>()) ? Narrow(clip, o, area) : clip;
  // Copied: a callback may reorder or add children.
  std::vector<Transform*> kids = o.transform().children();
  for (Transform* k : kids) {
    Object& child = k->gameObject();
    if (child.activeSelf() && !child.IsDestroyed()) Visit(child, area, layout, f, false, inner);
  }
}

}  // namespace

RICO_REGISTER(UiReserve)

UiRect::Area UiSystem::ScreenBox(const Canvas& c, int w, int h) const {
  UiRect::Area box{0, 0, static_cast<float>(w), static_cast<float>(h)};
  if (!c.fitFreeArea) return box;
  // Kept in the input screen's pixels; a drawing target of another size scales them.
  const float k = Input::screenHeight() > 0 ? static_cast<float>(h) / Input::screenHeight() : 1;
  float bottom = reserved_.bottom * k, top = reserved_.top * k;
  // A strip that would leave nothing is ignored rather than squeezing the screen away.
  if (bottom + top > box.height * 0.5f) bottom = top = 0;
  box.y = bottom;
  box.height -= bottom + top;
  return box;
}

namespace {
UiRect::Area CanvasArea(const UiSystem& ui, Canvas& c, int w, int h, bool place) {
  const UiRect::Area box = ui.ScreenBox(c, w, h);
  if (place) c.Place({box.x, box.y}, {box.width, box.height});
  float s = c.ScaleFactor(static_cast<int>(std::lround(box.width)), static_cast<int>(std::lround(box.height)));
  float cw = box.width / s, ch = box.height / s;
  return {-cw * 0.5f, -ch * 0.5f, cw, ch};
}
}  // namespace

void UiSystem::MeasureReserved(const std::vector<Canvas*>& roots, int w, int h) {
  Reserved r;
  for (Canvas* c : roots) {
    if (c->fitFreeArea) continue;
    for (UiReserve* z : c->gameObject().GetComponentsInChildren<UiReserve>()) {
      if (!Usable(z) || !z->gameObject().activeInHierarchy()) continue;
      auto* rect = z->gameObject().GetComponent<UiRect>();
      if (!rect) continue;
      Vec3 corners[4];
      rect->GetWorldCorners(corners);
      const float lo = std::min(corners[0].y, corners[2].y), hi = std::max(corners[0].y, corners[2].y);
      if (hi <= lo) continue;
      if ((lo + hi) * 0.5f < h * 0.5f) {
        r.bottom = std::max(r.bottom, std::clamp(hi, 0.0f, static_cast<float>(h)));
      } else {
        r.top = std::max(r.top, std::clamp(h - lo, 0.0f, static_cast<float>(h)));
      }
    }
  }
  reserved_ = r;
}

void UiSystem::Add(Canvas* c) {
  if (std::find(canvases_.begin(), canvases_.end(), c) != canvases_.end()) return;
  c->seq_ = ++seq_;
  canvases_.push_back(c);
}

void UiSystem::Remove(Canvas* c) { std::erase(canvases_, c); }

std::vector<Canvas*> UiSystem::RootCanvases() const {
  std::vector<Canvas*> out;
  for (Canvas* c : canvases_) {
    // A canvas inside another is laid out and drawn as part of the outer one.
    Transform* p = c->transform().parent();
    bool nested = false;
    for (; p && !nested; p = p->parent())
      if (Usable(p->gameObject().GetComponent<Canvas>()) && p->gameObject().activeInHierarchy()) nested = true;
    if (!nested) out.push_back(c);
  }
  std::stable_sort(out.begin(), out.end(), [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  return out;
}

namespace {
// FNV-1a over the bytes of plain values.
struct Digest {
  unsigned long long h = 1469598103934665603ull;
  template <class T>
  void Add(const T& v) {
    const auto* p = reinterpret_cast<const unsigned char*>(&v);
    for (size_t i = 0; i < sizeof(T); ++i) h = (h ^ p[i]) * 1099511628211ull;
  }
  void Add(const std::string& s) { Add(std::hash<std::string>{}(s)); }
};
}  // namespace

unsigned long long UiSystem::Fingerprint(int w, int h) const {
  Digest d;
  d.Add(w);
  d.Add(h);
  d.Add(structure_);
  for (const Canvas* c : canvases_) {
    d.Add(c);
    d.Add(c->referenceResolution);
    d.Add(c->matchWidthOrHeight);
    d.Add(c->sortingOrder);
    d.Add(c->fitFreeArea);  // whole-screen canvases shape the others' area
    d.Add(c->transform().localPosition());
    d.Add(c->transform().localScale());
  }
  for (const UiRect* r : rects_) {
    const Transform& t = r->transform();
    d.Add(r->enabled());
    // A reserved strip (the banner) switched on or off with its parent changes every area.
    d.Add(r->gameObject().activeInHierarchy());
    d.Add(r->anchorMin);
    d.Add(r->anchorMax);
    d.Add(r->pivot);
    d.Add(r->sizeDelta);
    d.Add(t.localPosition());
    // A plain object between rectangles passes its own place on to them.
    if (const Transform* p = t.parent()) d.Add(p->localPosition());
  }
  for (const GridLayout* g : grids_) {
    d.Add(g->enabled());
    d.Add(g->cellSize);
    d.Add(g->spacing);
    d.Add(g->padding);
    d.Add(g->constraintCount);
    d.Add(g->childAlignment);
    for (const Transform* ch : g->transform().children()) {
      d.Add(ch);
      d.Add(ch->gameObject().activeSelf());
    }
  }
  for (const UiButton* b : buttons_) {
    d.Add(b->interactable);
    d.Add(b->pressed());
    d.Add(b->targetGraphic.get());
    d.Add(b->normalColor);
    d.Add(b->pressedColor);
    d.Add(b->disabledColor);
    d.Add(b->pressedSprite);
    d.Add(b->disabledSprite);
  }
  return d.h;
}

void UiSystem::Layout() {
  int w = Input::screenWidth(), h = Input::screenHeight();
  if (everLaidOut_ && Fingerprint(w, h) == laidOut_) return;
  const std::vector<Canvas*> roots = RootCanvases();
  // The whole-screen canvases first: their reserved strips shape everyone else's area.
  for (Canvas* c : roots)
    if (!c->fitFreeArea) Visit(c->gameObject(), CanvasArea(*this, *c, w, h, true), true, nullptr);
  MeasureReserved(roots, w, h);
  for (Canvas* c : roots)
    if (c->fitFreeArea) Visit(c->gameObject(), CanvasArea(*this, *c, w, h, true), true, nullptr);
  // Looks follow state changes made by code (interactable switched off).
  for (Canvas* c : RootCanvases())
    for (UiButton* b : c->gameObject().GetComponentsInChildren<UiButton>()) b->ApplyLook();
  // Taken after the layout, which itself moves rectangles and sets grid cells.
  laidOut_ = Fingerprint(w, h);
  everLaidOut_ = true;
}

std::vector<UiGraphic*> UiSystem::Raycast(Vec2 screen) {
  Layout();
  std::vector<UiGraphic*> hits;
  int w = Input::screenWidth(), h = Input::screenHeight();
  for (Canvas* c : RootCanvases()) {
    Visit(c->gameObject(), CanvasArea(*this, *c, w, h, false), false, [&](Object& o, const UiRect::Area& area, const Clip& clip) {
      if (!Inside(clip, screen)) return;
      for (UiGraphic* g : o.GetComponents<UiGraphic>()) {
        if (!g->raycastTarget || !g->enabled()) continue;
        Vec3 local = o.transform().InverseTransformPoint({screen.x, screen.y, 0});
        if (area.width != 0 && area.height != 0 && area.Contains(local.xy())) hits.push_back(g);
      }
    });
  }
  std::reverse(hits.begin(), hits.end());
  return hits;
}

UiButton* UiSystem::ButtonAt(Vec2 screen) {
  auto hits = Raycast(screen);
  if (hits.empty()) return nullptr;
  // The topmost element takes the press; it goes to the nearest button at or above it.
  for (Transform* t = &hits.front()->transform(); t; t = t->parent()) {
    if (auto* b = t->gameObject().GetComponent<UiButton>(); Usable(b)) return b;
    if (t->gameObject().GetComponent<Canvas>()) break;
  }
  return nullptr;
}

void UiSystem::FrameBegin() {
  bool down = Input::GetPointerDown(), up = Input::GetPointerUp();
  if (!down && !up) return;
  Vec2 p = Input::pointerPosition();
  if (down) {
    if (UiButton* old = pressed_.get()) {
      old->SetPressed(false);
      old->ApplyLook();
    }
    pressed_.reset();
    UiButton* b = ButtonAt(p);
    if (b && b->interactable) {
      pressed_ = b;
      b->SetPressed(true);
      b->ApplyLook();
    }
  }
  if (up) {
    UiButton* b = pressed_.get();
    pressed_.reset();
    if (!b) return;
    b->SetPressed(false);
    b->ApplyLook();
    if (ButtonAt(p) == b && b->gameObject().activeInHierarchy()) b->Click();
  }
}

void UiSystem::DrawOverlay(DrawContext& ctx) {
  Layout();
  int w = ctx.width(), h = ctx.height();
  for (Canvas* c : RootCanvases()) {
    Visit(c->gameObject(), CanvasArea(*this, *c, w, h, false), false,
          [&](Object& o, const UiRect::Area& area, const Clip& clip) {
            for (UiGraphic* g : o.GetComponents<UiGraphic>())
              if (g->enabled()) {
                ctx.SetClip(clip);
                g->DrawUi(ctx, area, o.transform().LocalToWorld());
              }
          });
  }
  ctx.SetClip(std::nullopt);
}

void UiSystem::CancelPress() {
  if (UiButton* b = pressed_.get()) {
    b->SetPressed(false);
    b->ApplyLook();
  }
  pressed_.reset();
}

void Ui::CancelPress() { Sys().CancelPress(); }

bool Ui::IsPointerOverUi() { return !Sys().Raycast(Input::pointerPosition()).empty(); }

std::vector<UiGraphic*> Ui::RaycastAll(Vec2 screen) { return Sys().Raycast(screen); }

}  // namespace engine
