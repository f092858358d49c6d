#pragma once
// Delayed calls by name and timed sequences, each owned by a component, plus
// free-standing delayed actions (the tween-style "call this in t seconds").
// Entries of a component die with it; stopping is deferred while a sequence runs.
// Each component keeps a list of its own entries, so what is done to one component's
// entries (stop, cancel, its removal) costs what that component owns, not what runs.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/ref.hpp"
#include "engine/core/sequence.hpp"

namespace engine {

class Component;
class Object;
struct ScheduledTask;

// Handle to a free-standing delayed action; Kill cancels it if still pending.
class DelayHandle {
 public:
  DelayHandle() = default;
  explicit DelayHandle(std::shared_ptr<bool> killed) : killed_(std::move(killed)) {}
  void Kill() {
    if (killed_) *killed_ = true;
  }
  bool Pending() const { return killed_ && !*killed_ && killed_.use_count() > 1; }

 private:
  std::shared_ptr<bool> killed_;
};

class Scheduler {
 public:
  Scheduler();
  ~Scheduler();

  void Invoke(Component& owner, std::string op, double delay, double period = -1);
  void CancelInvoke(const Component& owner, std::string_view op);  // empty op: all
  bool IsInvoking(const Component& owner, std::string_view op) const;

  bool Start(Component& owner, std::string name, Sequence seq);
  void Stop(const Component& owner, std::string_view name);  // empty name: all
  bool IsRunning(const Component& owner, std::string_view name) const;

  // Runs fn after `seconds` of game time (or real time). With a linked object the call
  // is dropped if the object is gone by then.
  DelayHandle After(double seconds, std::function<void()> fn, bool realTime = false,
                    Object* link = nullptr);

  // Frame phases.
  void RunDue();
  void RunAfterStep();
  void RunEndOfFrame();
  // The owner is being destroyed: its sequences and delayed calls end now.
  void OwnerGone(const Component& owner);
  // The owner's object went inactive: its sequences stop (delayed calls go on).
  void OwnerDeactivated(const Component& owner);
  size_t sequenceCount() const;
  size_t delayedCount() const;
  // A component is being freed: its entries forget it (they read as ownerless).
  static void Orphan(Component& owner);
  // Drops ended entries from the run lists (between passes; the frame calls it last).
  void Compact();

 private:
  struct SeqEntry;
  struct CallEntry;
  struct ActionEntry;
  enum class Phase { Due, Step, EndOfFrame };
  void RunSequences(Phase phase);
  bool Ready(const SeqEntry& e, Phase phase) const;
  void Advance(SeqEntry& e);
  static void Remember(SeqEntry& e);
  // An owner's list of its entries, in the order they were made.
  static void Link(ScheduledTask& t, Component& owner);
  static void Unlink(ScheduledTask& t);
  // Ends an entry: off its owner's list; a sequence's frame goes at the next Sweep.
  void Kill(ScheduledTask& t);
  void Sweep();

  std::vector<std::unique_ptr<SeqEntry>> seqs_;
  std::vector<std::unique_ptr<CallEntry>> calls_;
  std::vector<std::unique_ptr<ActionEntry>> actions_;
  std::vector<SeqEntry*> dying_;  // ended sequences whose frames are not yet destroyed
  size_t deadSeqs_ = 0;           // ended entries still in seqs_ and calls_
  size_t deadCalls_ = 0;
  unsigned long long nextId_ = 0;  // start order of sequences
  int running_ = 0;  // nesting depth of passes; sweeping waits until 0
};

// Free-standing delayed action on the running engine.
DelayHandle DelayedCall(float seconds, std::function<void()> fn, bool realTime = false);

}  // namespace engine
