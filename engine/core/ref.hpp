#pragma once
// Weak handles to objects and components. A handle reads as empty once its target
// is destroyed, so game code tests presence instead of crashing on a dangling pointer.
// A handle is a pointer plus the generation of its target's life cell (pool.hpp):
// copying one is a plain copy, and checking it is one compare.

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "engine/core/pool.hpp"

namespace engine {

// Base of everything a Ref can point at. The cell's generation moves on when the
// target's life ends.
class Tracked {
 public:
  Tracked() : life_(AcquireLifeCell()) {}
  Tracked(const Tracked&) = delete;
  Tracked& operator=(const Tracked&) = delete;
  virtual ~Tracked() { EndLife(); }
  // The cell behind handles to this target; null once its life has ended.
  const LifeCell* LifeHandle() const { return life_; }
  bool IsAlive() const { return life_ != nullptr; }

 protected:
  friend class Lifecycle;
  void EndLife() {
    if (life_) ReleaseLifeCell(life_);
    life_ = nullptr;
  }

 private:
  LifeCell* life_;
};

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) : ptr_(p) {
    if (p) life_ = p->LifeHandle();
    if (life_) generation_ = life_->generation;
  }
  template <class U>
    requires std::is_convertible_v<U*, T*>
  Ref(const Ref<U>& o) : Ref(static_cast<T*>(o.get())) {}

  T* get() const { return life_ && life_->generation == generation_ ? ptr_ : nullptr; }
  explicit operator bool() const { return get() != nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  void reset() {
    ptr_ = nullptr;
    life_ = nullptr;
  }
  template <class U>
  Ref<U> As() const {
    return Ref<U>(dynamic_cast<U*>(get()));
  }
  friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
  friend bool operator==(const Ref& a, std::nullptr_t) { return a.get() == nullptr; }
  friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }

 private:
  T* ptr_ = nullptr;
  const LifeCell* life_ = nullptr;
  std::uint64_t generation_ = 0;
};

}  // namespace engine
