/*
 * Owns the objects and indexes their registered components, with extra lists for per-frame hooks
 * and components not yet started. Entries remember their slot, so removal just nulls that slot and
 * sets needsCompact_; Compact later closes the gaps and renumbers. Searches walk the tree down
 * from the roots.
 */
#include "engine/core/object_registry.hpp"

#include "engine/core/reflect.hpp"

namespace engine {

Object* ObjectRegistry::NewObject(std::string name, Transform* parent, bool staged, int sceneId) {
  std::unique_ptr<Object> o(new Object());
  Object* raw = o.get();
  raw->name_ = std::move(name);
  raw->staged_ = staged;
  raw->sceneId_ = sceneId;
  // Linked by hand instead of through SetParent, so the Runtime gets no activation call and the
  // local placement stays at its defaults, relative to the parent.
  if (parent) {
    raw->transform_.parent_ = parent;
    parent->children_.push_back(&raw->transform_);
    raw->transform_.MarkDirty();
    if (parent->gameObject().persistent_) raw->sceneId_ = 0;
  }
  raw->registrySlot_ = objects_.size();
  objects_.push_back(std::move(o));
  return raw;
}

// Destroys the object at once, so o dangles afterwards. Its transform is not taken out of the
// parent's children_ here; that has to happen first.
void ObjectRegistry::Release(Object* o) {
  size_t slot = o->registrySlot_;
  if (slot < objects_.size() && objects_[slot].get() == o) {
    objects_[slot].reset();
    needsCompact_ = true;
  }
}

void ObjectRegistry::Add(List l, Component* c) {
  c->hookSlot_[l] = static_cast<std::uint32_t>(lists_[l].size());
  lists_[l].push_back(c);
}

void ObjectRegistry::Remove(List l, Component* c) {
  size_t slot = c->hookSlot_[l];
  // The identity test makes a repeated removal, or one for a component not in this list, leave the
  // entries alone.
  if (slot < lists_[l].size() && lists_[l][slot] == c) {
    lists_[l][slot] = nullptr;
    needsCompact_ = true;
  }
  c->hookSlot_[l] = kNoSlot;
}

void ObjectRegistry::Register(Component* c) {
  if (c->registered_) return;
  c->registered_ = true;
  c->dispatchSlot_ = static_cast<std::uint32_t>(components_.size());
  components_.push_back(c);
  // Most components implement none of the per-frame hooks; they are never visited.
  unsigned hooks = c->Type().HooksOf(*c);
  if (hooks & kHookStep) Add(kStepList, c);
  if (hooks & kHookUpdate) Add(kUpdateList, c);
  if (hooks & kHookLateUpdate) Add(kLateUpdateList, c);
  if (!c->started_) Add(kNotStartedList, c);
}

void ObjectRegistry::Unregister(Component* c) {
  size_t slot = c->dispatchSlot_;
  if (slot < components_.size() && components_[slot] == c) {
    components_[slot] = nullptr;
    needsCompact_ = true;
  }
  c->dispatchSlot_ = kNoSlot;
  // The 4 covers the lists that Register fills; a new list must be counted here and in Compact.
  for (int l = 0; l < 4; ++l) Remove(static_cast<List>(l), c);
}

// Turns [A, null, C] into [A, C] and moves C's slot from 2 to 1, keeping the order. Slot numbers
// change, so it must not run while a list is being walked by index. Objects themselves do not
// move.
void ObjectRegistry::Compact() {
  if (!needsCompact_) return;
  std::erase(components_, nullptr);
  for (size_t i = 0; i < components_.size(); ++i) components_[i]->dispatchSlot_ = static_cast<std::uint32_t>(i);
  for (int l = 0; l < 4; ++l) {
    std::erase(lists_[l], nullptr);
    for (size_t i = 0; i < lists_[l].size(); ++i) lists_[l][i]->hookSlot_[l] = static_cast<std::uint32_t>(i);
  }
  std::erase_if(objects_, [](auto& o) { return o == nullptr; });
  for (size_t i = 0; i < objects_.size(); ++i) objects_[i]->registrySlot_ = i;
  needsCompact_ = false;
}

std::vector<Object*> ObjectRegistry::Roots() const {
  std::vector<Object*> out;
  for (auto& o : objects_)
    if (o && !o->destroyed_ && !o->staged_ && !o->transform_.parent_) out.push_back(o.get());
  return out;
}

std::vector<Object*> ObjectRegistry::AllObjects(bool includeInactive) const {
  std::vector<Object*> out;
  for (Object* r : Roots())
    r->VisitSubtree(includeInactive, [&](const Object& x) {
      out.push_back(const_cast<Object*>(&x));
      return true;
    });
  return out;
}

// Sees active objects only and returns the first match, depth first from the roots. The full list
// is built on each call.
Object* ObjectRegistry::FindObject(std::string_view name) const {
  for (Object* o : AllObjects(false))
    if (o->name() == name) return o;
  return nullptr;
}

Object* ObjectRegistry::FindWithTag(std::string_view tag) const {
  for (Object* o : AllObjects(false))
    if (o->tag() == tag) return o;
  return nullptr;
}

std::vector<Object*> ObjectRegistry::FindAllWithTag(std::string_view tag) const {
  std::vector<Object*> out;
  for (Object* o : AllObjects(false))
    if (o->tag() == tag) out.push_back(o);
  return out;
}

bool ObjectRegistry::Live(const Component* c, bool includeInactive) {
  // The object is looked at only once the component is known to be registered.
  if (!c || c->destroyed_ || !c->registered_) return false;
  const Object& o = *c->object_;
  if (o.destroyed_ || o.staged_) return false;
  return includeInactive || o.activeInHierarchy();
}

}  // namespace engine
