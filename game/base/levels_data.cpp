#include "game/base/levels_data.hpp"

#include <algorithm>
#include <set>

#include "engine/core/json_text.hpp"
#include "engine/core/log.hpp"
#include "engine/scene/resources.hpp"

namespace game {

namespace {
// Every scene that loads the catalogue reads it again: say each line once per run.
void SayOnce(const std::string& line) {
  static std::set<std::string> said;
  if (said.insert(line).second) engine::LogError(line);
}

// Bullets become icons and a summed count: out of bounds, they would fill memory or
// overflow. Such a level gets the nearest sound numbers and the line says so.
void LimitAmmo(LevelsData& data, const std::string& file) {
  for (size_t i = 0; i < data.levels.size(); ++i) {
    Level& lv = data.levels[i];
    const int64_t regular = lv.regularAmmo, gold = lv.goldAmmo;
    if (regular >= 0 && gold >= 0 && regular + gold <= Level::kMaxAmmo) continue;
    lv.regularAmmo = static_cast<int32_t>(std::clamp<int64_t>(regular, 0, Level::kMaxAmmo));
    lv.goldAmmo = static_cast<int32_t>(std::clamp<int64_t>(gold, 0, Level::kMaxAmmo - lv.regularAmmo));
    std::string line = file + ": levels: [" + std::to_string(i) + "]: regularAmmo " + std::to_string(regular) +
                       " and goldAmmo " + std::to_string(gold) + " must be 0 or more and together at most " +
                       std::to_string(Level::kMaxAmmo) + "; the level gets " + std::to_string(lv.regularAmmo) +
                       " and " + std::to_string(lv.goldAmmo);
    SayOnce(line);
    data.problems.push_back(std::move(line));
  }
}
}  // namespace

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
      SayOnce(file + ": levels: [" + std::to_string(i) + "]: " + why + "; that level has no content");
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
  LimitAmmo(*data, file);
  data->assetName = name;
  return data;
}

int32_t RateStars(int32_t ammoLeft, int32_t regularAmmo) {
  if (ammoLeft >= regularAmmo) return 3;
  if (ammoLeft >= 2) return 2;
  return 1;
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
