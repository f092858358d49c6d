/*
 * Packs small pictures into shared square pages. A page is cut into horizontal shelves and a shelf
 * into free spans along x; Place has Find reserve a span, copies the picture there with its border
 * and fills in the texture rectangle, and Release hands the span back using the place noted in the
 * texture. The `used` counts of shelves and pages must match the pictures placed, since they
 * decide when rows and pages are given up. Page and shelf indices are held by textures, so nothing
 * here may shift them while a picture is placed.
 */
#include "engine/render/texture_atlas.hpp"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/core/log.hpp"
#include "engine/render/render_device.hpp"

namespace engine {

namespace {
// A 32-bit format with alpha that the renderer takes as it is, so uploads need no
// conversion inside SDL.
unsigned int PageFormat(SDL_Renderer* r) {
  SDL_RendererInfo info;
  if (r && SDL_GetRendererInfo(r, &info) == 0)
    for (Uint32 i = 0; i < info.num_texture_formats; ++i) {
      const Uint32 f = info.texture_formats[i];
      // FOURCC formats do not encode their bit layout the way the other two macros read it, so
      // they are ruled out first. The 32 bits matter beyond speed: ExtrudeEdges steps four bytes
      // per pixel.
      if (!SDL_ISPIXELFORMAT_FOURCC(f) && SDL_BITSPERPIXEL(f) == 32 && SDL_ISPIXELFORMAT_ALPHA(f)) return f;
    }
  return SDL_PIXELFORMAT_ARGB8888;
}

// Fills the border around the picture at (b, b) with copies of its edge pixels.
void ExtrudeEdges(SDL_Surface* s, int b) {
  auto* px = static_cast<uint8_t*>(s->pixels);
  const int w = s->w, h = s->h;
  // The pitch is in bytes and may be more than w * 4, so rows are stepped by pitch and pixels by
  // 4.
  auto at = [&](int x, int y) { return px + y * s->pitch + x * 4; };
  for (int y = b; y < h - b; ++y)
    for (int i = 0; i < b; ++i) {
      std::memcpy(at(i, y), at(b, y), 4);
      std::memcpy(at(w - 1 - i, y), at(w - 1 - b, y), 4);
    }
  // Rows come after the sides: each copied row already has its left and right border, which fills
  // the corners too. With b = 2 and h = 14, rows 0 and 1 copy row 2, and rows 13 and 12 copy row
  // 11.
  for (int i = 0; i < b; ++i) {
    std::memcpy(at(0, i), at(0, b), static_cast<size_t>(w) * 4);
    std::memcpy(at(0, h - 1 - i), at(0, h - 1 - b), static_cast<size_t>(w) * 4);
  }
}
}  // namespace

void SetPictureDrawing(SDL_Texture* t) {
  if (SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND) != 0)
    LogError(std::string("a texture cannot blend, its see-through parts draw solid: ") + SDL_GetError());
  SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
}

TextureAtlas::TextureAtlas(SDL_Renderer* renderer) : renderer_(renderer), format_(PageFormat(renderer)) {}

TextureAtlas::~TextureAtlas() { Clear(); }

void TextureAtlas::Clear() {
  for (auto& p : pages_)
    if (p && p->sdl) SDL_DestroyTexture(p->sdl);
  pages_.clear();
}

int TextureAtlas::pages() const {
  // Slots of freed pages are null and do not count, so they do not use up kMaxPages.
  return static_cast<int>(std::count_if(pages_.begin(), pages_.end(), [](const auto& p) { return p != nullptr; }));
}

// First fit, cut from the left end of the span: 104 taken from {0, 1024} gives x = 0 and leaves
// {104, 920}. A span used up is erased, so no zero-width spans stay in the list.
bool TextureAtlas::TakeSpan(Shelf& s, int w, int& x) {
  for (size_t i = 0; i < s.free.size(); ++i) {
    Span& f = s.free[i];
    if (f.w < w) continue;
    x = f.x;
    f.x += w;
    f.w -= w;
    if (f.w == 0) s.free.erase(s.free.begin() + static_cast<long>(i));
    return true;
  }
  return false;
}

// Reserves w x h, border included, and reports where. Tries an open shelf, then a new shelf on an
// existing page, then a new page; the span is already taken when this returns true.
bool TextureAtlas::Find(int w, int h, int& page, int& shelf, int& x) {
  // The snuggest shelf that has room: a shelf a quarter taller wastes little, and
  // rasters come in a few heights, so most shelves fill with one size. An empty shelf
  // takes anything that fits.
  int bestPage = -1, bestShelf = -1, bestH = 0;
  for (int p = 0; p < static_cast<int>(pages_.size()); ++p) {
    if (!pages_[p]) continue;
    auto& shelves = pages_[p]->shelves;
    for (int s = 0; s < static_cast<int>(shelves.size()); ++s) {
      const Shelf& sh = shelves[s];
      // For h = 40 a shelf in use may be up to 40 + 10 + 2 = 52 rows tall; an empty one may be any
      // height from 40 up.
      if (sh.h < h || (sh.used > 0 && sh.h > h + h / 4 + 2)) continue;
      if (bestShelf >= 0 && sh.h >= bestH) continue;
      // The width has to fit in one span; free room split over several does not count. This check
      // is also why TakeSpan below finds its span.
      if (std::none_of(sh.free.begin(), sh.free.end(), [&](const Span& f) { return f.w >= w; })) continue;
      bestPage = p, bestShelf = s, bestH = sh.h;
    }
  }
  if (bestShelf >= 0) {
    page = bestPage, shelf = bestShelf;
    return TakeSpan(pages_[page]->shelves[shelf], w, x);
  }
  // A new shelf under the last one of a page with room, else a new page.
  for (int p = 0; p < static_cast<int>(pages_.size()); ++p) {
    Page* pg = pages_[p].get();
    if (!pg || pg->top + h > kPage) continue;
    page = p, shelf = NewShelf(*pg, h);
    // A fresh shelf is one span of kPage pixels and Place lets through at most kMaxWidth, so this
    // fits.
    return TakeSpan(pg->shelves.back(), w, x);
  }
  if (pages() >= kMaxPages) return false;
  SDL_Texture* t = SDL_CreateTexture(renderer_, format_, SDL_TEXTUREACCESS_STATIC, kPage, kPage);
  if (!t) {
    // Find runs again for later pictures, so the flag keeps a lasting failure from filling the
    // log.
    if (!reportedPageFailure_) {
      reportedPageFailure_ = true;
      LogError(std::string("could not make a texture page, small pictures get textures of their own: ") +
               SDL_GetError());
    }
    return false;
  }
  SetPictureDrawing(t);
  auto pg = std::make_unique<Page>();
  pg->sdl = t;
  // A freed page's slot is reused before the list grows, and slots are not erased, so the page
  // indices in placed textures stay good.
  auto slot = std::find(pages_.begin(), pages_.end(), nullptr);
  page = static_cast<int>(slot - pages_.begin());
  if (slot == pages_.end())
    pages_.push_back(std::move(pg));
  else
    *slot = std::move(pg);
  Page& np = *pages_[page];
  shelf = NewShelf(np, h);
  return TakeSpan(np.shelves.back(), w, x);
}

int TextureAtlas::NewShelf(Page& pg, int h) {
  pg.shelves.push_back({pg.top, h, {{0, kPage}}});
  pg.top += h;
  return static_cast<int>(pg.shelves.size()) - 1;
}

bool TextureAtlas::Place(SDL_Surface* surface, Texture& tex) {
  if (!surface || surface->w <= 0 || surface->h <= 0) return false;
  const int w = surface->w + 2 * kBorder, h = surface->h + 2 * kBorder;
  // The limits include the border on both sides, so the largest picture itself is 508 x 252.
  if (w > kMaxWidth || h > kMaxHeight) return false;
  int page = -1, shelf = -1, x = 0;
  if (!Find(w, h, page, shelf, x)) return false;
  Page& pg = *pages_[page];
  Shelf& sh = pg.shelves[shelf];
  // Counted before the copy is tried, so that Release on the failure path undoes a complete
  // placement.
  ++sh.used;
  ++pg.used;
  // The work goes into a copy of tex, which is written back only on success.
  Texture placed = tex;
  placed.sdl = pg.sdl;
  placed.width = surface->w;
  placed.height = surface->h;
  placed.place = {page, shelf, x, w};
  // Padded copy in the page's format; copied, not blended, so see-through pixels stay.
  SDL_Surface* padded = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, format_);
  bool ok = padded != nullptr;
  if (ok) {
    SDL_BlendMode was;
    SDL_GetSurfaceBlendMode(surface, &was);
    SDL_SetSurfaceBlendMode(surface, SDL_BLENDMODE_NONE);
    SDL_Rect at{kBorder, kBorder, surface->w, surface->h};
    ok = SDL_BlitSurface(surface, nullptr, padded, &at) == 0;
    // The surface belongs to the caller, so its blend mode is put back whether or not the blit
    // worked.
    SDL_SetSurfaceBlendMode(surface, was);
    if (ok) {
      ExtrudeEdges(padded, kBorder);
      SDL_Rect dst{x, sh.y, w, h};
      ok = SDL_UpdateTexture(pg.sdl, &dst, padded->pixels, padded->pitch) == 0;
    }
  }
  if (padded) SDL_FreeSurface(padded);
  if (!ok) {
    LogError(std::string("could not copy a picture into a texture page: ") + SDL_GetError());
    // This may destroy the page if the picture was its only one, so pg and sh must not be used
    // after it.
    Release(placed);
    return false;
  }
  // The rectangle covers the picture without its border: 60 pixels wide at x = 0 gives u0 = 2/1024
  // and us = 60/1024.
  const float k = 1.0f / kPage;
  placed.u0 = (x + kBorder) * k;
  placed.v0 = (sh.y + kBorder) * k;
  placed.us = surface->w * k;
  placed.vs = surface->h * k;
  tex = placed;
  return true;
}

void TextureAtlas::Release(Texture& tex) {
  const auto pl = tex.place;
  tex.place = {};
  if (pl.page < 0 || pl.page >= static_cast<int>(pages_.size()) || !pages_[pl.page]) return;
  Page& pg = *pages_[pl.page];
  if (pl.shelf < 0 || pl.shelf >= static_cast<int>(pg.shelves.size())) return;
  Shelf& sh = pg.shelves[pl.shelf];
  // Back into the free list, joined with the spans it touches.
  auto it = std::lower_bound(sh.free.begin(), sh.free.end(), pl.x, [](const Span& s, int x) { return s.x < x; });
  // Inserted in order of x, which the joining below relies on. With {0, 100} and {150, 874} free,
  // releasing {100, 50} joins the right neighbour to make {100, 924}, then the left one to make
  // {0, 1024}.
  it = sh.free.insert(it, {pl.x, pl.w});
  if (it + 1 != sh.free.end() && it->x + it->w == (it + 1)->x) {
    it->w += (it + 1)->w;
    sh.free.erase(it + 1);
  }
  if (it != sh.free.begin() && (it - 1)->x + (it - 1)->w == it->x) {
    (it - 1)->w += it->w;
    sh.free.erase(it);
  }
  --sh.used;
  if (--pg.used == 0) {
    SDL_DestroyTexture(pg.sdl);
    // The slot becomes null but stays in the list, and pg is gone from here on, hence the return.
    pages_[pl.page].reset();
    return;
  }
  // Empty shelves at the bottom give their rows back to the page.
  while (!pg.shelves.empty() && pg.shelves.back().used == 0) {
    // Only shelves at the end are removed, since taking one from the middle would shift the
    // indices of those after it. An empty shelf in the middle stays, for Find to reuse.
    pg.top = pg.shelves.back().y;
    pg.shelves.pop_back();
  }
}

}  // namespace engine
