/*
 * Makes copies of templates in a fixed order: the loader builds and stages the objects, the root
 * is placed, persistence is taken over from the parent, and only then are they activated. The
 * Instantiate overloads all end in Build; without a position and rotation the template's own
 * placement stands.
 */
#include "engine/scene/instantiate.hpp"

#include "engine/core/log.hpp"
#include "engine/core/reflect.hpp"
#include "engine/core/runtime.hpp"
#include "engine/scene/resources.hpp"
#include "engine/scene/scene_loader.hpp"

namespace engine {

namespace {
Object* Build(const Template& t, Transform* parent, const Vec3* pos, const Quat* rot) {
  Runtime& rt = Runtime::Current();
  SceneLoader loader(rt);
  std::vector<Object*> staged;
  Object* root = loader.BuildTemplate(t, parent, staged);
  if (!root) {
    LogError("cannot copy " + loader.error());
    return nullptr;
  }
  if (pos && rot) {
    // Done before Activate, so that creation steps already find the copy at its final place.
    root->transform().SetPositionAndRotation(*pos, *rot);
  }
  // A copy under a persistent parent has to outlive a scene load along with it.
  if (parent && parent->gameObject().persistent()) rt.DontDestroyOnLoad(root);
  rt.Activate(staged);
  return root;
}
}  // namespace

Object* Instantiate(const Template& t, Transform* parent) { return Build(t, parent, nullptr, nullptr); }

Object* Instantiate(const Template& t, Vec3 position, Quat rotation, Transform* parent) {
  return Build(t, parent, &position, &rotation);
}

Quat TemplateRotation(const Template& t) {
  Quat q = Quat::Identity();
  if (!t || !t.data().is_object() || !t.data().contains("rotation")) return q;
  try {
    ReadContext ctx;
    FieldCodec<Quat>::Read(t.data()["rotation"], q, ctx);
  } catch (const FieldError& e) {
    // A malformed rotation only warns, so the caller can still place its copy.
    LogWarning("template " + t.name() + ": rotation: " + e.what());
  }
  return q;
}

Object* Instantiate(const std::string& templateName, Vec3 position, Quat rotation, Transform* parent) {
  std::string err;
  Template t = Resources::LoadTemplate(templateName, &err);
  if (!t.Valid()) {
    LogError(err);
    return nullptr;
  }
  return Instantiate(t, position, rotation, parent);
}

}  // namespace engine
