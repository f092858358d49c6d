#pragma once
// Scene objects and their transforms. Objects are owned by the Runtime; game code
// holds Ref<Object> / Ref<T> handles and raw pointers only for the length of a call.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/core/pool.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/value.hpp"

namespace engine {

class Object;
class TypeInfo;

// An object's components, kept in the record pools beside the objects.
using ComponentList = std::vector<std::unique_ptr<Component>, RecordAllocator<std::unique_ptr<Component>>>;

class Transform {
 public:
  explicit Transform(Object& owner) : object_(owner) {}
  Object& gameObject() const { return object_; }

  // Local placement, relative to the parent.
  Vec3 localPosition() const { return localPosition_; }
  void SetLocalPosition(Vec3 p);
  Quat localRotation() const { return localRotation_; }
  void SetLocalRotation(Quat q);
  Vec3 localEulerAngles() const { return localRotation_.EulerAngles(); }
  void SetLocalEulerAngles(Vec3 deg) { SetLocalRotation(Quat::Euler(deg)); }
  Vec3 localScale() const { return localScale_; }
  void SetLocalScale(Vec3 s);
  // Both at once: the subtree is marked moved once.
  void SetLocalPositionAndRotation(Vec3 p, Quat q);

  // World placement.
  // A root's world placement is its local one: no matrix needed.
  Vec3 position() const { return parent_ ? LocalToWorld().Translation() : localPosition_; }
  void SetPosition(Vec3 p);
  Quat rotation() const;
  void SetRotation(Quat q);
  Vec3 eulerAngles() const { return rotation().EulerAngles(); }
  void SetEulerAngles(Vec3 deg) { SetRotation(Quat::Euler(deg)); }
  // Scale along the object's own axes as seen from the world (sign kept).
  Vec3 lossyScale() const;
  void SetPositionAndRotation(Vec3 p, Quat q);

  const Mat4& LocalToWorld() const;
  Mat4 WorldToLocal() const { return LocalToWorld().Inverse(); }
  Vec3 TransformPoint(Vec3 p) const { return LocalToWorld().MultiplyPoint(p); }
  Vec3 InverseTransformPoint(Vec3 p) const { return WorldToLocal().MultiplyPoint(p); }
  Vec3 TransformDirection(Vec3 d) const { return rotation() * d; }
  Vec3 InverseTransformDirection(Vec3 d) const { return rotation().Inverse() * d; }
  Vec3 TransformVector(Vec3 v) const { return LocalToWorld().MultiplyVector(v); }
  Vec3 right() const { return rotation() * Vec3{1, 0, 0}; }
  Vec3 up() const { return rotation() * Vec3{0, 1, 0}; }
  Vec3 forward() const { return rotation() * Vec3{0, 0, 1}; }
  // True when the world placement mirrors (negative determinant).
  bool IsMirrored() const { return LocalToWorld().Determinant3() < 0; }

  void Translate(Vec3 worldDelta) { SetPosition(position() + worldDelta); }
  // Turns about the object's own axes by Euler degrees.
  void Rotate(Vec3 deg) { SetLocalRotation(localRotation_ * Quat::Euler(deg)); }

  // Hierarchy.
  Transform* parent() const { return parent_; }
  // Re-parents; with worldPositionStays the world placement is kept.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  int childCount() const { return static_cast<int>(children_.size()); }
  Transform* GetChild(int i) const;
  const std::vector<Transform*>& children() const { return children_; }
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling();
  Transform* root();
  bool IsChildOf(const Transform& other) const;
  // Finds a descendant by a "/"-separated path of names.
  Transform* Find(std::string_view path) const;

  // Bumped whenever this transform's world placement may have changed (its own change
  // or an ancestor's). The physics layer compares it to notice moves made by code.
  unsigned long long changeCount() const { return changeCount_; }

 private:
  friend class Object;
  friend class ObjectRegistry;
  friend class Lifecycle;
  void MarkDirty();
  void DetachFromParent();

  // The hierarchy first: walks over many objects (removal) read one cache line of each.
  Object& object_;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  mutable bool dirty_ = true;
  unsigned long long changeCount_ = 0;
  Vec3 localPosition_{};
  Quat localRotation_{};
  Vec3 localScale_{1, 1, 1};
  mutable Mat4 world_;
  mutable Quat worldRotation_;  // with world_, while !dirty_
};

class Object : public Tracked {
 public:
  ~Object() override;

  // From the record pools (pool.hpp): objects come and go by the thousand.
  static void* operator new(size_t size) { return AllocateRecord(size); }
  static void operator delete(void* p, size_t size) { FreeRecord(p, size); }

  const std::string& name() const { return name_; }
  void SetName(std::string n) { name_ = std::move(n); }
  const std::string& tag() const { return tag_; }
  void SetTag(std::string t) { tag_ = std::move(t); }
  bool CompareTag(std::string_view t) const { return tag_ == t; }
  int layer() const { return layer_; }
  void SetLayer(int layer);

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const;
  void SetActive(bool active);
  // Queued for destruction at the end of the frame (or already gone).
  bool IsDestroyed() const { return destroyed_ || !IsAlive(); }
  // Survives scene loads.
  bool persistent() const { return persistent_; }

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }
  // Names from the root joined by "/".
  std::string Path() const;

  // Adding a component runs its creation step at once (when the object is active).
  template <class T>
  T* AddComponent() {
    static_assert(std::is_base_of_v<Component, T>);
    auto c = std::make_unique<T>();
    T* raw = c.get();
    Attach(std::move(c), true);
    return raw;
  }
  Component* AddComponent(const TypeInfo& type);

  template <class T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (!c->destroyed_)
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (!c->destroyed_)
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
  }
  // Depth first, this object included; inactive objects only when asked.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    T* found = nullptr;
    VisitSubtree(includeInactive, [&](const Object& o) {
      if (!found) found = o.GetComponent<T>();
      return found == nullptr;
    });
    return found;
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    VisitSubtree(includeInactive, [&](const Object& o) {
      for (T* t : o.GetComponents<T>()) out.push_back(t);
      return true;
    });
    return out;
  }
  // This object, then each parent up to the root.
  template <class T>
  T* GetComponentInParent() const {
    for (const Transform* t = &transform_; t; t = t->parent())
      if (T* c = t->gameObject().GetComponent<T>()) return c;
    return nullptr;
  }
  const ComponentList& components() const { return components_; }
  Component* GetComponentByTypeName(std::string_view typeName) const;

  // Calls the named operation on every component of this object that declares it.
  // Returns whether any did; with requireReceiver a miss is logged.
  bool SendMessage(std::string_view op, const Value& arg = {}, bool requireReceiver = false);
  // The same for this object and every active object below it.
  bool BroadcastMessage(std::string_view op, const Value& arg = {}, bool requireReceiver = false);

  int sceneId() const { return sceneId_; }

 private:
  friend class ObjectRegistry;
  friend class Lifecycle;
  friend class SceneControl;
  friend class Component;
  friend class SceneLoader;
  friend class Transform;
  Object();
  void Attach(std::unique_ptr<Component> c, bool runCreation);
  // Depth first; stops when f returns false. Returns false if stopped.
  bool VisitSubtree(bool includeInactive, const std::function<bool(const Object&)>& f) const;
  bool SendToSelf(std::string_view op, const Value& arg);

  // Laid out by use: what the frame and removal read of every object fills the first
  // cache line, the names the next, the transform's hierarchy the one after.
  ComponentList components_;
  size_t registrySlot_ = static_cast<size_t>(-1);  // index in the registry's list
  int layer_ = 0;
  int sceneId_ = 0;
  bool activeSelf_ = true;
  bool destroyed_ = false;
  bool persistent_ = false;
  bool staged_ = false;  // being built by a loader; no callbacks yet
  std::string name_;
  std::string tag_ = "Untagged";
  Transform transform_;
};

}  // namespace engine
