#include "game/core/levels_data.hpp"

#include <set>

#include "engine/core/json_text.hpp"
#include "engine/core/log.hpp"
#include "engine/scene/resources.hpp"

namespace game {

std::shared_ptr<const LevelsData> LevelsData::Load(const std::string& name, std::string* error) {
  auto fail = [&](std::string why) -> std::shared_ptr<const LevelsData> {
    if (error) *error = std::move(why);
    return nullptr;
  };
  const std::string file = name.ends_with(".json") ? name : name + ".json";
  auto text = engine::Resources::LoadText(file);
  if (!text)
    return fail("level catalogue \"" + name + "\" not found (looked for " +
                engine::Resources::AssetPath(file).string() + ")");
  std::string why;
  std::optional<engine::Json> parsed = engine::ParseJsonText(*text, file, &why);
  if (!parsed) return fail(why);
  engine::Json& j = *parsed;
  // One level whose content is missing or broken must not take the menus and every other
  // level with it: that entry keeps no content (the level scene says so when it starts).
  if (j.is_object() && j.contains("levels") && j["levels"].is_array()) {
    engine::Json& levels = j["levels"];
    for (size_t i = 0; i < levels.size(); ++i) {
      engine::Json& entry = levels[i];
      if (!entry.is_object() || !entry.contains("sceneTemplate") ||
          !entry["sceneTemplate"].is_string())
        continue;
      std::string why;
      if (engine::Resources::LoadTemplate(entry["sceneTemplate"].get<std::string>(), &why))
        continue;
      // Every scene that loads the catalogue reads it again: say it once per run.
      static std::set<std::string> said;
      std::string line = file + ": levels: [" + std::to_string(i) + "]: " + why +
                         "; that level has no content";
      if (said.insert(line).second) engine::LogError(line);
      entry["sceneTemplate"] = nullptr;
    }
  }
  auto data = std::make_shared<LevelsData>();
  engine::ReadContext ctx;
  ctx.file = file;
  try {
    engine::FieldCodec<LevelsData>::Read(j, *data, ctx);
  } catch (const engine::FieldError& e) {
    return fail(file + ": " + e.what());
  }
  if (data->levels.empty())
    return fail(file + ": the catalogue lists no level; it needs at least one");
  data->assetName = name;
  return data;
}

}  // namespace game

void engine::FieldCodec<std::shared_ptr<const game::LevelsData>>::Read(
    const Json& j, std::shared_ptr<const game::LevelsData>& v, ReadContext&) {
  if (j.is_null()) {
    v.reset();
    return;
  }
  if (!j.is_string()) ThrowExpected("the name of a level catalogue asset", j);
  std::string error;
  v = game::LevelsData::Load(j.get<std::string>(), &error);
  if (!v) throw FieldError(error);
}
