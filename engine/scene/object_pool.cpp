/*
 * Recycles objects per template. Spawn looks in the idle list under the template's shared
 * description and copies only when that yields nothing; Despawn finds the same list through
 * spawned_, whose entry stays while the object is idle or reused.
 */
#include "engine/scene/object_pool.hpp"

#include "engine/scene/instantiate.hpp"

namespace engine {

RICO_SERVICE(ObjectPool)

Object* ObjectPool::Spawn(const Template& t, Vec3 position, Quat rotation, Transform* parent) {
  if (!t.Valid()) return nullptr;
  auto& pool = Runtime::Current().GetSystem<ObjectPool>();
  const void* key = t.shared().get();
  auto& idle = pool.idle_[key];
  while (!idle.empty()) {
    Ref<Object> r = idle.back();
    idle.pop_back();
    Object* o = r.get();
    // An idle object may have been destroyed meanwhile; its reference is dropped and the next one
    // tried.
    if (!o || o->IsDestroyed()) continue;
    o->transform().SetParent(parent, false);
    // Placed after the parent is set, since a new parent would change the world position, and
    // before SetActive, so it wakes at its new place.
    o->transform().SetPositionAndRotation(position, rotation);
    o->SetActive(true);
    return o;
  }
  Object* o = Instantiate(t, position, rotation, parent);
  if (o) pool.spawned_[o] = key;
  return o;
}

void ObjectPool::Despawn(Object* o) {
  if (!o || o->IsDestroyed()) return;
  auto& pool = Runtime::Current().GetSystem<ObjectPool>();
  auto it = pool.spawned_.find(o);
  if (it == pool.spawned_.end()) {
    Runtime::Current().Destroy(o);
    return;
  }
  o->SetActive(false);
  pool.idle_[it->second].emplace_back(o);
}

size_t ObjectPool::IdleCount(const Template& t) {
  auto& pool = Runtime::Current().GetSystem<ObjectPool>();
  auto it = pool.idle_.find(t.shared().get());
  if (it == pool.idle_.end()) return 0;
  size_t n = 0;
  // References that no longer hold an object are not counted, as Spawn passes over them too.
  for (auto& r : it->second)
    if (r) ++n;
  return n;
}

}  // namespace engine
