#pragma once
// One SDL renderer and everything made for it: textures of image assets (SVG
// rasterised at the size they are drawn, PNG as they are), rendered text and fonts.
// The window backend owns the device of the window; tests and the benchmark open an
// offscreen one. SDL types stay opaque here so that game code never sees SDL.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/render/shades.hpp"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Window;
struct SDL_Surface;
typedef struct _TTF_Font TTF_Font;

namespace engine {

class Runtime;
class TextureAtlas;

struct Texture {
  SDL_Texture* sdl = nullptr;  // its own texture, or the shared page it sits in
  int width = 0, height = 0;
  long long lastUsed = 0;  // the device's frame; rasters unused for a while are freed
  // Where the picture lies in sdl, in sdl's texture coordinates: (u0, v0) its top-left
  // corner, (us, vs) its size. The whole texture unless it shares a page.
  float u0 = 0, v0 = 0, us = 1, vs = 1;
  struct Place {
    int page = -1, shelf = 0, x = 0, w = 0;
  } place;  // in the device's atlas (page -1: a texture of its own)
  // Knots of its colour down the rows when it is a large opaque picture of one colour
  // across each row (a gradient sky); drawers may fill it with vertex colour instead.
  std::vector<Shade> shades;
};

// A text block rendered white (tinted when drawn).
struct TextTexture : Texture {
  int lineHeight = 0;  // pixels between baselines
};

struct TextRequest {
  std::string text;
  std::string font;   // asset path ("fonts/DejaVuSans.ttf")
  int pixelSize = 16;
  int wrapWidth = 0;  // pixels; 0: lines break only at "\n"
  int align = 0;      // 0 left, 1 centre, 2 right
};

// An RGBA picture read back from a target; rows top to bottom.
struct Image {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
  // Pixel at (x, y) counted from the bottom-left corner, as screen points are.
  Color At(int x, int y) const;
  bool SavePng(const std::filesystem::path& file) const;
};

// Keeps SDL video and the GL library loaded for the rest of the process (call after
// SDL video is up, before making a renderer).
void KeepGraphicsLoaded();
// A renderer for a window: the GPU's where there is a display, SDL's software one
// where there is none (SDL_RENDER_DRIVER overrides). Null, with SDL's error, on failure.
SDL_Renderer* CreateRenderer(SDL_Window* window);

// An image asset's own size in pixels, read without any renderer (so it also serves
// headless runs); (0, 0) when it cannot be read. Cached per file.
Vec2 ImageNaturalSize(const std::string& asset);

class RenderDevice {
 public:
  // Takes over a renderer (and its window, if given); both are destroyed with it.
  RenderDevice(SDL_Renderer* renderer, SDL_Window* window, bool ownsVideo);
  ~RenderDevice();
  RenderDevice(const RenderDevice&) = delete;
  RenderDevice& operator=(const RenderDevice&) = delete;

  // A hidden window and its renderer for drawing without a display (SDL's offscreen
  // video driver when there is none). Null, with the reason in *error, on failure.
  static std::shared_ptr<RenderDevice> CreateOffscreen(int width, int height, std::string* error);

  SDL_Renderer* renderer() const { return renderer_; }
  // Differs between any two devices ever made (a texture pointer is only good for the
  // device that made it).
  unsigned long long id() const { return id_; }
  SDL_Window* window() const { return window_; }
  void OutputSize(int& w, int& h) const;

  // A 1x1 white texture for untextured triangles.
  Texture* White();
  // A white dot fading out towards its rim (particles without a sprite).
  Texture* SoftDot();
  // An image asset (path under assets/, or absolute) for drawing at about w x h pixels;
  // null (reported once per asset) when it cannot be read. An SVG is rasterised at that
  // size (w or h 0: the other one, keeping its shape), in steps of a quarter octave, and
  // never with more pixels than the screen has; each size is kept while it is drawn.
  // The pointer stays good until a later frame's EndFrame frees rasters not drawn for a
  // while (generation() then changes).
  Texture* ImageTexture(const std::string& asset, int w, int h);
  // The asset's own size in pixels; (0, 0) when it cannot be read.
  Vec2 ImageSize(const std::string& asset);
  // Null when the text is empty or the font cannot be read (reported once).
  TextTexture* Text(const TextRequest& req);
  // Width in pixels of a string in a font (for layout); 0 when the font is missing.
  int MeasureText(const std::string& font, int pixelSize, const std::string& text);
  // The size in pixels of the block Text would make for req, without making it; false
  // (0 x 0) when the text is empty or the font cannot be read.
  bool MeasureBlock(const TextRequest& req, int& width, int& height);

  // Draws the runtime's current state into an offscreen texture of the given size and
  // reads it back (the screenshot path). False (logged) on failure.
  bool RenderToImage(Runtime& rt, int width, int height, engine::Image& out);

  // The size of the picture being drawn (the screen), which bounds rasters.
  void SetScreenSize(int w, int h);
  // Drops text textures and SVG rasters not used for a while; once per drawn frame.
  void EndFrame();
  long long frame() const { return frame_; }
  // Changes whenever image textures are freed.
  unsigned long long generation() const { return generation_; }
  // Pixels held by image textures (SVG rasters and bitmaps), for the benchmarks.
  long long imagePixels() const;
  // Shared texture pages in use.
  int atlasPages() const;

 private:
  struct ImageEntry {
    bool probed = false;
    bool svg = false;
    bool failed = false;
    int naturalW = 0, naturalH = 0;
    std::string svgText;  // the document, rasterised anew per size
    std::map<std::pair<int, int>, Texture> bySize;  // by raster size (SVG) or (0, 0) (bitmaps)
  };
  struct TextEntry {
    TextTexture tex;
    long long lastUsed = 0;
  };
  ImageEntry& Probe(const std::string& asset);
  std::filesystem::path Resolve(const std::string& asset) const;
  TTF_Font* Font(const std::string& font, int pixelSize);
  void DestroyTextures();
  // A texture for the surface: in a shared page when it is small, else its own.
  bool MakeTexture(SDL_Surface* s, Texture& t);
  void Free(Texture& t);

  SDL_Renderer* renderer_ = nullptr;
  SDL_Window* window_ = nullptr;
  bool ownsVideo_ = false;
  bool ttf_ = false;
  std::unique_ptr<TextureAtlas> atlas_;
  Texture white_;
  Texture dot_;
  std::unordered_map<std::string, ImageEntry> images_;
  std::unordered_map<std::string, TextEntry> texts_;
  std::map<std::pair<std::string, int>, TTF_Font*> fonts_;
  std::set<std::string> reported_;
  SDL_Texture* target_ = nullptr;
  int targetW_ = 0, targetH_ = 0;
  long long frame_ = 0;
  unsigned long long id_ = 0;
  unsigned long long generation_ = 0;
  long long screenPixels_ = 0;  // 0: not known, rasters bounded by kMaxRaster only
};

// Remembers the texture a drawer used last, so that drawing the same picture at the
// same size again skips the lookup by name.
struct TextureMemo {
  unsigned long long device = 0, generation = 0;
  std::string asset;
  int w = -1, h = -1;
  Texture* texture = nullptr;
  Texture* Get(RenderDevice& d, const std::string& a, int width, int height) {
    if (device == d.id() && generation == d.generation() && width == w && height == h && asset == a) {
      if (texture) texture->lastUsed = d.frame();
      return texture;
    }
    texture = d.ImageTexture(a, width, height);
    device = d.id();
    generation = d.generation();
    asset = a;
    w = width;
    h = height;
    return texture;
  }
};

}  // namespace engine
