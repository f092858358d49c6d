#include "engine/render/render_device.hpp"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/render/render_system.hpp"
#include "engine/render/svg_source.hpp"
#include "engine/render/texture_atlas.hpp"

namespace engine {

namespace {
// Text textures and rasters unused for this many frames are freed (pop-ups, changing
// counters, a picture drawn at another size while the camera zooms).
constexpr long long kTextKeepFrames = 120;
constexpr long long kRasterKeepFrames = 120;
// Rasterised pictures never exceed this many pixels on a side.
constexpr int kMaxRaster = 4096;

bool EndsWithSvg(const std::string& s) {
  if (s.size() < 4) return false;
  std::string ext = s.substr(s.size() - 4);
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext == ".svg";
}

// Rounds a raster side up to a step of a quarter octave, so that a sprite drawn at
// slowly changing sizes (camera zoom) reuses a few rasterisations.
int RasterStep(float px, bool down = false) {
  if (px <= 16) return 16;
  float q = std::log2(px / 16.0f) * 4.0f;
  float k = down ? std::floor(q + 1e-3f) : std::ceil(q - 1e-3f);
  return std::min(kMaxRaster, static_cast<int>(std::lround(16.0f * std::exp2(k / 4.0f))));
}

SDL_Texture* MakeOwnTexture(SDL_Renderer* r, SDL_Surface* s) {
  SDL_Texture* t = SDL_CreateTextureFromSurface(r, s);
  if (!t) {
    LogError(std::string("could not make a texture (") + std::to_string(s->w) + "x" + std::to_string(s->h) +
             "): " + SDL_GetError());
    return nullptr;
  }
  SetPictureDrawing(t);
  return t;
}
}  // namespace

namespace {
// Without a display (SDL's offscreen or dummy video) GL would be a software rasteriser
// too (Mesa's llvmpipe), whose compiler alone holds some 60 MB and takes its time to
// load; SDL's own software renderer draws the same triangles without it. A renderer
// named in SDL_RENDER_DRIVER is still honoured.
bool DrawsWithoutGl() {
  if (SDL_GetHint(SDL_HINT_RENDER_DRIVER)) return false;
  const char* d = SDL_GetCurrentVideoDriver();
  return d && (std::strcmp(d, "offscreen") == 0 || std::strcmp(d, "dummy") == 0);
}
}  // namespace

void KeepGraphicsLoaded() {
  // When the last GL user lets go, the GL driver is unloaded; what it kept until then
  // would show as leaks of no known origin in the sanitizer build, hiding real ones.
  // One hold on video and GL is kept until the process ends.
  static const bool held = [] {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    if (!DrawsWithoutGl()) SDL_GL_LoadLibrary(nullptr);  // no GL (software drawing) is fine
    return true;
  }();
  (void)held;
}

SDL_Renderer* CreateRenderer(SDL_Window* window) {
  if (DrawsWithoutGl()) {
    // Else SDL would show the window's pixels through a GL texture, loading GL anyway.
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    return SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
  }
  // Flat drawing tests no depth: without a depth buffer the GPU (a browser's software one
  // above all) has one full-screen buffer less to clear every frame.
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  SDL_Renderer* r = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
  if (!r) r = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
  return r;
}

Color Image::At(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return Color::Clear();
  size_t i = (static_cast<size_t>(height - 1 - y) * width + x) * 4;
  return {rgba[i] / 255.0f, rgba[i + 1] / 255.0f, rgba[i + 2] / 255.0f, rgba[i + 3] / 255.0f};
}

bool Image::SavePng(const std::filesystem::path& file) const {
  if (width <= 0 || height <= 0) return false;
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(rgba.data()), width, height, 32,
                                                      width * 4, SDL_PIXELFORMAT_RGBA32);
  if (!s) return false;
  int rc = IMG_SavePNG(s, file.string().c_str());
  SDL_FreeSurface(s);
  if (rc != 0) LogError("could not write " + file.string() + ": " + IMG_GetError());
  return rc == 0;
}

namespace {
bool ReadWholeFile(const std::string& path, std::string& out) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return false;
  std::ostringstream ss;
  ss << f.rdbuf();
  out = ss.str();
  return !f.bad();
}

// An image file's own size; an SVG's from its attributes (its text kept in *svgText
// when asked for), a bitmap's by decoding it. False with the reason in *problem.
bool ReadImageSize(const std::string& path, bool svg, int& w, int& h, std::string* svgText, std::string& problem) {
  if (svg) {
    std::string text;
    if (!ReadWholeFile(path, text)) {
      problem = "it cannot be opened";
      return false;
    }
    SvgSize size = ReadSvgSize(text);
    if (!size.ok) {
      problem = size.problem;
      return false;
    }
    w = std::max(1, static_cast<int>(std::lround(size.width)));
    h = std::max(1, static_cast<int>(std::lround(size.height)));
    if (svgText) *svgText = std::move(text);
    return true;
  }
  SDL_Surface* s = IMG_Load(path.c_str());
  if (!s) {
    problem = IMG_GetError();
    return false;
  }
  w = s->w;
  h = s->h;
  SDL_FreeSurface(s);
  return true;
}
}  // namespace

Vec2 ImageNaturalSize(const std::string& asset) {
  static std::unordered_map<std::string, Vec2> cache;
  if (asset.empty()) return {};
  std::filesystem::path p(asset);
  if (!p.is_absolute()) p = Runtime::Current().assetsDir() / p;
  std::string key = p.string();
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  Vec2 size{};
  int w = 0, h = 0;
  std::string problem;
  if (ReadImageSize(key, EndsWithSvg(key), w, h, nullptr, problem))
    size = {static_cast<float>(w), static_cast<float>(h)};
  else
    LogError("image " + asset + " has no size to draw it at (" + key + "): " + problem);
  return cache[key] = size;
}

RenderDevice::RenderDevice(SDL_Renderer* renderer, SDL_Window* window, bool ownsVideo)
    : renderer_(renderer), window_(window), ownsVideo_(ownsVideo), atlas_(std::make_unique<TextureAtlas>(renderer)) {
  static unsigned long long nextId = 0;
  id_ = ++nextId;
  if (TTF_Init() == 0) {
    ttf_ = true;
  } else {
    LogError(std::string("text drawing is off: SDL_ttf did not start: ") + TTF_GetError());
  }
  IMG_Init(IMG_INIT_PNG);
}

RenderDevice::~RenderDevice() {
  DestroyTextures();
  for (auto& [key, f] : fonts_) TTF_CloseFont(f);
  fonts_.clear();
  if (ttf_) TTF_Quit();
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  if (ownsVideo_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

std::shared_ptr<RenderDevice> RenderDevice::CreateOffscreen(int width, int height, std::string* error) {
  auto fail = [&](const std::string& what) -> std::shared_ptr<RenderDevice> {
    if (error) *error = what + ": " + SDL_GetError();
    return nullptr;
  };
  if (width <= 0 || height <= 0) {
    if (error) *error = "offscreen size must be positive";
    return nullptr;
  }
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return fail("SDL video did not start");
  KeepGraphicsLoaded();
  SDL_Window* w = SDL_CreateWindow("Ricoshot", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height,
                                   SDL_WINDOW_HIDDEN);
  if (!w) {
    auto r = fail("no offscreen window");
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return r;
  }
  SDL_Renderer* r = CreateRenderer(w);
  if (!r) {
    auto res = fail("no renderer");
    SDL_DestroyWindow(w);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return res;
  }
  return std::make_shared<RenderDevice>(r, w, true);
}

void RenderDevice::OutputSize(int& w, int& h) const {
  w = h = 0;
  if (renderer_) SDL_GetRendererOutputSize(renderer_, &w, &h);
}

bool RenderDevice::MakeTexture(SDL_Surface* s, Texture& t) {
  t.width = s->w;
  t.height = s->h;
  if (atlas_->Place(s, t)) return true;
  t.sdl = MakeOwnTexture(renderer_, s);
  return t.sdl != nullptr;
}

void RenderDevice::Free(Texture& t) {
  if (t.place.page >= 0)
    atlas_->Release(t);
  else if (t.sdl)
    SDL_DestroyTexture(t.sdl);
  t.sdl = nullptr;
}

int RenderDevice::atlasPages() const { return atlas_->pages(); }

void RenderDevice::DestroyTextures() {
  for (auto& [k, e] : images_)
    for (auto& [size, t] : e.bySize) Free(t);
  images_.clear();
  for (auto& [k, e] : texts_) Free(e.tex);
  texts_.clear();
  Free(white_);
  white_ = {};
  Free(dot_);
  dot_ = {};
  atlas_->Clear();
  if (target_) SDL_DestroyTexture(target_);
  target_ = nullptr;
}

Texture* RenderDevice::White() {
  if (!white_.sdl) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 1, 1, 32, SDL_PIXELFORMAT_RGBA32);
    if (s) {
      SDL_FillRect(s, nullptr, 0xFFFFFFFFu);
      MakeTexture(s, white_);
      SDL_FreeSurface(s);
    }
  }
  return &white_;
}

Texture* RenderDevice::SoftDot() {
  if (!dot_.sdl) {
    constexpr int n = 64;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, n, n, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return White();
    auto* px = static_cast<uint8_t*>(s->pixels);
    for (int y = 0; y < n; ++y) {
      for (int x = 0; x < n; ++x) {
        float dx = (x + 0.5f) / n * 2 - 1, dy = (y + 0.5f) / n * 2 - 1;
        float d = std::sqrt(dx * dx + dy * dy);
        float a = Clamp01(1.0f - d);
        a = a * a * (3 - 2 * a);  // smooth edge
        uint8_t* p = px + y * s->pitch + x * 4;
        p[0] = p[1] = p[2] = 255;
        p[3] = static_cast<uint8_t>(a * 255.0f + 0.5f);
      }
    }
    MakeTexture(s, dot_);
    SDL_FreeSurface(s);
  }
  return dot_.sdl ? &dot_ : White();
}

std::filesystem::path RenderDevice::Resolve(const std::string& asset) const {
  std::filesystem::path p(asset);
  if (p.is_absolute()) return p;
  return Runtime::Current().assetsDir() / p;
}

RenderDevice::ImageEntry& RenderDevice::Probe(const std::string& asset) {
  ImageEntry& e = images_[asset];
  if (e.probed) return e;
  e.probed = true;
  e.svg = EndsWithSvg(asset);
  std::string path = Resolve(asset).string();
  std::string problem;
  if (e.svg) {
    // Only the attributes are read here; pictures are rasterised at the size drawn.
    if (!ReadImageSize(path, true, e.naturalW, e.naturalH, &e.svgText, problem)) {
      e.failed = true;
      LogError("image " + asset + " could not be read (" + path + "): " + problem);
    }
    return e;
  }
  SDL_Surface* s = IMG_Load(path.c_str());
  if (!s) {
    e.failed = true;
    LogError("image " + asset + " could not be read (" + path + "): " + IMG_GetError());
    return e;
  }
  e.naturalW = s->w;
  e.naturalH = s->h;
  Texture t;
  t.lastUsed = frame_;
  if (MakeTexture(s, t)) e.bySize[{0, 0}] = t;
  else e.failed = true;
  SDL_FreeSurface(s);
  return e;
}

Vec2 RenderDevice::ImageSize(const std::string& asset) {
  ImageEntry& e = Probe(asset);
  if (e.failed) return {};
  return {static_cast<float>(e.naturalW), static_cast<float>(e.naturalH)};
}

Texture* RenderDevice::ImageTexture(const std::string& asset, int w, int h) {
  ImageEntry& e = Probe(asset);
  if (e.failed || e.naturalW <= 0 || e.naturalH <= 0) return nullptr;
  if (!e.svg) {
    Texture& t = e.bySize.begin()->second;
    t.lastUsed = frame_;
    return &t;
  }
  // The drawn size, a side left open taken from the picture's shape.
  double tw = std::abs(static_cast<double>(w)), th = std::abs(static_cast<double>(h));
  if (tw <= 0 && th <= 0) {
    tw = e.naturalW;
    th = e.naturalH;
  } else if (tw <= 0) {
    tw = th * e.naturalW / e.naturalH;
  } else if (th <= 0) {
    th = tw * e.naturalH / e.naturalW;
  }
  // A picture drawn larger than the screen is never seen whole at full detail: it gets
  // the screen's pixel count at most (a sky, a backdrop), its shape kept.
  bool capped = screenPixels_ > 0 && tw * th > static_cast<double>(screenPixels_);
  if (capped) {
    double f = std::sqrt(static_cast<double>(screenPixels_) / (tw * th));
    tw *= f;
    th *= f;
  }
  // Steps up to keep detail; down where capped, so that the cap holds.
  std::pair<int, int> key{RasterStep(static_cast<float>(tw), capped), RasterStep(static_cast<float>(th), capped)};
  auto it = e.bySize.find(key);
  if (it != e.bySize.end()) {
    it->second.lastUsed = frame_;
    return &it->second;
  }
  // Stretched to exactly the raster's size, so that the texture's pixels match the
  // screen's along both sides however the sprite is stretched.
  std::string sized = SvgAtPixelSize(e.svgText, key.first, key.second);
  SDL_RWops* rw_ops = sized.empty() ? nullptr : SDL_RWFromConstMem(sized.data(), static_cast<int>(sized.size()));
  SDL_Surface* s = rw_ops ? IMG_LoadSizedSVG_RW(rw_ops, key.first, key.second) : nullptr;
  if (rw_ops) SDL_RWclose(rw_ops);
  if (!s) {
    if (reported_.insert("svg:" + asset).second)
      LogError("image " + asset + " could not be rasterised at " + std::to_string(key.first) + "x" +
               std::to_string(key.second) + ": " + IMG_GetError());
    return nullptr;
  }
  Texture t;
  t.lastUsed = frame_;
  const bool made = MakeTexture(s, t);
  // Only what is too big for a shared page: small pictures cost little to fill, and
  // drawn from their page they stay in its batch.
  if (made && t.place.page < 0 && s->format->format == SDL_PIXELFORMAT_RGBA32 && SDL_LockSurface(s) == 0) {
    t.shades = RowShades(static_cast<const uint8_t*>(s->pixels), s->w, s->h, s->pitch);
    SDL_UnlockSurface(s);
  }
  SDL_FreeSurface(s);
  if (!made) return nullptr;
  return &(e.bySize[key] = t);
}

void RenderDevice::SetScreenSize(int w, int h) {
  screenPixels_ = w > 0 && h > 0 ? static_cast<long long>(w) * h : 0;
}

long long RenderDevice::imagePixels() const {
  long long n = 0;
  for (const auto& [name, e] : images_)
    for (const auto& [size, t] : e.bySize) n += static_cast<long long>(t.width) * t.height;
  return n;
}

TTF_Font* RenderDevice::Font(const std::string& font, int pixelSize) {
  if (!ttf_) return nullptr;
  auto key = std::make_pair(font, pixelSize);
  auto it = fonts_.find(key);
  if (it != fonts_.end()) return it->second;
  std::string path = Resolve(font).string();
  TTF_Font* f = TTF_OpenFont(path.c_str(), pixelSize);
  if (!f && reported_.insert("font:" + font).second)
    LogError("font " + font + " could not be read (" + path + "): " + TTF_GetError());
  fonts_[key] = f;  // a failure is remembered too, so it is tried (and reported) once
  return f;
}

namespace {
// Lines of a text block: explicit breaks, then greedy word wrapping within wrapWidth;
// with each line's width in pixels and the widest (at least 1).
void BreakLines(TTF_Font* f, const TextRequest& req, std::vector<std::string>& lines,
                std::vector<int>& widths, int& maxW) {
  size_t start = 0;
  while (start <= req.text.size()) {
    size_t nl = req.text.find('\n', start);
    std::string para = req.text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
    if (req.wrapWidth > 0 && !para.empty()) {
      std::string line;
      size_t p = 0;
      while (p < para.size()) {
        size_t sp = para.find(' ', p);
        std::string word = para.substr(p, sp == std::string::npos ? std::string::npos : sp - p);
        p = sp == std::string::npos ? para.size() : sp + 1;
        std::string candidate = line.empty() ? word : line + " " + word;
        int w = 0, h = 0;
        TTF_SizeUTF8(f, candidate.c_str(), &w, &h);
        if (w <= req.wrapWidth || line.empty()) {
          line = candidate;
        } else {
          lines.push_back(line);
          line = word;
        }
      }
      lines.push_back(line);
    } else {
      lines.push_back(para);
    }
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  maxW = 1;
  for (const auto& l : lines) {
    int w = 0, h = 0;
    if (!l.empty()) TTF_SizeUTF8(f, l.c_str(), &w, &h);
    widths.push_back(w);
    maxW = std::max(maxW, w);
  }
}
}  // namespace

int RenderDevice::MeasureText(const std::string& font, int pixelSize, const std::string& text) {
  TTF_Font* f = Font(font, std::clamp(pixelSize, 1, 1024));
  int w = 0, h = 0;
  if (!f || text.empty() || TTF_SizeUTF8(f, text.c_str(), &w, &h) != 0) return 0;
  return w;
}

bool RenderDevice::MeasureBlock(const TextRequest& req, int& width, int& height) {
  width = height = 0;
  if (req.text.empty()) return false;
  TTF_Font* f = Font(req.font, std::clamp(req.pixelSize, 1, 1024));
  if (!f) return false;
  std::vector<std::string> lines;
  std::vector<int> widths;
  int maxW = 1;
  BreakLines(f, req, lines, widths, maxW);
  width = maxW;
  height = std::max(1, TTF_FontLineSkip(f) * static_cast<int>(lines.size() - 1) + TTF_FontHeight(f));
  return true;
}

TextTexture* RenderDevice::Text(const TextRequest& req) {
  if (req.text.empty()) return nullptr;
  int px = std::clamp(req.pixelSize, 1, 1024);
  std::string key = req.font + '\x1f' + std::to_string(px) + '\x1f' + std::to_string(req.wrapWidth) + '\x1f' +
                    std::to_string(req.align) + '\x1f' + req.text;
  auto it = texts_.find(key);
  if (it != texts_.end()) {
    it->second.lastUsed = frame_;
    return &it->second.tex;
  }
  TTF_Font* f = Font(req.font, px);
  if (!f) return nullptr;

  std::vector<std::string> lines;
  std::vector<int> widths;
  int maxW = 1;
  BreakLines(f, req, lines, widths, maxW);
  int skip = TTF_FontLineSkip(f);
  int height = std::max(1, skip * static_cast<int>(lines.size() - 1) + TTF_FontHeight(f));
  if (maxW > 8192 || height > 8192) {
    if (reported_.insert("big:" + req.text.substr(0, 40)).second)
      LogWarning("text too large to draw (" + std::to_string(maxW) + "x" + std::to_string(height) + " pixels): \"" +
                 req.text.substr(0, 40) + "\"");
    return nullptr;
  }
  SDL_Surface* block = SDL_CreateRGBSurfaceWithFormat(0, maxW, height, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!block) return nullptr;
  SDL_FillRect(block, nullptr, 0x00FFFFFFu);
  const SDL_Color white{255, 255, 255, 255};
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].empty()) continue;
    SDL_Surface* s = TTF_RenderUTF8_Blended(f, lines[i].c_str(), white);
    if (!s) continue;
    // Copied, not blended: blending onto the clear block would darken glyph edges.
    SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_NONE);
    int x = req.align == 1 ? (maxW - widths[i]) / 2 : req.align == 2 ? maxW - widths[i] : 0;
    SDL_Rect dst{x, static_cast<int>(i) * skip, s->w, s->h};
    SDL_BlitSurface(s, nullptr, block, &dst);
    SDL_FreeSurface(s);
  }
  TextEntry e;
  const bool made = MakeTexture(block, e.tex);
  e.tex.lineHeight = skip;
  e.lastUsed = frame_;
  SDL_FreeSurface(block);
  if (!made) return nullptr;
  return &(texts_[key] = e).tex;
}

void RenderDevice::EndFrame() {
  ++frame_;
  if (frame_ % 60 != 0) return;
  for (auto it = texts_.begin(); it != texts_.end();) {
    if (it->second.lastUsed < frame_ - kTextKeepFrames) {
      Free(it->second.tex);
      it = texts_.erase(it);
    } else {
      ++it;
    }
  }
  // Bitmaps stay (they are read once); SVG rasters can be made again at any size.
  for (auto& [name, e] : images_) {
    if (!e.svg) continue;
    for (auto it = e.bySize.begin(); it != e.bySize.end();) {
      if (it->second.lastUsed < frame_ - kRasterKeepFrames) {
        Free(it->second);
        it = e.bySize.erase(it);
        ++generation_;
      } else {
        ++it;
      }
    }
  }
}

bool RenderDevice::RenderToImage(Runtime& rt, int width, int height, engine::Image& out) {
  if (width <= 0 || height <= 0) return false;
  if (!target_ || targetW_ != width || targetH_ != height) {
    if (target_) SDL_DestroyTexture(target_);
    target_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, width, height);
    targetW_ = width;
    targetH_ = height;
    if (!target_) {
      LogError(std::string("could not make an offscreen target: ") + SDL_GetError());
      return false;
    }
  }
  SDL_Texture* previous = SDL_GetRenderTarget(renderer_);
  if (SDL_SetRenderTarget(renderer_, target_) != 0) {
    LogError(std::string("could not draw offscreen: ") + SDL_GetError());
    return false;
  }
  rt.GetSystem<RenderSystem>().RenderFrame(*this, width, height);
  out.width = width;
  out.height = height;
  out.rgba.assign(static_cast<size_t>(width) * height * 4, 0);
  int rc = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, out.rgba.data(), width * 4);
  if (SDL_SetRenderTarget(renderer_, previous) != 0)
    LogError(std::string("could not go back to drawing in the window: ") + SDL_GetError());
  if (rc != 0) {
    LogError(std::string("could not read the offscreen picture back: ") + SDL_GetError());
    return false;
  }
  return true;
}

}  // namespace engine
