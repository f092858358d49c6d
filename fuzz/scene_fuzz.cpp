// Scene and template files: parsed and built staged, then removed, as a scene load or a
// template copy does. A scene has "objects"; anything else is read as a template.

#include "engine/core/json_text.hpp"
#include "engine/core/ref.hpp"
#include "engine/scene/scene_loader.hpp"
#include "fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  engine::Runtime& rt = fuzzing::Engine();
  std::string error;
  auto doc = engine::ParseJsonText(fuzzing::Text(data, size), "fuzz.json", &error);
  if (!doc) return 0;
  engine::SceneLoader loader(rt);
  std::vector<engine::Object*> staged;
  bool built = false;
  if (doc->is_object() && doc->contains("objects")) {
    built = loader.BuildScene(*doc, "fuzz.json", staged);
  } else {
    engine::Template t("fuzz", std::make_shared<const nlohmann::json>(std::move(*doc)));
    built = loader.BuildTemplate(t, nullptr, staged) != nullptr;
  }
  if (built) {
    std::vector<engine::Ref<engine::Object>> refs(staged.begin(), staged.end());
    for (auto& r : refs)
      if (r) rt.DestroyImmediate(r.get());
  }
  return 0;
}
