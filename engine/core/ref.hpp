#pragma once
// Weak handles to objects and components. A handle reads as empty once its target
// is destroyed, so game code tests presence instead of crashing on a dangling pointer.

#include <cstddef>
#include <memory>
#include <type_traits>

namespace engine {

struct LifeToken {};

// Base of everything a Ref can point at. The token dies with the target.
class Tracked {
 public:
  Tracked() : life_(std::make_shared<LifeToken>()) {}
  Tracked(const Tracked&) = delete;
  Tracked& operator=(const Tracked&) = delete;
  virtual ~Tracked() = default;
  const std::shared_ptr<LifeToken>& LifeHandle() const { return life_; }
  bool IsAlive() const { return life_ != nullptr; }

 protected:
  friend class Lifecycle;
  void EndLife() { life_.reset(); }

 private:
  std::shared_ptr<LifeToken> life_;
};

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) : ptr_(p) {
    if (p) life_ = p->LifeHandle();
  }
  template <class U>
    requires std::is_convertible_v<U*, T*>
  Ref(const Ref<U>& o) : Ref(static_cast<T*>(o.get())) {}

  T* get() const { return life_.expired() ? nullptr : ptr_; }
  explicit operator bool() const { return get() != nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  void reset() {
    ptr_ = nullptr;
    life_.reset();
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
  std::weak_ptr<LifeToken> life_;
};

}  // namespace engine
