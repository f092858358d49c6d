#include "game/view/background_spawner.hpp"

#include "engine/core/log.hpp"
#include "engine/core/object.hpp"
#include "engine/core/random.hpp"
#include "engine/render/sprite_drawer.hpp"
#include "engine/scene/instantiate.hpp"

namespace game {

RICO_REGISTER(BackgroundSpawner)

void BackgroundSpawner::OnStart() {
  // Seeds the shared generator: the layout, and every later draw in the scene until
  // something seeds it again, is the same on each run.
  engine::Random::InitState(static_cast<uint32_t>(seed));
  bounds = SpawnRect{-10, -15, 10, 20};
  if (numberOfObjects <= 0) return;
  if (!backgroundTemplate) {
    engine::LogWarning(gameObject().Path() + ": BackgroundSpawner has no backgroundTemplate; " +
                       std::to_string(numberOfObjects) + " decorations are not placed");
    return;
  }

  const float z = transform().position().z + ZOffset;
  for (int32_t i = 0; i < numberOfObjects; ++i) {
    float x = engine::Random::Range(bounds.xMin, bounds.xMax);
    float y = engine::Random::Range(bounds.yMin, bounds.yMax);
    pos = {x, y, z};
    engine::Object* copy = engine::Instantiate(backgroundTemplate, &transform());
    if (!copy) return;  // the copy failed and said why; the next would fail alike
    obj = copy;
    // Under the spawner the copy's local rotation is the template's own; keep it in
    // the world.
    copy->transform().SetPositionAndRotation(pos, copy->transform().localRotation());

    auto* sprite = copy->GetComponent<engine::SpriteDrawer>();
    if (!sprite) continue;
    sprite->sortingOrder = sortingOrder;
    fAlpha = engine::Random::Range(minAlpha, maxAlpha);
    fBrightness = engine::Random::Range(minBrightness, maxBrightness);
    fSize = engine::Random::Range(minSize, maxSize);
    newColor = engine::Color{fBrightness, fBrightness, fBrightness, fAlpha};
    sprite->color = newColor;
    copy->transform().SetLocalScale({fSize, fSize, fSize});
  }
}

}  // namespace game
