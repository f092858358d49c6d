// The SDL window backend: a resizable, high-DPI aware window that remembers its size,
// F11 or Alt+Enter for fullscreen, events into the input layer, frame pacing to the target rate.
// Headless runs get an offscreen renderer only when a screenshot is asked for.

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "engine/app/app.hpp"
#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/input/input.hpp"
#include "engine/render/render_device.hpp"
#include "engine/render/render_system.hpp"
#include "engine/storage/settings_store.hpp"

namespace engine {

namespace {

// Where the window's size is kept between runs (stored settings).
constexpr const char* kWidthKey = "engine.window.width";
constexpr const char* kHeightKey = "engine.window.height";

// Letters, digits and function keys are mapped by their offset in a run, so SDLK_c becomes Key::A
// + 2. This needs the Key values of each run to be consecutive and in SDL's order. Keys not listed
// give Unknown, which PumpEvents drops.
Key MapKey(SDL_Keycode k) {
  if (k >= SDLK_a && k <= SDLK_z) return static_cast<Key>(static_cast<int>(Key::A) + (k - SDLK_a));
  if (k >= SDLK_0 && k <= SDLK_9) return static_cast<Key>(static_cast<int>(Key::Num0) + (k - SDLK_0));
  if (k >= SDLK_F1 && k <= SDLK_F12) return static_cast<Key>(static_cast<int>(Key::F1) + (k - SDLK_F1));
  switch (k) {
    case SDLK_ESCAPE: return Key::Escape;
    case SDLK_SPACE: return Key::Space;
    case SDLK_RETURN: case SDLK_KP_ENTER: return Key::Return;
    case SDLK_BACKSPACE: return Key::Backspace;
    case SDLK_TAB: return Key::Tab;
    case SDLK_DELETE: return Key::Delete;
    case SDLK_LEFT: return Key::Left;
    case SDLK_RIGHT: return Key::Right;
    case SDLK_UP: return Key::Up;
    case SDLK_DOWN: return Key::Down;
    case SDLK_LSHIFT: return Key::LeftShift;
    case SDLK_RSHIFT: return Key::RightShift;
    case SDLK_LCTRL: return Key::LeftCtrl;
    case SDLK_RCTRL: return Key::RightCtrl;
    case SDLK_LALT: return Key::LeftAlt;
    case SDLK_RALT: return Key::RightAlt;
    default: return Key::Unknown;
  }
}

// One class serves both modes. Headless, it only owns an offscreen device for the screenshot, and
// PumpEvents and EndFrame return at once; with a window it also feeds Input and paces the frames.
// RunApp calls Init first, and Shutdown after any screenshot.
class SdlBackend : public Backend {
 public:
  bool Init(Runtime& rt, const AppOptions& opt) override {
    headless_ = opt.headless;
    freq_ = static_cast<double>(SDL_GetPerformanceFrequency());
    // Now() counts from here and divides by freq_, so both are set before anything in Init can ask
    // for the time.
    start_ = SDL_GetPerformanceCounter();
    if (headless_) {
      // No display needed: draw with SDL's offscreen driver unless one was chosen.
      const char* env = std::getenv("SDL_VIDEODRIVER");
      if (!env || !*env) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
      std::string err;
      device_ = RenderDevice::CreateOffscreen(opt.width, opt.height, &err);
      if (!device_) {
        LogError("no offscreen drawing for the screenshot: " + err);
        return false;
      }
      width_ = opt.width;
      height_ = opt.height;
      Input::SetScreenSize(width_, height_);
      return true;
    }
    SDL_SetHint(SDL_HINT_WINDOWS_DPI_AWARENESS, "permonitorv2");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      LogError(std::string("SDL video did not start: ") + SDL_GetError());
      return false;
    }
    KeepGraphicsLoaded();
    int w = opt.width, h = opt.height;
    // A size given on the command line wins over the stored one, and both keys must be present for
    // the stored one to count.
    if (!opt.sizeGiven && rt.settings().HasKey(kWidthKey) && rt.settings().HasKey(kHeightKey)) {
      int64_t sw = rt.settings().GetInt(kWidthKey), sh = rt.settings().GetInt(kHeightKey);
      // Checked while still 64 bits wide, before the narrowing to int. The pair is taken or
      // refused as a whole: a stored 50x700 leaves the size from the options in place.
      if (sw >= 64 && sh >= 64 && sw <= 16384 && sh <= 16384) {
        w = static_cast<int>(sw);
        h = static_cast<int>(sh);
      } else {
        LogWarning("stored window size " + std::to_string(sw) + "x" + std::to_string(sh) + " ignored");
      }
    }
    SDL_Window* win = SDL_CreateWindow(opt.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                       SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!win) {
      LogError(std::string("could not open the window: ") + SDL_GetError());
      // RunApp does not call Shutdown after a failed Init, so each failure from here on undoes
      // what was started before it.
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
      return false;
    }
    SDL_SetWindowMinimumSize(win, 64, 64);
    SDL_Renderer* r = CreateRenderer(win);
    if (!r) {
      LogError(std::string("could not draw in the window: ") + SDL_GetError());
      SDL_DestroyWindow(win);
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
      return false;
    }
    device_ = std::make_shared<RenderDevice>(r, win, true);
    rt.GetSystem<RenderSystem>().SetLiveDevice(device_);
    // The window was created in window points; on a high-DPI display its pixel size can be larger,
    // so it is asked from the device.
    UpdateScreenSize();
    nextFrame_ = Now();
    return true;
  }

  bool PumpEvents(Runtime& rt) override {
    if (!device_ || headless_) return true;
    bool open = true;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      switch (e.type) {
        case SDL_QUIT:
          // Only noted here: the rest of the queue is still handled before the result ends the
          // run.
          open = false;
          break;
        case SDL_WINDOWEVENT:
          if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
            UpdateScreenSize();
            RememberSize(rt);
          } else if (e.window.event == SDL_WINDOWEVENT_MINIMIZED) {
            rt.SetApplicationPaused(true);
          } else if (e.window.event == SDL_WINDOWEVENT_RESTORED) {
            rt.SetApplicationPaused(false);
          } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
            Input::InjectFocus(false);
          } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
            Input::InjectFocus(true);
          }
          break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
          // Touches arrive as finger events; SDL's copies of them as mouse events are
          // skipped so that a tap is not seen twice.
          if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
          Input::InjectPointer(FromWindow(e.button.x, e.button.y), e.type == SDL_MOUSEBUTTONDOWN);
          break;
        case SDL_MOUSEWHEEL:
          if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
          // A flipped wheel reports reversed values, so negating them gives the same sign for the
          // same turn on both settings.
          Input::InjectScroll(static_cast<float>(e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y));
          break;
        case SDL_MOUSEMOTION:
          if (e.motion.which == SDL_TOUCH_MOUSEID) break;
          Input::InjectPointerMove(FromWindow(e.motion.x, e.motion.y));
          break;
        case SDL_FINGERDOWN:
          // One finger acts as the pointer. Others that land while it is down are ignored, and
          // their moves and lifts do not match finger_.
          if (!fingerDown_) {
            fingerDown_ = true;
            finger_ = e.tfinger.fingerId;
            Input::InjectPointer(FromNormalized(e.tfinger.x, e.tfinger.y), true);
          }
          break;
        case SDL_FINGERMOTION:
          if (fingerDown_ && e.tfinger.fingerId == finger_)
            Input::InjectPointerMove(FromNormalized(e.tfinger.x, e.tfinger.y));
          break;
        case SDL_FINGERUP:
          if (fingerDown_ && e.tfinger.fingerId == finger_) {
            fingerDown_ = false;
            Input::InjectPointer(FromNormalized(e.tfinger.x, e.tfinger.y), false);
          }
          break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
          // Dropped before the fullscreen test too, so holding F11 toggles once.
          if (e.key.repeat) break;
          bool down = e.type == SDL_KEYDOWN;
          const bool altEnter = (e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER) &&
                                (e.key.keysym.mod & KMOD_ALT);
          if (down && (e.key.keysym.sym == SDLK_F11 || altEnter)) {
            ToggleFullscreen();
            break;  // the toggle is the window's; the game does not see it as Return
          }
          Key k = MapKey(e.key.keysym.sym);
          if (k != Key::Unknown) Input::InjectKey(k, down);
          break;
        }
        default:
          break;
      }
    }
    return open;
  }

  // The ticks are subtracted as integers before the conversion, which keeps precision when the
  // counter itself is large.
  double Now() override { return static_cast<double>(SDL_GetPerformanceCounter() - start_) / freq_; }

  void EndFrame(Runtime& rt) override {
    if (!device_ || headless_) return;
    SDL_RenderPresent(device_->renderer());
#ifdef __EMSCRIPTEN__
    // The browser paces the frames (one per display refresh); waiting here would only
    // hold up the page.
    return;
#endif
    int fps = rt.time().targetFrameRate;
    // No pacing at zero or below. nextFrame_ then stands still, and the check for being far behind
    // catches it up if a rate is set later.
    if (fps <= 0) return;
    double period = 1.0 / fps;
    // Added to the last deadline, not to the present time, so lateness does not add up: a frame 3
    // ms late gets a wait 3 ms shorter.
    nextFrame_ += period;
    double now = Now();
    // Far behind (a stall, a breakpoint): start counting again instead of rushing.
    if (nextFrame_ < now - period) nextFrame_ = now;
    double wait = nextFrame_ - now;
    // SDL_Delay can oversleep, so it stops about 1 ms short and the loop below spins to the
    // deadline. A wait of 10.5 ms sleeps 9 ms; one of 2 ms or less is spun entirely.
    if (wait > 0.002) SDL_Delay(static_cast<Uint32>((wait - 0.001) * 1000.0));
    while (Now() < nextFrame_) {
    }
  }

  bool SaveScreenshot(Runtime& rt, const std::string& file) override {
    if (!device_) return false;
    int w = width_, h = height_;
    if (!headless_) device_->OutputSize(w, h);
    Image img;
    if (!device_->RenderToImage(rt, w, h, img)) return false;
    if (!img.SavePng(file)) return false;
    LogInfo("screenshot saved to " + file);
    return true;
  }

  void Shutdown(Runtime& rt) override {
    // The app has flushed the stored settings already; the size is this layer's own.
    if (device_ && !headless_) {
      // Needs the window, so it comes before the device is released. RunApp reports the run as
      // saved only after Shutdown returns, so this flush is finished before the exit deadline can
      // end the process.
      RememberSize(rt);
      if (rt.settings().dirty()) rt.settings().Flush();
    }
    // The render system lets go of the device before this class drops its own reference.
    if (auto* rs = rt.FindSystem<RenderSystem>()) rs->SetLiveDevice(nullptr);
    device_.reset();
  }

  ~SdlBackend() override { device_.reset(); }

 private:
  void UpdateScreenSize() {
    int w = 0, h = 0;
    device_->OutputSize(w, h);
    // An empty size is ignored, so the last usable one stays in force for Input and the pointer
    // conversions.
    if (w > 0 && h > 0) {
      width_ = w;
      height_ = h;
      Input::SetScreenSize(w, h);
    }
  }

  void RememberSize(Runtime& rt) {
    SDL_Window* win = device_->window();
    // In these states the size is not that of the normal window, so the last normal size stays
    // stored.
    if (!win || (SDL_GetWindowFlags(win) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED)))
      return;
    int w = 0, h = 0;
    SDL_GetWindowSize(win, &w, &h);
    if (w < 64 || h < 64) return;
    rt.settings().SetInt(kWidthKey, w);
    rt.settings().SetInt(kHeightKey, h);
  }

  void ToggleFullscreen() {
    SDL_Window* win = device_->window();
    // SDL_WINDOW_FULLSCREEN_DESKTOP includes this bit, so the test also recognises the mode set
    // below.
    bool full = SDL_GetWindowFlags(win) & SDL_WINDOW_FULLSCREEN;
    if (SDL_SetWindowFullscreen(win, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
      LogWarning(std::string("could not ") + (full ? "leave" : "enter") + " full screen: " + SDL_GetError());
  }

  // Window coordinates (top-left origin, window points) to screen pixels.
  Vec2 FromWindow(int x, int y) const {
    int ww = 1, wh = 1;
    SDL_GetWindowSize(device_->window(), &ww, &wh);
    float sx = ww > 0 ? static_cast<float>(width_) / ww : 1, sy = wh > 0 ? static_cast<float>(height_) / wh : 1;
    // Half a point is added to aim at the middle, and y is flipped to count from the bottom. With
    // a 1280x720 window drawn at 2560x1440, the point (0, 0) becomes (1, 1439).
    return {(x + 0.5f) * sx, height_ - (y + 0.5f) * sy};
  }
  // Finger positions run from 0 to 1 from the top left: (0.25, 0.25) on 1280x720 becomes (320,
  // 540).
  Vec2 FromNormalized(float x, float y) const { return {x * width_, (1 - y) * height_}; }

  std::shared_ptr<RenderDevice> device_;
  bool headless_ = false;
  int width_ = 1280, height_ = 720;
  double freq_ = 1;
  Uint64 start_ = 0;
  double nextFrame_ = 0;
  bool fingerDown_ = false;
  SDL_FingerID finger_ = 0;
};

// Registers the factory during static initialisation, before RunApp asks for it. A headless run
// without a screenshot gets no backend, and Run then uses its own steady clock.
const bool g_registered = [] {
  SetBackendFactory([](const AppOptions& opt) -> std::unique_ptr<Backend> {
    if (opt.headless && opt.screenshotFile.empty()) return nullptr;
    return std::make_unique<SdlBackend>();
  });
  return true;
}();

}  // namespace

}  // namespace engine
