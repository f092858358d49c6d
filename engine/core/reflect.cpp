/*
 * Looks up component types, and their fields and operations, by name. FindField and FindOp climb
 * from a type through its base links, so the nearest declaration wins. The registry holds plain
 * pointers to type tables it does not own, so a table must outlive its registration.
 */
#include "engine/core/reflect.hpp"

#include <map>

#include "engine/core/log.hpp"

namespace engine {

const FieldInfo* TypeInfo::FindField(std::string_view n, const TypeInfo** owner) const {
  for (const TypeInfo* t = this; t; t = t->base)
    for (const auto& f : t->fields)
      if (f.name == n) {
        // The field's functions expect the address of the type that declares it, so a caller needs
        // that type's cast.
        if (owner) *owner = t;
        return &f;
      }
  return nullptr;
}

const OpInfo* TypeInfo::FindOp(std::string_view n) const {
  for (const TypeInfo* t = this; t; t = t->base)
    for (const auto& o : t->ops)
      if (o.name == n) return &o;
  return nullptr;
}

std::vector<std::pair<const TypeInfo*, const FieldInfo*>> TypeInfo::AllFields() const {
  std::vector<const TypeInfo*> chain;
  for (const TypeInfo* t = this; t; t = t->base) chain.insert(chain.begin(), t);
  std::vector<std::pair<const TypeInfo*, const FieldInfo*>> out;
  for (const TypeInfo* t : chain)
    for (const auto& f : t->fields) {
      // a derived declaration of the same name replaces the base's
      std::erase_if(out, [&](auto& p) { return p.second->name == f.name; });
      // Base fields speed, name and derived fields speed, size give name, speed, size, with speed
      // the derived one.
      out.emplace_back(t, &f);
    }
  return out;
}

bool TypeInfo::IsA(const TypeInfo& other) const {
  for (const TypeInfo* t = this; t; t = t->base)
    if (t == &other) return true;
  return false;
}

namespace {
std::map<std::string, const TypeInfo*, std::less<>>& Table() {
  // Built on first use, since static registrars in other .cpp files may run before this file's own
  // statics.
  static std::map<std::string, const TypeInfo*, std::less<>> table;
  return table;
}
}  // namespace

void TypeRegistry::Register(const TypeInfo* info) {
  auto [it, inserted] = Table().emplace(info->name, info);
  // On a clash the first table stays.
  if (!inserted && it->second != info) LogError("component type " + info->name + " registered twice");
}

const TypeInfo* TypeRegistry::Find(std::string_view name) {
  auto it = Table().find(name);
  return it == Table().end() ? nullptr : it->second;
}

std::vector<const TypeInfo*> TypeRegistry::All() {
  std::vector<const TypeInfo*> out;
  for (auto& [k, v] : Table()) out.push_back(v);
  return out;
}

}  // namespace engine
