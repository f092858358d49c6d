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
  static constexpr size_t kNoSlot = static_cast<size_t>(-1);
  std::vector<std::unique_ptr<Object>> objects_;  // owner; null slots compacted later
  std::vector<Component*> components_;            // dispatch list in creation order
  bool needsCompact_ = false;
};

}  // namespace engine
