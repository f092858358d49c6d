/*
 * Turns scene and template JSON into staged objects. BuildScene and BuildTemplate open an id space
 * and hand its entries to a recursive walk, which creates an object or copies a nested template,
 * then applies keys, components, children and overrides. Field reads may leave fixups behind;
 * these run once the tree of that id space is built, so references can point forward. A failed
 * check throws a message that is caught in those two methods and kept as the loader's error, and
 * what was staged is destroyed. An adapter at the end hands this loader to the runtime's scene
 * control during static initialisation.
 */
#include "engine/scene/scene_loader.hpp"

#include <map>
#include <set>

#include "engine/core/log.hpp"
#include "engine/core/project_settings.hpp"
#include "engine/core/runtime.hpp"
#include "engine/scene/resources.hpp"

namespace engine {

namespace {
// A type of its own, so the FieldError handlers around field reads let it pass and a message gets
// its place added once.
struct LoadError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Keys an object entry may carry; anything else is a typo worth reporting.
const std::set<std::string, std::less<>> kObjectKeys = {
    "id", "name", "tag", "layer", "active", "position", "rotation", "scale",
    "components", "children", "template", "overrides", "persistent"};
// No id, children or template: an override changes objects that already exist and adds none.
const std::set<std::string, std::less<>> kPatchKeys = {
    "name", "tag", "layer", "active", "position", "rotation", "scale", "components"};
// Counts templates within templates. An entry at depth 0 builds its template at depth 1, and a
// "template" key met at depth 16 fails, which is what ends a template that includes itself.
constexpr int kMaxTemplateDepth = 16;
// Objects inside objects, counted through nested templates: each level is a frame of
// BuildEntry, and no level needs more than a handful.
constexpr int kMaxNesting = 256;

// Counts back down also when Fail throws through the frame, so nesting_ is 0 again before the same
// loader builds something else.
struct NestingGuard {
  explicit NestingGuard(int& n) : n_(++n) {}
  ~NestingGuard() { --n_; }
  int& n_;
};

std::string Quote(std::string_view s) { return "\"" + std::string(s) + "\""; }

// "file: at /objects/0", and "/" for a template's root entry (whose path is empty).
std::string Place(const std::string& file, const std::string& jpath) {
  return file + ": at " + (jpath.empty() ? "/" : jpath);
}
// "file: at /objects/0/name"; a root's key is "/name", not "//name".
std::string PlaceOf(const std::string& file, const std::string& jpath, std::string_view key) {
  return file + ": at " + jpath + "/" + std::string(key);
}

// What errors inside a template name: the file it came from.
std::string TemplateFile(const Template& t) { return t.file().empty() ? "template " + Quote(t.name()) : t.file(); }
}  // namespace

// One file's id space: entries with "id" can be referenced as {"ref": "id"} by fields
// of the same file.
struct SceneLoader::Scope {
  std::string file;
  std::map<std::string, Object*> ids;
  // Its resolve function keeps a pointer to this Scope, so the Scope must stay in place until its
  // fixups have run.
  ReadContext ctx;
  std::vector<Object*> roots;
};

void SceneLoader::Fail(const std::string& message) { throw LoadError(message); }

// Text that ends in .json or holds a slash is a path, anything else a name: "menu" becomes
// scenes/menu.json under the assets folder, while "levels/one" is used as it stands, with no
// extension added, and is named "one". Both outputs are set even when the file then proves
// missing; an empty argument leaves them alone.
bool SceneLoader::ResolveScene(std::string_view nameOrPath, std::string& path, std::string& name) {
  std::string s(nameOrPath);
  namespace fs = std::filesystem;
  if (s.empty()) {
    error_ = "no scene given";
    return false;
  }
  if (s.ends_with(".json") || s.find('/') != std::string::npos) {
    path = s;
    name = fs::path(s).stem().string();
  } else {
    path = (rt_.assetsDir() / "scenes" / (s + ".json")).string();
    name = s;
  }
  if (!fs::exists(path)) {
    error_ = path + ": scene file not found";
    return false;
  }
  return true;
}

bool SceneLoader::BuildSceneFile(const std::string& path, std::vector<Object*>& staged) {
  std::string err;
  auto data = ReadJsonFile(path, &err);
  if (!data) {
    // Nothing has been staged yet, so there is nothing to abandon.
    error_ = err;
    return false;
  }
  return BuildScene(*data, path, staged);
}

// Destroys whatever the list holds, including objects that were in it before the build, so pass a
// list whose whole contents may go on failure.
void SceneLoader::Abandon(std::vector<Object*>& staged) {
  // Destroying a root frees its children, so hold weak handles while going through.
  std::vector<Ref<Object>> refs(staged.begin(), staged.end());
  for (auto& r : refs)
    if (r) rt_.DestroyImmediate(r.get());
  staged.clear();
}

bool SceneLoader::BuildScene(const Json& scene, const std::string& file, std::vector<Object*>& staged) {
  file_ = file;
  staged_ = &staged;
  try {
    if (!scene.is_object()) Fail(file + ": at /: expected a scene object {\"objects\": [...]}");
    // A top-level "name" is let through but not read here; the scene's name comes from
    // ResolveScene.
    for (auto it = scene.begin(); it != scene.end(); ++it)
      if (it.key() != "objects" && it.key() != "name")
        Fail(file + ": at /" + it.key() + ": unknown key (expected \"objects\")");
    if (!scene.contains("objects") || !scene["objects"].is_array())
      Fail(file + ": at /objects: expected an array of objects");
    Scope scope;
    scope.file = file;
    scope.ctx.file = file;
    const Json& objs = scene["objects"];
    for (size_t i = 0; i < objs.size(); ++i)
      BuildEntry(objs[i], nullptr, scope, "/objects/" + std::to_string(i), 0);
    // Waits until the whole array is built, so that a field in the first entry can refer to an id
    // given in the last.
    for (size_t i = 0; i < scope.ctx.fixups.size(); ++i) {
      try {
        scope.ctx.fixups[i]();
      } catch (const FieldError& e) {
        Fail(file + ": " + e.what());
      }
    }
    return true;
  } catch (const LoadError& e) {
    error_ = e.what();
    Abandon(staged);
    return false;
  }
}

// Builds the template's root entry at depth 0 under parent. The new objects are also added to
// staged, so the caller gets the root twice: as the result and in the list.
Object* SceneLoader::BuildTemplate(const Template& t, Transform* parent, std::vector<Object*>& staged) {
  if (!t.Valid()) {
    error_ = "no template to copy";
    return nullptr;
  }
  file_ = TemplateFile(t);
  staged_ = &staged;
  try {
    Scope scope;
    scope.file = file_;
    scope.ctx.file = file_;
    Object* root = BuildEntry(t.data(), parent, scope, "", 0);
    // The copy is complete but not yet handed over, so a reference that fails here still takes the
    // whole copy down.
    for (auto& f : scope.ctx.fixups) {
      try {
        f();
      } catch (const FieldError& e) {
        Fail(file_ + ": " + e.what());
      }
    }
    return root;
  } catch (const LoadError& e) {
    error_ = e.what();
    Abandon(staged);
    return nullptr;
  }
}

// Builds one entry and everything below it. The order matters: the object must exist before its id
// is recorded, and overrides come last to find the finished children. Here depth counts nested
// templates, while nesting_ counts open calls of this method.
Object* SceneLoader::BuildEntry(const Json& entry, Transform* parent, Scope& scope, const std::string& jpath,
                                int depth) {
  // Counted before the check, so 256 open levels pass and the 257th fails. An entry that uses a
  // template takes two levels, one for itself and one for the template's root.
  NestingGuard nesting(nesting_);
  if (nesting_ > kMaxNesting)
    Fail(Place(scope.file, jpath) + ": objects nested deeper than " + std::to_string(kMaxNesting) +
         " levels (templates included)");
  const std::string at = Place(scope.file, jpath);
  auto atKey = [&](std::string_view key) { return PlaceOf(scope.file, jpath, key); };
  if (!entry.is_object()) Fail(at + ": expected an object description");
  for (auto it = entry.begin(); it != entry.end(); ++it)
    if (!kObjectKeys.contains(it.key())) Fail(atKey(it.key()) + ": unknown key of an object");

  Object* o = nullptr;
  if (entry.contains("template")) {
    // A nested template: built in its own id space, then this entry's keys apply.
    if (depth >= kMaxTemplateDepth) Fail(atKey("template") + ": templates nested too deep (one includes itself?)");
    const Json& tn = entry["template"];
    if (!tn.is_string()) Fail(atKey("template") + ": expected a template name");
    std::string err;
    Template t = Resources::LoadTemplate(tn.get<std::string>(), &err);
    if (!t.Valid()) Fail(atKey("template") + ": " + err);
    // A fresh id space: two copies of one template can both use the id "door" without clashing
    // with each other or with the outer file.
    Scope inner;
    inner.file = TemplateFile(t);
    inner.ctx.file = inner.file;
    try {
      // The inner call has already staged this root, so it is not pushed again here.
      o = BuildEntry(t.data(), parent, inner, "", depth + 1);
      // Run before this entry's own keys, so the template's references resolve against the
      // template as written, not as renamed or extended here.
      for (auto& f : inner.ctx.fixups) {
        try {
          f();
        } catch (const FieldError& e) {
          Fail(inner.file + ": " + e.what());
        }
      }
    } catch (const LoadError& e) {
      // Say where the broken template was used in the file being loaded.
      if (depth > 0) throw;
      // Reached at depth 0 alone, so the message names one place of use, in the outermost file,
      // however many templates lie between.
      Fail(std::string(e.what()) + " (used at " + at + ")");
    }
  } else {
    std::string name = "Object";
    if (entry.contains("name")) {
      if (!entry["name"].is_string()) Fail(atKey("name") + ": expected a string");
      name = entry["name"].get<std::string>();
    }
    o = rt_.NewObject(name, parent, true);
    // Staged at once, so that a failure in any later step finds the object in Abandon. Parents
    // therefore come before their children in the list.
    staged_->push_back(o);
  }

  if (entry.contains("id")) {
    if (!entry["id"].is_string() || entry["id"].get<std::string>().empty())
      Fail(atKey("id") + ": expected a non-empty string");
    std::string id = entry["id"].get<std::string>();
    // On an entry with a template, the id stands for the copied root, in the id space of the file
    // that uses the template.
    if (!scope.ids.emplace(id, o).second) Fail(atKey("id") + ": id " + Quote(id) + " is used twice in this file");
  }
  // Set by the first entry of a scope and shared by the rest, since it looks ids up at the time of
  // the call.
  if (!scope.ctx.resolve) {
    Scope* sp = &scope;
    scope.ctx.resolve = [sp](const std::string& ref) -> Object* {
      std::string head = ref, rest;
      // Splits at the first slash: "door/hinge/pin" looks up the id "door" and then finds
      // "hinge/pin" below it, while "door/" gives the door itself. An id must therefore hold no
      // slash to be reachable.
      if (size_t slash = ref.find('/'); slash != std::string::npos) {
        head = ref.substr(0, slash);
        rest = ref.substr(slash + 1);
      }
      auto it = sp->ids.find(head);
      if (it == sp->ids.end()) return nullptr;
      if (rest.empty()) return it->second;
      Transform* t = it->second->transform().Find(rest);
      return t ? &t->gameObject() : nullptr;
    };
  }

  ApplyObjectKeys(*o, entry, scope, jpath, entry.contains("template"));
  // On an entry with a template these are added to the components the template brings; changing
  // those is the work of overrides.
  if (entry.contains("components")) AddComponents(*o, entry["components"], scope, jpath + "/components");
  if (entry.contains("children")) {
    const Json& kids = entry["children"];
    if (!kids.is_array()) Fail(atKey("children") + ": expected an array of objects");
    // Children keep the same depth, as they are no further template, but each call still adds a
    // nesting level.
    for (size_t i = 0; i < kids.size(); ++i)
      BuildEntry(kids[i], &o->transform(), scope, jpath + "/children/" + std::to_string(i), depth);
  }
  // Uses the outer scope, so references inside overrides name ids of the file that wrote them, not
  // ids inside the template.
  if (entry.contains("overrides")) ApplyOverrides(*o, entry["overrides"], scope, jpath + "/overrides");
  if (entry.contains("persistent")) {
    if (!entry["persistent"].is_boolean()) Fail(atKey("persistent") + ": expected true or false");
    if (entry["persistent"].get<bool>()) o->persistent_ = true;
  }
  return o;
}

// Serves both entries and override patches. A key that is absent leaves the object's value alone,
// so a template's own settings stand. With isTemplateRoot the object already has a name to
// replace; a plain entry got its name when it was created.
void SceneLoader::ApplyObjectKeys(Object& o, const Json& entry, const Scope& scope, const std::string& jpath,
                                  bool isTemplateRoot) {
  auto atKey = [&](std::string_view key) { return PlaceOf(scope.file, jpath, key); };
  // An empty context is enough, because the keys read here are plain values and not references.
  ReadContext none;
  auto read = [&](const char* key, auto& out) {
    try {
      FieldCodec<std::remove_cvref_t<decltype(out)>>::Read(entry[key], out, none);
    } catch (const FieldError& e) {
      Fail(atKey(key) + ": " + e.what());
    }
  };
  if (isTemplateRoot && entry.contains("name")) {
    std::string n;
    read("name", n);
    o.SetName(n);
  }
  if (entry.contains("tag")) {
    std::string t;
    read("tag", t);
    o.SetTag(t);
  }
  if (entry.contains("layer")) {
    const Json& l = entry["layer"];
    // Stays -1 for a value of another kind or an integer that does not fit an int, so the one
    // range check below rejects those too.
    int layer = -1;
    if (l.is_string()) layer = rt_.project().NameToLayer(l.get<std::string>());
    else if (l.is_number_integer()) layer = NumberTo<int>(l, nullptr).value_or(-1);
    if (layer < 0 || layer >= ProjectSettings::kLayerCount)
      Fail(atKey("layer") + ": expected a layer name from the project settings, got " + l.dump());
    o.SetLayer(layer);
  }
  if (entry.contains("active")) {
    bool a = true;
    read("active", a);
    o.activeSelf_ = a;
  }
  Transform& t = o.transform();
  if (entry.contains("position")) {
    Vec3 p;
    read("position", p);
    t.SetLocalPosition(p);
  }
  if (entry.contains("rotation")) {
    Quat q;
    read("rotation", q);
    t.SetLocalRotation(q);
  }
  if (entry.contains("scale")) {
    const Json& s = entry["scale"];
    // A single number scales all axes alike: 2 gives {2, 2, 2}.
    if (s.is_number()) {
      float f = 1;
      read("scale", f);
      t.SetLocalScale({f, f, f});
    } else {
      Vec3 v{1, 1, 1};
      float f[3] = {1, 1, 1};
      try {
        ReadFloats(s, f, 2, 3, "a scale [x, y, z] or a number");
      } catch (const FieldError& e) {
        Fail(atKey("scale") + ": " + e.what());
      }
      v = {f[0], f[1], f[2]};
      t.SetLocalScale(v);
    }
  }
}

void SceneLoader::AddComponents(Object& o, const Json& list, Scope& scope, const std::string& jpath) {
  const std::string& file = scope.file;
  const std::string at = Place(file, jpath);
  if (!list.is_array()) Fail(at + ": expected an array of components");
  for (size_t i = 0; i < list.size(); ++i) {
    const Json& c = list[i];
    std::string cpath = jpath + "/" + std::to_string(i);
    if (!c.is_object() || !c.contains("type") || !c["type"].is_string())
      Fail(file + ": at " + cpath + ": expected a component {\"type\": \"Name\", fields...}");
    std::string typeName = c["type"].get<std::string>();
    const TypeInfo* type = TypeRegistry::Find(typeName);
    if (!type) Fail(file + ": at " + cpath + "/type: unknown component type " + Quote(typeName));
    if (!type->create) Fail(file + ": at " + cpath + "/type: component type " + Quote(typeName) + " is abstract");
    auto comp = type->create();
    // Taken before the move, which leaves comp without the component; the object owns it from then
    // on.
    Component* raw = comp.get();
    o.Attach(std::move(comp), false);
    if (c.contains("enabled")) {
      if (!c["enabled"].is_boolean()) Fail(file + ": at " + cpath + "/enabled: expected true or false");
      raw->enabled_ = c["enabled"].get<bool>();
    }
    ApplyFields(*raw, c, scope, cpath, true);
  }
}

// Fields the entry does not name keep what they have: the defaults of a new component, or the
// template's values under an override.
void SceneLoader::ApplyFields(Component& c, const Json& entry, Scope& scope, const std::string& jpath,
                              bool skipReserved) {
  const TypeInfo& type = c.Type();
  for (auto it = entry.begin(); it != entry.end(); ++it) {
    const std::string& key = it.key();
    if (skipReserved && (key == "type" || key == "enabled")) continue;
    const TypeInfo* owner = nullptr;
    const FieldInfo* f = type.FindField(key, &owner);
    if (!f) Fail(PlaceOf(scope.file, jpath, key) + ": " + type.name + " has no field " + Quote(key));
    try {
      // The field may be declared by a base type, so cast first turns the component into a pointer
      // to the type that owns the field, as read expects.
      f->read(owner->cast(&c), it.value(), scope.ctx);
    } catch (const FieldError& e) {
      Fail(PlaceOf(scope.file, jpath, key) + ": " + e.what());
    }
  }
}

void SceneLoader::ApplyOverrides(Object& root, const Json& overrides, Scope& scope, const std::string& jpath) {
  const std::string& file = scope.file;
  const std::string at = Place(file, jpath);
  if (!overrides.is_object()) Fail(at + ": expected an object of child path to changes");
  for (auto it = overrides.begin(); it != overrides.end(); ++it) {
    const std::string& path = it.key();
    std::string opath = jpath + "/" + path;
    // An empty key means the root itself, so {"": {"active": false}} changes the template's top
    // object.
    Transform* t = path.empty() ? &root.transform() : root.transform().Find(path);
    if (!t) Fail(file + ": at " + opath + ": the template has no child " + Quote(path));
    Object& target = t->gameObject();
    const Json& patch = it.value();
    if (!patch.is_object()) Fail(file + ": at " + opath + ": expected an object of changes");
    for (auto k = patch.begin(); k != patch.end(); ++k)
      if (!kPatchKeys.contains(k.key())) Fail(file + ": at " + opath + "/" + k.key() + ": unknown key of an override");
    // Passes true for any target, root or child, because it already has a name that a patch may
    // replace.
    ApplyObjectKeys(target, patch, scope, opath, true);
    if (patch.contains("components")) {
      const Json& comps = patch["components"];
      if (!comps.is_object()) Fail(file + ": at " + opath + "/components: expected {\"Type\": {fields}}");
      for (auto c = comps.begin(); c != comps.end(); ++c) {
        Component* comp = target.GetComponentByTypeName(c.key());
        std::string cpath = opath + "/components/" + c.key();
        if (!comp) Fail(file + ": at " + cpath + ": " + Quote(target.name()) + " has no component " + Quote(c.key()));
        if (!c.value().is_object()) Fail(file + ": at " + cpath + ": expected an object of field values");
        if (c.value().contains("enabled")) {
          if (!c.value()["enabled"].is_boolean()) Fail(file + ": at " + cpath + "/enabled: expected true or false");
          comp->enabled_ = c.value()["enabled"].get<bool>();
        }
        ApplyFields(*comp, c.value(), scope, cpath, true);
      }
    }
  }
}

}  // namespace engine

namespace engine {

namespace {
// The runtime's scene control loads scene files through this.
class SceneFiles : public SceneFileLoader {
 public:
  bool Resolve(Runtime& rt, std::string_view nameOrPath, std::string& path, std::string& name,
               std::string& error) const override {
    // A new loader for each call keeps this object without state, so one const instance can serve
    // all runtimes.
    SceneLoader loader(rt);
    if (loader.ResolveScene(nameOrPath, path, name)) return true;
    error = loader.error();
    return false;
  }
  bool Build(Runtime& rt, const std::string& path, std::vector<Object*>& staged, std::string& error) const override {
    SceneLoader loader(rt);
    if (loader.BuildSceneFile(path, staged)) return true;
    error = loader.error();
    return false;
  }
};

const SceneFiles kSceneFiles;
// The variable exists to run the lambda during static initialisation. It must stay below
// kSceneFiles, whose address it hands out.
const bool kSceneFilesSet = [] {
  SceneControl::SetFileLoader(&kSceneFiles);
  return true;
}();
}  // namespace

}  // namespace engine
