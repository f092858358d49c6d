#pragma once
// The level catalogue: every level in play order with its content and its bullets. It is
// a data asset (assets/levels/catalogue.json), not a scene object; GameManager's
// `levelsData` names it. The array index is the level number held in curLevel.
//
//   {"levels": [{"name": "1", "picture": "art/ui/level_tile.svg",
//                "sceneTemplate": "levels/level01", "regularAmmo": 3, "goldAmmo": 1}]}

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/reflect.hpp"

namespace game {

struct Level {
  // Bullets per level, regular and gold together: each is an icon on screen.
  static constexpr int32_t kMaxAmmo = 50;

  std::string name;                // shown by nobody; for the level designer
  std::string picture;             // image asset
  engine::Template sceneTemplate;  // the whole content of the level
  int32_t regularAmmo = 0;
  int32_t goldAmmo = 0;

  static void Describe(engine::RecordBuilder<Level>& b) {
    b.Field("name", &Level::name)
        .Field("picture", &Level::picture)
        .Field("sceneTemplate", &Level::sceneTemplate)
        .Field("regularAmmo", &Level::regularAmmo)
        .Field("goldAmmo", &Level::goldAmmo);
  }
};

struct LevelsData {
  std::vector<Level> levels;
  std::string assetName;  // what it was loaded as; not part of the file
  // What Load found out of bounds and set right, one line each (also logged).
  std::vector<std::string> problems;

  static void Describe(engine::RecordBuilder<LevelsData>& b) {
    b.Field("levels", &LevelsData::levels);
  }

  // Reads an asset by name ("levels/catalogue" is assets/levels/catalogue.json). Null,
  // with the reason in *error, when it is missing, malformed or lists no level.
  static std::shared_ptr<const LevelsData> Load(const std::string& name, std::string* error);
};

// The rating of a win: 3 with at least the regular bullets left, 2 with two or more
// left, else 1. The result screen and the solution runs share it.
int32_t RateStars(int32_t ammoLeft, int32_t regularAmmo);

}  // namespace game

// A catalogue field is written in scene files as the asset's name.
template <>
struct engine::FieldCodec<std::shared_ptr<const game::LevelsData>> {
  static void Read(const Json& j, std::shared_ptr<const game::LevelsData>& v, ReadContext& ctx);
  static Json Write(const std::shared_ptr<const game::LevelsData>& v, WriteContext&) {
    return v ? Json(v->assetName) : Json(nullptr);
  }
};
