#pragma once
// Scatters a fixed, seeded set of copies of one decoration behind the play plane, each
// with its own opacity, grey level and size. The seed makes the layout the same on
// every run.

#include <cstdint>

#include "engine/core/reflect.hpp"

namespace game {

// An axis-aligned area of the play plane.
struct SpawnRect {
  float xMin = 0, yMin = 0, xMax = 0, yMax = 0;

  static void Describe(engine::RecordBuilder<SpawnRect>& b) {
    b.Field("xMin", &SpawnRect::xMin)
        .Field("yMin", &SpawnRect::yMin)
        .Field("xMax", &SpawnRect::xMax)
        .Field("yMax", &SpawnRect::yMax);
  }
};

class BackgroundSpawner : public engine::Behaviour {
  RICO_COMPONENT(BackgroundSpawner, engine::Behaviour)
 public:
  engine::Template backgroundTemplate;
  int32_t numberOfObjects = 50;
  int32_t sortingOrder = -4;
  float minAlpha = 0.7f, maxAlpha = 0.9f;
  float minBrightness = 0.5f, maxBrightness = 0.8f;
  float minSize = 1, maxSize = 1.5f;
  float ZOffset = 10;  // depth of the copies behind the spawner
  int32_t seed = 2;
  SpawnRect bounds;  // set at the start to the area every level shares

  // The latest copy.
  engine::Vec3 pos{};
  engine::Ref<engine::Object> obj;
  float fAlpha = 0, fBrightness = 0, fSize = 0;
  engine::Color newColor;

  void OnStart() override;

  static void Describe(engine::TypeBuilder<BackgroundSpawner>& t) {
    t.Field("backgroundTemplate", &BackgroundSpawner::backgroundTemplate)
        .Field("numberOfObjects", &BackgroundSpawner::numberOfObjects)
        .Field("sortingOrder", &BackgroundSpawner::sortingOrder)
        .Field("minAlpha", &BackgroundSpawner::minAlpha)
        .Field("maxAlpha", &BackgroundSpawner::maxAlpha)
        .Field("minBrightness", &BackgroundSpawner::minBrightness)
        .Field("maxBrightness", &BackgroundSpawner::maxBrightness)
        .Field("minSize", &BackgroundSpawner::minSize)
        .Field("maxSize", &BackgroundSpawner::maxSize)
        .Field("ZOffset", &BackgroundSpawner::ZOffset)
        .Field("seed", &BackgroundSpawner::seed)
        .Field("bounds", &BackgroundSpawner::bounds);
  }
};

}  // namespace game
