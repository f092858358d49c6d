#pragma once
// Shared pages for small textures. Sprites, text and particles drawn one after another
// mostly come from different pictures; in separate textures each would be a draw call of
// its own, and a GPU (above all a software one in a browser) pays per call. Packed into
// a few pages they draw in a handful of batches.

#include <memory>
#include <vector>

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;

namespace engine {

struct Texture;

// Blends by alpha (see-through edges would draw as solid boxes without it) and filters
// smoothly: how every texture of pictures is drawn. Logs when the renderer refuses.
void SetPictureDrawing(SDL_Texture* t);

class TextureAtlas {
 public:
  // Page side in pixels, and the largest picture a page takes (with its border).
  static constexpr int kPage = 1024;
  static constexpr int kMaxWidth = 512, kMaxHeight = 256;
  // Copies of the edge pixels around each picture, so that filtering at its edge never
  // reads a neighbour.
  static constexpr int kBorder = 2;
  static constexpr int kMaxPages = 8;

  explicit TextureAtlas(SDL_Renderer* renderer);
  ~TextureAtlas();
  TextureAtlas(const TextureAtlas&) = delete;
  TextureAtlas& operator=(const TextureAtlas&) = delete;

  // Copies the surface into a page and points tex at it (sdl, size, texture rectangle,
  // place). False, tex untouched, when it is too large, the pages are full, or the copy
  // failed (logged): the caller gives it a texture of its own.
  bool Place(SDL_Surface* surface, Texture& tex);
  // Gives a placed picture's room back; a page left empty is freed.
  void Release(Texture& tex);
  // Frees every page (placed textures are no longer good).
  void Clear();

  int pages() const;

 private:
  struct Span {
    int x, w;
  };
  struct Shelf {
    int y, h;
    std::vector<Span> free;  // by x, never touching
    int used = 0;
  };
  struct Page {
    SDL_Texture* sdl = nullptr;
    std::vector<Shelf> shelves;  // from the top down
    int top = 0;                 // the first row below the last shelf
    int used = 0;
  };
  bool Find(int w, int h, int& page, int& shelf, int& x);
  // Opens a shelf h rows tall under the page's last one (the caller checked the room).
  static int NewShelf(Page& pg, int h);
  static bool TakeSpan(Shelf& s, int w, int& x);

  SDL_Renderer* renderer_;
  unsigned int format_;
  std::vector<std::unique_ptr<Page>> pages_;  // null where a page was freed
  bool reportedPageFailure_ = false;
};

}  // namespace engine
