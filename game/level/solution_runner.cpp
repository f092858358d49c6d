/*
 * Plays a solution file against a live level, and checks catalogue levels without playing them.
 * Solution reads and validates the shots; SolutionRunner then waits for the level to become
 * active, presses and releases the pointer at the given times, and on a win, a loss or a timeout
 * prints one JSON line and asks the app to quit. TryLevelContent builds a level's template, counts
 * its enemies and takes it down again. CheckLevels does this for the whole catalogue and collects
 * the faults as text.
 */
#include "game/level/solution_runner.hpp"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "engine/app/app.hpp"
#include "engine/core/json_text.hpp"
#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/scene/resources.hpp"
#include "engine/scene/scene_loader.hpp"
#include "game/base/game_manager.hpp"
#include "game/explosives/cannon.hpp"
#include "game/level/level_manager.hpp"
#include "game/level/mechanism_check.hpp"
#include "game/level/scripted_finger.hpp"
#include "game/progress/player_data.hpp"
#include "game/ragdoll/ragdoll.hpp"
#include "game/ragdoll/ragdoll_spawner.hpp"

namespace game {

RICO_REGISTER(SolutionRunner)

namespace {
// The %g format drops trailing zeros: 1.5 is printed as "1.5", where std::to_string would give
// "1.500000".
std::string Seconds(float s) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", static_cast<double>(s));
  return buf;
}
}  // namespace

bool Solution::Load(const std::string& path, Solution& out, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (error) *error = path + ": file not found";
    return false;
  }
  // The extra parentheses around the first argument keep the line from being read as a function
  // declaration.
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return Parse(text, path, out, error);
}

bool Solution::Parse(std::string_view text, const std::string& path, Solution& out, std::string* error) {
  std::string err;
  auto data = engine::ParseJsonText(text, path, &err);
  if (!data) {
    if (error) *error = err;
    return false;
  }
  engine::ReadContext ctx;
  ctx.file = path;
  try {
    // The fields are read straight into out, and the checks below run afterwards, so out may hold
    // refused data when this function returns false.
    engine::FieldCodec<Solution>::Read(*data, out, ctx);
  } catch (const engine::FieldError& e) {
    if (error) *error = path + ": " + e.what();
    return false;
  }
  if (out.shots.size() > Solution::kMaxShots) {
    if (error)
      *error = path + ": shots: " + std::to_string(out.shots.size()) + " shots; a solution has at most " +
               std::to_string(Solution::kMaxShots);
    return false;
  }
  // Testing for "not in range" makes a NaN time fail too.
  for (size_t i = 0; i < out.shots.size(); ++i)
    if (!(out.shots[i].at >= 0 && out.shots[i].at <= Solution::kMaxShotSeconds)) {
      // A far time would keep the run waiting for it, headless, for ever.
      if (error)
        *error = path + ": shots[" + std::to_string(i) + "]: at " + Seconds(out.shots[i].at) +
                 ": a shot is fired 0 to " + std::to_string(static_cast<int>(Solution::kMaxShotSeconds)) +
                 " seconds after the level starts";
      return false;
    }
  // Equal times are allowed: the runner presses the second shot on a later update, once the first
  // has been released.
  for (size_t i = 1; i < out.shots.size(); ++i)
    if (out.shots[i].at < out.shots[i - 1].at) {
      if (error) *error = path + ": shots[" + std::to_string(i) + "]: shots must be in time order";
      return false;
    }
  return true;
}

void SolutionRunner::OnUpdate() {
  if (finished_) {
    // Unscaled time lets the hold run out even when the game clock is slowed or stopped.
    heldFor_ += engine::Time::unscaledDeltaTime();
    if (heldFor_ + 1e-6 >= holdAfterResult) engine::RequestQuit(0);
    return;
  }
  // Game time stands still while the level is paused (a shot aimed at the pause
  // button): the run gives up on a clock of its own instead of waiting for ever.
  realTime_ += engine::Time::unscaledDeltaTime();
  const double lastAt = solution.shots.empty() ? 0 : solution.shots.back().at;
  // With a last shot at 10 s and settleSeconds of 5, the run gives up after 2 * 15 + 5 = 35 real
  // seconds. The clock starts with the runner's first update, so a level that never becomes active
  // is given up as well.
  if (realTime_ > 2 * (lastAt + settleSeconds) + 5) {
    engine::LogError("solution run: level " + std::to_string(level) +
                     " stopped its clock (paused?); giving up");
    Finish();
    return;
  }
  LevelManager* lm = LevelManager::Instance();
  if (!lm) return;
  if (!started_) {
    // Shot times count from the first update on which the level is active, so loading does not use
    // them up.
    if (!lm->Active()) return;
    started_ = true;
    startTime_ = engine::Time::time();
  }
  double t = engine::Time::time() - startTime_;
  // A negative releaseAt_ means the finger is up. An update makes at most one pointer move, and a
  // pending release goes before the next press, so the input layer never gets both in one update.
  // The 1e-6 keeps rounding from delaying an action by a frame.
  if (releaseAt_ >= 0 && t + 1e-6 >= releaseAt_) {
    ScriptedFinger::Release(releasePoint_);
    releaseAt_ = -1;
  } else if (releaseAt_ < 0 && next_ < solution.shots.size() && t + 1e-6 >= solution.shots[next_].at) {
    const SolutionShot& s = solution.shots[next_++];
    ScriptedFinger::Press(s.aim);
    releasePoint_ = s.aim;
    releaseAt_ = t + releaseAfter;
  }
  // The last shot is done only when its release has been sent. After that the level has until
  // settleSeconds past the last shot's time; if it is still undecided then, the result shows
  // neither won nor lost.
  bool shotsDone = next_ >= solution.shots.size() && releaseAt_ < 0;
  // A win shows its result 2 s after the last kill; wait for that so the run ends where
  // a player would see the result screen.
  if (lm->GameOver() || (lm->Completed() && !lm->IsInvoking("ShowResult")) ||
      (shotsDone && t > lastAt + settleSeconds))
    Finish();
}

// The run can be given up before any level scene exists, so the controller is tested for null
// throughout.
void SolutionRunner::Finish() {
  finished_ = true;
  LevelManager* lm = LevelManager::Instance();
  GameManager* gm = GameManager::Instance();
  // The runner's level counts from 1 and GetLevel from 0.
  const Level* lv = gm ? gm->GetLevel(level - 1) : nullptr;
  bool won = lm && lm->Completed();
  int ammo = lm ? lm->CurAmmo() : 0;
  // Stars are rated only for a win, from the bullets left against the regular ones. Seconds are
  // rounded to thousandths: 12.34567 becomes 12.346.
  nlohmann::json j = {{"level", level},
                      {"won", won},
                      {"lost", lm && lm->GameOver()},
                      {"stars", won && lv ? RateStars(ammo, lv->regularAmmo) : 0},
                      {"ammoLeft", ammo},
                      {"enemiesAlive", lm ? lm->EnemiesAlive() : 0},
                      {"seconds", std::round((engine::Time::time() - startTime_) * 1000) / 1000}};
  result_ = j.dump();
  std::printf("%s\n", result_.c_str());
  std::fflush(stdout);
  // With a hold time set, OnUpdate asks for the quit later, once the result has been on screen
  // long enough.
  if (holdAfterResult <= 0) engine::RequestQuit(0);
}

// An empty return value means the content was built; otherwise it holds the reason. The enemy
// count includes figures that spawners or cannons will bring in later, so a level whose only enemy
// comes out of a cannon still counts 1.
std::optional<std::string> TryLevelContent(const Level& lv, int& enemies,
                                           std::vector<std::string>* mechanismProblems) {
  enemies = 0;
  if (!lv.sceneTemplate) return "no sceneTemplate";
  engine::Runtime& rt = engine::Runtime::Current();
  engine::SceneLoader loader(rt);
  std::vector<engine::Object*> staged;
  engine::Object* root = loader.BuildTemplate(lv.sceneTemplate, nullptr, staged);
  if (!root) return loader.error();
  for (Ragdoll* r : root->GetComponentsInChildren<Ragdoll>(true))
    if (r->gameObject().CompareTag("Enemy") && r->gameObject().activeSelf()) ++enemies;
  // A hanging enemy that its spawner hangs up as the level starts.
  for (RagdollSpawner* s : root->GetComponentsInChildren<RagdollSpawner>(true))
    if (s->autoSpawn && s->gameObject().activeSelf() && TemplateTag(s->ragdollTemplate) == "Enemy") ++enemies;
  // An enemy that a figure cannon fires during the level: it counts once it is out.
  for (Cannon* c : root->GetComponentsInChildren<Cannon>(true))
    if (c->enabled() && c->gameObject().activeSelf() && c->shotsNumber != 0 &&
        TemplateTag(c->objectTemplate) == "Enemy" && TemplateHas(c->objectTemplate, "Ragdoll"))
      ++enemies;
  // This has to run before the staged objects are destroyed below, because it reads the built
  // tree.
  if (mechanismProblems) *mechanismProblems = CheckMechanisms(*root);
  // Destroying one staged object can take others in the list with it, so each reference is tested
  // before use.
  std::vector<engine::Ref<engine::Object>> refs(staged.begin(), staged.end());
  for (auto& r : refs)
    if (r) rt.DestroyImmediate(r.get());
  return std::nullopt;
}

// Faults are gathered across all levels instead of stopping at the first. The bullet counts are
// added in 64 bits, so two large values cannot overflow.
std::vector<std::string> CheckLevels(const std::string& catalogue) {
  std::vector<std::string> problems;
  std::string err;
  auto data = LevelsData::Load(catalogue, &err);
  // An unreadable catalogue gives a list with just the loading error.
  if (!data) return {err};
  problems = data->problems;  // bullet counts out of bounds, set right for play
  for (size_t i = 0; i < data->levels.size(); ++i) {
    const Level& lv = data->levels[i];
    std::string where = "level " + std::to_string(i + 1) + " (" + (lv.name.empty() ? "unnamed" : lv.name) + ")";
    if (lv.regularAmmo < 0 || lv.goldAmmo < 0 || int64_t{lv.regularAmmo} + lv.goldAmmo < 1)
      problems.push_back(where + ": needs at least one bullet (regularAmmo " + std::to_string(lv.regularAmmo) +
                         ", goldAmmo " + std::to_string(lv.goldAmmo) + ")");
    int enemies = 0;
    std::vector<std::string> mechanisms;
    if (auto why = TryLevelContent(lv, enemies, &mechanisms)) {
      problems.push_back(where + ": " + *why);
      // Content that was not built has 0 enemies, and going on would add a misleading second fault
      // about a missing enemy.
      continue;
    }
    if (enemies == 0) problems.push_back(where + ": no figure tagged \"Enemy\"; the level could never be won");
    for (const std::string& p : mechanisms) problems.push_back(where + ": " + p);
  }
  return problems;
}

}  // namespace game
