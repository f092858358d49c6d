#pragma once
// Every object of a runtime and the dispatch list of their components, with the
// finders over them. Removal is O(1) (the slot empties and remembers nothing); the
// lists are compacted once a frame, so destroying many objects at once costs each one
// the same.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/object.hpp"

namespace engine {

class ObjectRegistry {
 public:
  ObjectRegistry() = default;
  ObjectRegistry(const ObjectRegistry&) = delete;
  ObjectRegistry& operator=(const ObjectRegistry&) = delete;

  // A new object under parent (or a root), staged when a loader is building it.
  Object* NewObject(std::string name, Transform* parent, bool staged, int sceneId);
  // Frees an object whose components and life have already ended.
  void Release(Object* o);
  // Puts a component on the dispatch list (once), or takes it off.
  void Register(Component* c);
  void Unregister(Component* c);
  // Drops the empty slots left by removals.
  void Compact();

  // The dispatch list in creation order; may hold empty slots until Compact.
  const std::vector<Component*>& components() const { return components_; }
  // The per-frame lists, in creation order, with empty slots until Compact: components
  // whose type overrides OnStep, OnUpdate or OnLateUpdate, and those not yet started.
  enum List { kStepList = 0, kUpdateList = 1, kLateUpdateList = 2, kNotStartedList = 3 };
  const std::vector<Component*>& list(List l) const { return lists_[l]; }
  // Takes a component off the not-started list (it has started).
  void Started(Component* c) { Remove(kNotStartedList, c); }
  // Every object held, roots and children, staged ones too; may hold empty slots.
  const std::vector<std::unique_ptr<Object>>& objects() const { return objects_; }

  // Live objects (not queued for destruction, not staged), roots in creation order.
  std::vector<Object*> Roots() const;
  std::vector<Object*> AllObjects(bool includeInactive = true) const;
  Object* FindObject(std::string_view name) const;  // active objects only
  Object* FindWithTag(std::string_view tag) const;
  std::vector<Object*> FindAllWithTag(std::string_view tag) const;

  template <class T>
  T* FindFirst(bool includeInactive = false) const {
    for (Component* c : components_)
      if (Live(c, includeInactive))
        if (auto* t = dynamic_cast<T*>(c)) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> FindAll(bool includeInactive = false) const {
    std::vector<T*> out;
    for (Component* c : components_)
      if (Live(c, includeInactive))
        if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
    return out;
  }
  static bool Live(const Component* c, bool includeInactive);

 private:
  static constexpr std::uint32_t kNoSlot = ~std::uint32_t{0};
  void Add(List l, Component* c);
  void Remove(List l, Component* c);
  std::vector<std::unique_ptr<Object>> objects_;  // owner; null slots compacted later
  std::vector<Component*> components_;            // dispatch list in creation order
  std::vector<Component*> lists_[4];
  bool needsCompact_ = false;
};

}  // namespace engine
