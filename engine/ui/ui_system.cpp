#include "engine/ui/ui_system.hpp"

#include <algorithm>
#include <functional>

#include "engine/input/input.hpp"
#include "engine/render/draw_context.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/grid_layout.hpp"
#include "engine/ui/ui_button.hpp"
#include "engine/ui/ui_graphic.hpp"

namespace engine {

RICO_SERVICE(UiSystem)

namespace {
UiSystem& Sys() { return Runtime::Current().GetSystem<UiSystem>(); }

bool Usable(const Component* c) { return c && c->enabled() && !c->IsDestroyed(); }

// Visits an active subtree in drawing order with each object's rectangle: its own
// UiRect's, or for a plain object its parent's rectangle moved into its space.
void Visit(Object& o, const UiRect::Area& parentArea, bool layout,
           const std::function<void(Object&, const UiRect::Area&)>& f, bool root = true) {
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
  if (f) f(o, area);
  if (layout)
    if (auto* g = o.GetComponent<GridLayout>(); Usable(g)) g->Arrange(area);
  // Copied: a callback may reorder or add children.
  std::vector<Transform*> kids = o.transform().children();
  for (Transform* k : kids) {
    Object& child = k->gameObject();
    if (child.activeSelf() && !child.IsDestroyed()) Visit(child, area, layout, f, false);
  }
}

UiRect::Area CanvasArea(Canvas& c, int w, int h, bool place) {
  if (place) c.Place(w, h);
  float s = c.ScaleFactor(w, h);
  float cw = w / s, ch = h / s;
  return {-cw * 0.5f, -ch * 0.5f, cw, ch};
}
}  // namespace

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
    d.Add(c->transform().localPosition());
    d.Add(c->transform().localScale());
  }
  for (const UiRect* r : rects_) {
    const Transform& t = r->transform();
    d.Add(r->enabled());
    d.Add(r->gameObject().activeSelf());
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
  for (Canvas* c : RootCanvases()) Visit(c->gameObject(), CanvasArea(*c, w, h, true), true, nullptr);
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
    Visit(c->gameObject(), CanvasArea(*c, w, h, false), false, [&](Object& o, const UiRect::Area& area) {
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
    Visit(c->gameObject(), CanvasArea(*c, w, h, false), false, [&](Object& o, const UiRect::Area& area) {
      for (UiGraphic* g : o.GetComponents<UiGraphic>())
        if (g->enabled()) g->DrawUi(ctx, area, o.transform().LocalToWorld());
    });
  }
}

bool Ui::IsPointerOverUi() { return !Sys().Raycast(Input::pointerPosition()).empty(); }

std::vector<UiGraphic*> Ui::RaycastAll(Vec2 screen) { return Sys().Raycast(screen); }

}  // namespace engine
