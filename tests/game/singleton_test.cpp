// Scene singletons: the first copy wins and survives loads; Instance finds or makes one.

#include "game/base/game_manager.hpp"
#include "game/sound/sound_manager.hpp"
#include "game/progress/player_data.hpp"
#include "game_fixture.hpp"

namespace {

using game::GameManager;
using game_testing::GameTest;

TEST_F(GameTest, SecondCopyInASceneRemovesItselfAndTheFirstSurvivesReloads) {
  LoadScene("two_managers");
  GameManager* first = GameManager::Instance();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->gameObject().name(), "Settings");
  // Gone the moment it was created, before any frame.
  EXPECT_TRUE(rt->FindObject("Settings (copy)") == nullptr);
  EXPECT_TRUE(first->TestMode);
  EXPECT_FLOAT_EQ(first->defaultFixedDeltaTime, 0.02f);
  EXPECT_TRUE(first->gameObject().persistent());

  Frames(1);
  EXPECT_EQ(rt->FindAll<GameManager>().size(), 1u);
  EXPECT_EQ(engine::Time::targetFrameRate(), 60);

  // Loading the same scene again: both new copies go, the first one stays in force.
  LoadScene("two_managers");
  Frames(1);
  ASSERT_EQ(rt->FindAll<GameManager>().size(), 1u);
  EXPECT_EQ(GameManager::Instance(), first);
  EXPECT_TRUE(first->TestMode);
}

TEST_F(GameTest, InstanceMakesOneObjectNamedAfterTheClass) {
  game::PlayerData* pd = game::PlayerData::Instance();
  ASSERT_NE(pd, nullptr);
  EXPECT_EQ(pd->gameObject().name(), "PlayerData");
  EXPECT_TRUE(pd->gameObject().persistent());
  EXPECT_EQ(game::PlayerData::Instance(), pd);
  game::SoundManager* sm = game::SoundManager::Instance();
  EXPECT_EQ(sm->gameObject().name(), "SoundManager");
  EXPECT_EQ(game::SoundManager::Instance(), sm);
  Frames(1);
  EXPECT_EQ(rt->FindAll<game::PlayerData>().size(), 1u);
  EXPECT_EQ(rt->FindAll<game::SoundManager>().size(), 1u);
  // One made on demand has no catalogue.
  EXPECT_EQ(GameManager::Instance()->LevelCount(), 0);
}

TEST_F(GameTest, InstanceMakesANewOneOnceTheRecordedObjectIsDestroyed) {
  GameManager* first = GameManager::Instance();
  engine::Ref<engine::Object> firstObject(&first->gameObject());
  engine::Destroy(&first->gameObject());
  // Queued for the end of the frame already counts as gone.
  GameManager* second = GameManager::Instance();
  ASSERT_NE(second, nullptr);
  EXPECT_NE(&second->gameObject(), firstObject.get());
  Frames(1);
  EXPECT_FALSE(firstObject);
  EXPECT_EQ(GameManager::Instance(), second);
  EXPECT_EQ(rt->FindAll<GameManager>().size(), 1u);
}

}  // namespace
