#pragma once
// Timed sequences: C++20 coroutines owned by a component. A sequence runs at once up to
// its first wait, then the scheduler resumes it when the wait is over. Waits:
//   co_await WaitSeconds{t}      game seconds (scaled; frozen at time scale 0)
//   co_await WaitRealSeconds{t}  real seconds
//   co_await NextFrame{}         the next frame
//   co_await EndOfFrame{}        after this frame is drawn
//   co_await WaitStep{}          after the next physics step
//   co_await WaitUntil{pred}     checked once per frame
//   co_await OtherSequence()     runs the inner sequence to its end
// Destroying the owner (or its scene) destroys the coroutine frame with its locals.

#include <coroutine>
#include <cstddef>
#include <functional>
#include <type_traits>
#include <utility>

#include "engine/core/pool.hpp"

namespace engine {

enum class WaitKind { None, GameSeconds, RealSeconds, NextFrame, EndOfFrame, Step, Until };

struct WaitState {
  WaitKind kind = WaitKind::None;
  double until = 0;     // game or real clock value at which the wait ends
  long long frame = 0;  // frame number at which the wait was made
  long long step = 0;   // physics step counter at which the wait was made
  std::function<bool()> pred;
};

class Sequence {
 public:
  struct promise_type {
    WaitState wait;
    std::coroutine_handle<promise_type> child;   // inner sequence being awaited
    std::coroutine_handle<> parent;              // set on an inner sequence
    Sequence get_return_object() {
      return Sequence(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
    // Frames come from the record pools, as their owners do.
    static void* operator new(std::size_t size) { return AllocateRecord(size); }
    static void operator delete(void* p, std::size_t size) { FreeRecord(p, size); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Sequence() = default;
  explicit Sequence(Handle h) : h_(h) {}
  Sequence(Sequence&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Sequence& operator=(Sequence&& o) noexcept {
    if (this != &o) {
      Reset();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  Sequence(const Sequence&) = delete;
  Sequence& operator=(const Sequence&) = delete;
  ~Sequence() { Reset(); }

  bool Valid() const { return static_cast<bool>(h_); }
  bool Done() const { return !h_ || h_.done(); }
  Handle Release() { return std::exchange(h_, {}); }
  Handle handle() const { return h_; }

  // Awaiting a sequence from another runs it as a sub-routine.
  struct Awaiter {
    Handle inner;
    bool await_ready() const noexcept { return !inner || inner.done(); }
    bool await_suspend(Handle outer);
    void await_resume() noexcept {}
    ~Awaiter();
  };
  Awaiter operator co_await() && { return Awaiter{Release()}; }

 private:
  void Reset() {
    if (h_) h_.destroy();
    h_ = {};
  }
  Handle h_;
};

// Each wait records itself in the awaiting sequence's promise.
struct WaitSeconds {
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::Handle h) const;
  void await_resume() const noexcept {}
};
struct WaitRealSeconds {
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::Handle h) const;
  void await_resume() const noexcept {}
};
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::Handle h) const;
  void await_resume() const noexcept {}
};
struct EndOfFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::Handle h) const;
  void await_resume() const noexcept {}
};
struct WaitStep {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::Handle h) const;
  void await_resume() const noexcept {}
};
// Waits until pred() is true, checked once per frame. The predicate is not copied: it
// must outlive the wait. A lambda written in the co_await itself does (it lives until
// the expression ends), but GCC 12 destroys co_await temporaries twice, so such a
// temporary must have nothing to destroy (capture `this` or references); give a
// predicate that owns something (a shared_ptr) a name first:
//   auto ready = [req] { return req->done(); };
//   co_await engine::WaitUntil(ready);
class WaitUntil {
 public:
  template <class F>
  explicit WaitUntil(F&& f) : obj_(const_cast<void*>(static_cast<const void*>(&f))) {
    using Fn = std::remove_reference_t<F>;
    static_assert(std::is_lvalue_reference_v<F> || std::is_trivially_destructible_v<Fn>,
                  "name a predicate that owns something before awaiting it (see WaitUntil)");
    call_ = [](void* o) { return static_cast<bool>((*static_cast<Fn*>(o))()); };
  }
  bool await_ready() const { return call_(obj_); }
  void await_suspend(Sequence::Handle h) const;
  void await_resume() const noexcept {}

 private:
  void* obj_;
  bool (*call_)(void*);
};

}  // namespace engine
