/*
 * Keeps the object tree: placements, active state, components and messages. Placement and parent
 * changes store local values and mark the subtree dirty; the world matrix and rotation are rebuilt
 * when next read. Changes of parent, layer, active flag or components reach the current Runtime
 * only after the new state is stored, and not for staged objects.
 */
#include "engine/core/object.hpp"

#include <algorithm>

#include "engine/core/log.hpp"
#include "engine/core/reflect.hpp"
#include "engine/core/runtime.hpp"

namespace engine {

namespace {
// Reads a unit quaternion out of a rotation matrix, choosing the branch so that s stays well above
// zero. A half turn about y has the diagonal (-1, 1, -1): the trace is -1, so the first branch
// would divide by zero, while the third gives s = 4, y = 1, w = 0.
Quat QuatFromMatrix(const float r[3][3]) {
  Quat q;
  float trace = r[0][0] + r[1][1] + r[2][2];
  if (trace > 0) {
    float s = std::sqrt(trace + 1.0f) * 2;
    q.w = 0.25f * s;
    q.x = (r[2][1] - r[1][2]) / s;
    q.y = (r[0][2] - r[2][0]) / s;
    q.z = (r[1][0] - r[0][1]) / s;
  } else if (r[0][0] > r[1][1] && r[0][0] > r[2][2]) {
    float s = std::sqrt(1.0f + r[0][0] - r[1][1] - r[2][2]) * 2;
    q.w = (r[2][1] - r[1][2]) / s;
    q.x = 0.25f * s;
    q.y = (r[0][1] + r[1][0]) / s;
    q.z = (r[0][2] + r[2][0]) / s;
  } else if (r[1][1] > r[2][2]) {
    float s = std::sqrt(1.0f + r[1][1] - r[0][0] - r[2][2]) * 2;
    q.w = (r[0][2] - r[2][0]) / s;
    q.x = (r[0][1] + r[1][0]) / s;
    q.y = 0.25f * s;
    q.z = (r[1][2] + r[2][1]) / s;
  } else {
    float s = std::sqrt(1.0f + r[2][2] - r[0][0] - r[1][1]) * 2;
    q.w = (r[1][0] - r[0][1]) / s;
    q.x = (r[0][2] + r[2][0]) / s;
    q.y = (r[1][2] + r[2][1]) / s;
    q.z = 0.25f * s;
  }
  return q.Normalized();
}

// Splits an affine matrix into translation, rotation and scale (a mirror goes to x).
void Decompose(const Mat4& m, Vec3& t, Quat& q, Vec3& s) {
  t = m.Translation();
  Vec3 cx{m.m[0][0], m.m[1][0], m.m[2][0]};
  Vec3 cy{m.m[0][1], m.m[1][1], m.m[2][1]};
  Vec3 cz{m.m[0][2], m.m[1][2], m.m[2][2]};
  s = {cx.Magnitude(), cy.Magnitude(), cz.Magnitude()};
  // Lengths carry no sign, so a mirror shows only in the determinant. Dividing cx by the negated
  // length below leaves r a proper rotation: diag(1, -1, 1) becomes scale (-1, 1, 1) with a half
  // turn about z.
  if (m.Determinant3() < 0) s.x = -s.x;
  float r[3][3];
  // A column of zero length has no direction left, so the unit axis is used instead of dividing by
  // zero.
  Vec3 nx = s.x != 0 ? cx / s.x : Vec3{1, 0, 0};
  Vec3 ny = s.y != 0 ? cy / s.y : Vec3{0, 1, 0};
  Vec3 nz = s.z != 0 ? cz / s.z : Vec3{0, 0, 1};
  for (int i = 0; i < 3; ++i) {
    r[i][0] = i == 0 ? nx.x : i == 1 ? nx.y : nx.z;
    r[i][1] = i == 0 ? ny.x : i == 1 ? ny.y : ny.z;
    r[i][2] = i == 0 ? nz.x : i == 1 ? nz.y : nz.z;
  }
  q = QuatFromMatrix(r);
}
}  // namespace

// ---------------------------------------------------------------- Transform

void Transform::MarkDirty() {
  // There is no early stop for a transform that is already dirty, because changeCount_ must rise
  // on the whole subtree at each change.
  dirty_ = true;
  ++changeCount_;
  for (Transform* c : children_) c->MarkDirty();
}

void Transform::SetLocalPosition(Vec3 p) {
  localPosition_ = p;
  MarkDirty();
}
void Transform::SetLocalRotation(Quat q) {
  localRotation_ = q.Normalized();
  MarkDirty();
}
void Transform::SetLocalPositionAndRotation(Vec3 p, Quat q) {
  localPosition_ = p;
  localRotation_ = q.Normalized();
  MarkDirty();
}
void Transform::SetLocalScale(Vec3 s) {
  localScale_ = s;
  MarkDirty();
}

// Refreshes the cache, parents first, and returns a reference into it. A read after a later change
// overwrites the matrix, so a caller that needs the old one must copy it.
const Mat4& Transform::LocalToWorld() const {
  if (dirty_) {
    Mat4 local = Mat4::TRS(localPosition_, localRotation_, localScale_);
    if (parent_) {
      world_ = parent_->LocalToWorld() * local;
      worldRotation_ = parent_->worldRotation_ * localRotation_;  // current after the call above
    } else {
      world_ = local;
      worldRotation_ = localRotation_;
    }
    dirty_ = false;
  }
  return world_;
}

void Transform::SetPosition(Vec3 p) {
  SetLocalPosition(parent_ ? parent_->WorldToLocal().MultiplyPoint(p) : p);
}

Quat Transform::rotation() const {
  if (!parent_) return localRotation_;
  // Kept with the world matrix: a chain of parents is walked once per change, not per call.
  LocalToWorld();
  return worldRotation_;
}

void Transform::SetRotation(Quat q) {
  // World rotation is parent * local, so the parent's inverse has to stand on the left.
  SetLocalRotation(parent_ ? parent_->rotation().Inverse() * q : q);
}

void Transform::SetPositionAndRotation(Vec3 p, Quat q) {
  if (parent_) {
    localPosition_ = parent_->WorldToLocal().MultiplyPoint(p);
    localRotation_ = (parent_->rotation().Inverse() * q).Normalized();
  } else {
    localPosition_ = p;
    localRotation_ = q.Normalized();
  }
  MarkDirty();
}

Vec3 Transform::lossyScale() const {
  return parent_ ? Vec3::Scale(parent_->lossyScale(), localScale_) : localScale_;
}

// Only unlinks. The cached world placement stays as it was, so a caller that goes on using the
// transform must call MarkDirty, as SetParent does.
void Transform::DetachFromParent() {
  if (!parent_) return;
  auto& sib = parent_->children_;
  sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
  parent_ = nullptr;
}

void Transform::SetParent(Transform* p, bool worldPositionStays) {
  if (p == parent_) return;
  // A cycle would leave the walks up parent_ and down children_ without an end.
  if (p == this || (p && p->IsChildOf(*this))) {
    LogWarning("cannot make " + object_.name() + " a child of its own descendant");
    return;
  }
  // Active state and world matrix both depend on the old parent, so they are read before the link
  // is cut.
  bool wasActive = object_.activeInHierarchy();
  Mat4 world = LocalToWorld();
  DetachFromParent();
  parent_ = p;
  if (p) p->children_.push_back(this);
  if (worldPositionStays) {
    Mat4 local = p ? p->WorldToLocal() * world : world;
    Decompose(local, localPosition_, localRotation_, localScale_);
  }
  MarkDirty();
  if (Runtime::HasCurrent() && !object_.staged_) Runtime::Current().ActivationChanged(object_, wasActive);
}

Transform* Transform::GetChild(int i) const {
  if (i < 0 || i >= childCount()) return nullptr;
  return children_[i];
}

int Transform::GetSiblingIndex() const {
  if (!parent_) return 0;
  auto& sib = parent_->children_;
  return static_cast<int>(std::find(sib.begin(), sib.end(), this) - sib.begin());
}

// The index counts positions with this transform taken out: moving a to 2 in [a, b, c] leaves [b,
// c], then gives [b, c, a]. Values out of range are clamped. Sibling order does not affect
// placement, so nothing is marked dirty.
void Transform::SetSiblingIndex(int index) {
  if (!parent_) return;
  auto& sib = parent_->children_;
  sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
  index = std::clamp(index, 0, static_cast<int>(sib.size()));
  sib.insert(sib.begin() + index, this);
}

void Transform::SetAsLastSibling() {
  if (parent_) SetSiblingIndex(static_cast<int>(parent_->children_.size()));
}

Transform* Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return t;
}

bool Transform::IsChildOf(const Transform& other) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == &other) return true;
  return false;
}

// Takes the first child of that name at each level and does not go back to try a namesake. Empty
// parts are skipped, so "/a//b" means "a/b"; an empty path returns this transform.
Transform* Transform::Find(std::string_view path) const {
  const Transform* cur = this;
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    if (part.empty()) continue;
    const Transform* next = nullptr;
    for (Transform* c : cur->children_)
      if (c->object_.name() == part && !c->object_.destroyed_) {
        next = c;
        break;
      }
    if (!next) return nullptr;
    cur = next;
  }
  return const_cast<Transform*>(cur);
}

// ---------------------------------------------------------------- Object

Object::Object() : transform_(*this) {}
Object::~Object() = default;

void Object::SetLayer(int layer) {
  if (layer == layer_) return;
  layer_ = layer;
  if (Runtime::HasCurrent() && !staged_) Runtime::Current().NotifyLayerChanged(*this);
}

bool Object::activeInHierarchy() const {
  for (const Transform* t = &transform_; t; t = t->parent())
    if (!t->gameObject().activeSelf_) return false;
  return true;
}

void Object::SetActive(bool active) {
  if (activeSelf_ == active) return;
  // Read before the flag changes, because the Runtime is handed the old effective state. Under an
  // inactive parent it is false both before and after.
  bool was = activeInHierarchy();
  activeSelf_ = active;
  if (!staged_ && Runtime::HasCurrent()) Runtime::Current().ActivationChanged(*this, was);
}

std::string Object::Path() const {
  std::string p = name_;
  for (const Transform* t = transform_.parent(); t; t = t->parent()) p = t->gameObject().name_ + "/" + p;
  return p;
}

// Takes ownership. The back pointer and the list entry are set before the Runtime is told, so code
// run from there can already reach the object.
void Object::Attach(std::unique_ptr<Component> c, bool runCreation) {
  Component* raw = c.get();
  raw->object_ = this;
  components_.push_back(std::move(c));
  if (!staged_ && Runtime::HasCurrent()) Runtime::Current().OnComponentAttached(raw, runCreation);
}

Component* Object::AddComponent(const TypeInfo& type) {
  if (!type.create) {
    LogError("component type " + type.name + " cannot be created");
    return nullptr;
  }
  auto c = type.create();
  Component* raw = c.get();
  Attach(std::move(c), true);
  return raw;
}

// Follows the base chain, so the name of a base type also finds a derived component.
Component* Object::GetComponentByTypeName(std::string_view typeName) const {
  for (auto& c : components_)
    if (!c->destroyed_)
      for (const TypeInfo* t = &c->Type(); t; t = t->base)
        if (t->name == typeName) return c.get();
  return nullptr;
}

// Visits parents before children. A skipped object drops its whole subtree yet returns true, since
// false means that f asked to stop. The child lists are walked in place, so f must not change the
// hierarchy.
bool Object::VisitSubtree(bool includeInactive, const std::function<bool(const Object&)>& f) const {
  if (destroyed_) return true;
  if (!includeInactive && !activeInHierarchy()) return true;
  if (!f(*this)) return false;
  for (Transform* c : transform_.children()) {
    const Object& o = c->gameObject();
    if (!includeInactive && !o.activeSelf_) continue;
    if (!o.VisitSubtree(includeInactive, f)) return false;
  }
  return true;
}

bool Object::SendToSelf(std::string_view op, const Value& arg) {
  bool any = false;
  // Index loop: an operation may add components to this object.
  for (size_t i = 0; i < components_.size(); ++i) {
    Component* c = components_[i].get();
    if (c->destroyed_ || !c->Type().FindOp(op)) continue;
    if (c->CallOperation(op, arg)) any = true;
  }
  return any;
}

bool Object::SendMessage(std::string_view op, const Value& arg, bool requireReceiver) {
  // An inactive or destroyed object counts as having no receiver.
  bool any = activeInHierarchy() && !destroyed_ && SendToSelf(op, arg);
  if (!any && requireReceiver) LogError("message \"" + std::string(op) + "\" to " + Path() + " has no receiver");
  return any;
}

bool Object::BroadcastMessage(std::string_view op, const Value& arg, bool requireReceiver) {
  // Collect first: receivers may change the hierarchy.
  std::vector<Ref<Object>> targets;
  VisitSubtree(false, [&](const Object& o) {
    targets.emplace_back(const_cast<Object*>(&o));
    return true;
  });
  bool any = false;
  // An earlier receiver may have destroyed a later target, hence the tests here. Activity is not
  // tested again, so a target switched off meanwhile still gets the message.
  for (auto& t : targets)
    if (t && !t->destroyed_ && t->SendToSelf(op, arg)) any = true;
  if (!any && requireReceiver) LogError("broadcast \"" + std::string(op) + "\" under " + Path() + " has no receiver");
  return any;
}

}  // namespace engine
