/*
 * Runs coroutine sequences, named delayed calls and free callbacks against the current runtime's
 * clock. An awaited wait is stamped into the coroutine's promise, Remember copies it to the entry,
 * and each phase pass resumes the entries that Ready accepts. Removal comes in stages: Kill marks
 * and unlinks, Sweep destroys coroutine frames, Compact frees entries. The last two do nothing
 * while running_ is above zero, so code called from a pass can start or stop work without freeing
 * what the pass stands on. Owners are held weakly, and also list their own entries so that
 * stopping by owner needs no full scan.
 */
#include "engine/core/scheduler.hpp"

#include <algorithm>
#include <utility>

#include "engine/core/log.hpp"
#include "engine/core/object.hpp"
#include "engine/core/reflect.hpp"
#include "engine/core/runtime.hpp"

namespace engine {

namespace {
// Float sums of frame times drift; a wait of 3 s must not miss its frame by 1e-12.
constexpr double kTimeSlack = 1e-7;

TimeState& Clock() { return Runtime::Current().time(); }

// The counts are recorded for every kind; Ready compares them so that a wait for the next frame or
// step cannot end in the one it began in.
void Stamp(Sequence::Handle h, WaitKind kind, double until = 0) {
  auto& w = h.promise().wait;
  w.kind = kind;
  w.until = until;
  w.frame = Clock().frameCount;
  w.step = Clock().stepCount;
  w.pred = nullptr;
}
}  // namespace

// ---------------------------------------------------------------- waits

void Sequence::promise_type::unhandled_exception() {
  // Returning from here takes the coroutine to its final suspend point, so it counts as done and a
  // sequence awaiting it carries on.
  LogError("a timed sequence threw an exception; it ends here");
}

void WaitSeconds::await_suspend(Sequence::Handle h) const {
  Stamp(h, WaitKind::GameSeconds, Clock().time + seconds);
}
void WaitRealSeconds::await_suspend(Sequence::Handle h) const {
  Stamp(h, WaitKind::RealSeconds, Clock().realTime + seconds);
}
void NextFrame::await_suspend(Sequence::Handle h) const { Stamp(h, WaitKind::NextFrame); }
void EndOfFrame::await_suspend(Sequence::Handle h) const { Stamp(h, WaitKind::EndOfFrame); }
void WaitStep::await_suspend(Sequence::Handle h) const { Stamp(h, WaitKind::Step); }
void WaitUntil::await_suspend(Sequence::Handle h) const {
  Stamp(h, WaitKind::Until);
  // The lambda copies the two pointers rather than capturing this. The condition is not tested
  // here; Ready tests it in the Due phase.
  void* obj = obj_;
  bool (*call)(void*) = call_;
  h.promise().wait.pred = [obj, call] { return call(obj); };
}

bool Sequence::Awaiter::await_suspend(Handle outer) {
  // Linked both ways before the inner one runs: child lets Innermost find where the chain stands,
  // parent lets Advance hand control back.
  inner.promise().parent = outer;
  outer.promise().child = inner;
  inner.resume();
  if (inner.done()) {
    outer.promise().child = {};
    return false;  // finished without waiting: carry straight on
  }
  return true;
}

// The awaiter sits in the outer frame and owns the inner one, so destroying the top frame takes
// the whole chain with it.
Sequence::Awaiter::~Awaiter() {
  if (inner) inner.destroy();
}

// ---------------------------------------------------------------- entries

// What every entry a component owns has: its place on the owner's list. Entries come
// from the record pools, as their owners do.
struct ScheduledTask {
  static void* operator new(size_t size) { return AllocateRecord(size); }
  // There is no virtual destructor, so entries must be deleted through their own derived type, or
  // the size given back would be wrong.
  static void operator delete(void* p, size_t size) { FreeRecord(p, size); }

  Scheduler* home = nullptr;      // the scheduler whose lists hold the entry
  Component* listed = nullptr;    // the owner whose list holds it (null once off)
  ScheduledTask* prevOfOwner = nullptr;
  ScheduledTask* nextOfOwner = nullptr;
  // Says which derived type the entry is; the downcasts from an owner's list rely on it.
  bool isSequence = false;
  // Set by Kill. The entry stays in its vector, still readable, until Compact.
  bool dead = false;
};

struct Scheduler::SeqEntry : ScheduledTask {
  Ref<Component> owner;
  std::string name;
  Sequence::Handle top;
  unsigned long long id = 0;
  bool running = false;
  // The wait the innermost sequence stands at, copied from its frame after each run
  // (nothing else changes it): a pass reads the entry, not every frame.
  WaitKind kind = WaitKind::None;
  double until = 0;
  long long frame = 0;
  long long step = 0;
};

namespace {
Sequence::Handle Innermost(Sequence::Handle h) {
  while (h.promise().child) h = h.promise().child;
  return h;
}
}  // namespace

void Scheduler::Remember(SeqEntry& e) {
  if (!e.top || e.top.done()) return;
  const WaitState& w = Innermost(e.top).promise().wait;
  e.kind = w.kind;
  e.until = w.until;
  e.frame = w.frame;
  e.step = w.step;
}

struct Scheduler::CallEntry : ScheduledTask {
  Ref<Component> owner;
  std::string op;
  double due = 0;
  // Zero or less means the call runs once.
  double period = -1;
};

struct Scheduler::ActionEntry {
  std::function<void()> fn;
  double due = 0;
  bool realTime = false;
  // Tells an action that never had a link from one whose link has gone; an empty Ref looks the
  // same in both cases.
  bool linked = false;
  Ref<Object> link;
  // Shared with the handle that After returns. RunDue drops the entry once this is true, and sets
  // it itself when fn runs.
  std::shared_ptr<bool> killed;
  bool dead = false;
};

// Appended: an owner's list keeps its entries in the order they were made.
void Scheduler::Link(ScheduledTask& t, Component& owner) {
  ScheduledTask*& head = owner.tasks_;
  t.listed = &owner;
  if (!head) {
    head = &t;
    // Prev is circular and next is not: with A, B, C on the list, A's prev is C and C's next is
    // null. This lets an append find the end without a walk.
    t.prevOfOwner = &t;
    return;
  }
  ScheduledTask* last = head->prevOfOwner;  // the head's prev is the list's last
  last->nextOfOwner = &t;
  t.prevOfOwner = last;
  head->prevOfOwner = &t;
}

void Scheduler::Unlink(ScheduledTask& t) {
  Component* owner = t.listed;
  if (!owner) return;
  ScheduledTask*& head = owner->tasks_;
  if (head == &t) {
    head = t.nextOfOwner;
    // The new head takes over the pointer to the last entry. Removing A from A, B leaves B as its
    // own prev.
    if (head) head->prevOfOwner = t.prevOfOwner;
  } else {
    t.prevOfOwner->nextOfOwner = t.nextOfOwner;
    if (t.nextOfOwner) {
      t.nextOfOwner->prevOfOwner = t.prevOfOwner;
    } else {
      head->prevOfOwner = t.prevOfOwner;
    }
  }
  t.listed = nullptr;
  t.prevOfOwner = t.nextOfOwner = nullptr;
}

// Frees nothing, so a caller may go on reading the entry, and a list walk that saved the next
// pointer stays valid. The early return keeps the dead counts right when an entry is killed twice.
void Scheduler::Kill(ScheduledTask& t) {
  if (t.dead) return;
  t.dead = true;
  Unlink(t);
  if (t.isSequence) {
    dying_.push_back(static_cast<SeqEntry*>(&t));
    ++deadSeqs_;
  } else {
    ++deadCalls_;
  }
}

// Cuts the entries loose without killing them. A later pass kills those whose owner handle has
// gone empty.
void Scheduler::Orphan(Component& owner) {
  for (ScheduledTask* t = owner.tasks_; t;) {
    ScheduledTask* next = t->nextOfOwner;
    t->listed = nullptr;
    t->prevOfOwner = t->nextOfOwner = nullptr;
    t = next;
  }
  owner.tasks_ = nullptr;
}

Scheduler::Scheduler() = default;

Scheduler::~Scheduler() {
  for (auto& e : seqs_) {
    // Owners may outlive the scheduler, so their lists must not keep pointers to freed entries.
    Unlink(*e);
    if (e->top) e->top.destroy();
  }
  for (auto& e : calls_) Unlink(*e);
}

// ---------------------------------------------------------------- delayed calls

void Scheduler::Invoke(Component& owner, std::string op, double delay, double period) {
  auto e = std::make_unique<CallEntry>();
  e->home = this;
  e->owner = Ref<Component>(&owner);
  e->op = std::move(op);
  // A negative delay counts as zero.
  e->due = Clock().time + std::max(0.0, delay);
  e->period = period;
  Link(*e, owner);
  calls_.push_back(std::move(e));
}

void Scheduler::CancelInvoke(const Component& owner, std::string_view op) {
  for (ScheduledTask* t = owner.tasks_; t;) {
    ScheduledTask* next = t->nextOfOwner;
    // The home test matters because a component's list can hold entries of more than one
    // scheduler. An empty op matches every call. No Sweep follows, since calls have no coroutine
    // frame.
    if (t->home == this && !t->isSequence && (op.empty() || static_cast<CallEntry*>(t)->op == op)) Kill(*t);
    t = next;
  }
}

bool Scheduler::IsInvoking(const Component& owner, std::string_view op) const {
  for (const ScheduledTask* t = owner.tasks_; t; t = t->nextOfOwner) {
    if (t->home != this || t->isSequence || t->dead) continue;
    auto* e = static_cast<const CallEntry*>(t);
    if ((op.empty() || e->op == op) && e->owner) return true;
  }
  return false;
}

// ---------------------------------------------------------------- sequences

bool Scheduler::Start(Component& owner, std::string name, Sequence seq) {
  if (!seq.Valid()) return false;
  auto e = std::make_unique<SeqEntry>();
  e->home = this;
  e->isSequence = true;
  e->owner = Ref<Component>(&owner);
  e->name = std::move(name);
  e->top = seq.Release();
  e->id = nextId_++;
  SeqEntry* raw = e.get();
  Link(*raw, owner);
  seqs_.push_back(std::move(e));
  // Runs at once up to its first wait, like any call.
  ++running_;
  raw->running = true;
  // running_ is raised around this, so a sequence that stops itself or its owner's others does not
  // have its frame destroyed while it runs.
  raw->top.resume();
  raw->running = false;
  Remember(*raw);
  --running_;
  if (raw->top.done()) Kill(*raw);
  Sweep();
  return true;
}

void Scheduler::Stop(const Component& owner, std::string_view name) {
  for (ScheduledTask* t = owner.tasks_; t;) {
    ScheduledTask* next = t->nextOfOwner;
    if (t->home == this && t->isSequence && (name.empty() || static_cast<SeqEntry*>(t)->name == name)) Kill(*t);
    t = next;
  }
  // Does nothing when called from inside a pass; the frames then go when the outermost pass ends.
  Sweep();
}

bool Scheduler::IsRunning(const Component& owner, std::string_view name) const {
  for (const ScheduledTask* t = owner.tasks_; t; t = t->nextOfOwner) {
    if (t->home != this || !t->isSequence || t->dead) continue;
    auto* e = static_cast<const SeqEntry*>(t);
    if (e->name == name && e->owner) return true;
  }
  return false;
}

void Scheduler::OwnerGone(const Component& owner) {
  // The common case, a component that owns nothing: nothing to look at.
  if (!owner.tasks_) return;
  for (ScheduledTask* t = owner.tasks_; t;) {
    ScheduledTask* next = t->nextOfOwner;
    if (t->home == this) Kill(*t);
    t = next;
  }
  Sweep();
}

void Scheduler::OwnerDeactivated(const Component& owner) { Stop(owner, ""); }

// Dead entries stay in the vector until Compact, so they are subtracted.
size_t Scheduler::sequenceCount() const { return seqs_.size() - deadSeqs_; }
size_t Scheduler::delayedCount() const {
  return calls_.size() - deadCalls_ +
         std::count_if(actions_.begin(), actions_.end(), [](auto& e) { return !e->dead; });
}

// ---------------------------------------------------------------- free actions

DelayHandle Scheduler::After(double seconds, std::function<void()> fn, bool realTime, Object* link) {
  auto e = std::make_unique<ActionEntry>();
  e->fn = std::move(fn);
  e->realTime = realTime;
  e->due = (realTime ? Clock().realTime : Clock().time) + std::max(0.0, seconds);
  if (link) {
    e->linked = true;
    e->link = Ref<Object>(link);
  }
  e->killed = std::make_shared<bool>(false);
  DelayHandle h(e->killed);
  actions_.push_back(std::move(e));
  return h;
}


// ---------------------------------------------------------------- phases

bool Scheduler::Ready(const SeqEntry& e, Phase phase) const {
  const TimeState& t = Clock();
  switch (e.kind) {
    case WaitKind::None:
      return phase == Phase::Due;
    case WaitKind::GameSeconds:
      // A 2 s wait begun at 1.0 has until = 3.0. If the summed clock reads 2.99999999, the slack
      // still lifts it past 3.0 and the wait ends in this frame.
      return phase == Phase::Due && t.time + kTimeSlack >= e.until;
    case WaitKind::RealSeconds:
      return phase == Phase::Due && t.realTime + kTimeSlack >= e.until;
    case WaitKind::NextFrame:
      return phase == Phase::Due && t.frameCount > e.frame;
    case WaitKind::EndOfFrame:
      return phase == Phase::EndOfFrame;
    case WaitKind::Step:
      return phase == Phase::Step && t.stepCount > e.step;
    case WaitKind::Until: {
      if (phase != Phase::Due) return false;
      // The condition is not copied into the entry, so it is read from the innermost promise.
      const auto& pred = Innermost(e.top).promise().wait.pred;
      return !pred || pred();
    }
  }
  return false;
}

void Scheduler::Advance(SeqEntry& e) {
  Sequence::Handle h = Innermost(e.top);
  // Cleared before the resume, so the old wait and its condition do not linger if the sequence
  // next awaits an inner one and stamps nothing itself.
  h.promise().wait = WaitState{};
  e.running = true;
  h.resume();
  // An inner sequence that ends hands control back to the one awaiting it.
  while (h.done() && h.promise().parent && !e.dead) {
    auto parent = Sequence::Handle::from_address(h.promise().parent.address());
    parent.promise().child = {};
    // h moves up before the resume, because the resumed parent destroys the finished inner frame
    // through its Awaiter. The loop goes on while parents finish in turn, and stops if the entry
    // was killed meanwhile.
    h = parent;
    h.resume();
  }
  e.running = false;
  if (e.top.done()) {
    Kill(e);
  } else {
    Remember(e);
  }
}

void Scheduler::RunSequences(Phase phase) {
  ++running_;
  size_t n = seqs_.size();  // sequences started during this pass wait for the next
  for (size_t i = 0; i < n; ++i) {
    // Indexed because Start may grow seqs_ during the pass. The entry itself does not move, as the
    // vector holds only a pointer to it.
    SeqEntry& e = *seqs_[i];
    if (e.dead) continue;
    if (!e.owner) {
      Kill(e);
      continue;
    }
    if (Ready(e, phase)) Advance(e);
  }
  --running_;
  Sweep();
  Compact();
}

void Scheduler::RunDue() {
  RunSequences(Phase::Due);

  ++running_;
  // Counted after the sequences ran, so a zero-delay call queued by one of them runs in this same
  // RunDue. One queued by another delayed call waits for the next.
  size_t n = calls_.size();
  for (size_t i = 0; i < n; ++i) {
    CallEntry& e = *calls_[i];
    if (e.dead) continue;
    Component* c = e.owner.get();
    if (!c) {
      Kill(e);
      continue;
    }
    if (Clock().time + kTimeSlack < e.due) continue;
    if (e.period > 0) {
      // Steps from the due time, not from now, so the rhythm does not drift. A pass runs the call
      // at most once: with period 0.1, due 1.0 and the clock at 1.25, it runs once, due becomes
      // 1.1, and later passes catch up one run at a time.
      e.due += e.period;
    } else {
      // Killed before it runs, so the operation no longer finds this call pending and can queue
      // itself again.
      Kill(e);
    }
    if (!c->CallOperation(e.op)) {
      LogWarning("delayed call \"" + e.op + "\" is not an operation of " + c->TypeName());
      // Ends a repeating call too, so the warning is not repeated each period. For a single call
      // this is a no-op.
      Kill(e);
    }
  }

  n = actions_.size();
  for (size_t i = 0; i < n; ++i) {
    ActionEntry& e = *actions_[i];
    if (e.dead) continue;
    if (*e.killed || (e.linked && !e.link)) {
      e.dead = true;
      continue;
    }
    double now = e.realTime ? Clock().realTime : Clock().time;
    if (now + kTimeSlack < e.due) continue;
    e.dead = true;
    *e.killed = true;
    // Moved to a local so that what the callback captured is released right after it runs, not
    // when the entry is erased.
    auto fn = std::move(e.fn);
    fn();
  }
  --running_;
  Sweep();
  // A nested pass must not erase entries that an outer loop is still indexing.
  if (running_ == 0) std::erase_if(actions_, [](auto& e) { return e->dead; });
  Compact();
}

void Scheduler::RunAfterStep() { RunSequences(Phase::Step); }
void Scheduler::RunEndOfFrame() { RunSequences(Phase::EndOfFrame); }

void Scheduler::Sweep() {
  if (running_ > 0) return;
  // Frames go in the order their sequences started. Destroying a frame may run
  // destructors that stop other sequences; those go at once, from the nested Sweep.
  while (!dying_.empty()) {
    if (dying_.size() == 1) {  // the common case: one stop, one removal
      SeqEntry* e = dying_.back();
      dying_.pop_back();
      // top is emptied before the destroy, so code reached from the frame's destructors cannot
      // destroy it a second time.
      if (e->top) std::exchange(e->top, {}).destroy();
      continue;
    }
    std::vector<SeqEntry*> batch;
    // Swapped out so that a nested Sweep sees only the newly stopped sequences, not the rest of
    // this batch.
    batch.swap(dying_);
    std::sort(batch.begin(), batch.end(), [](SeqEntry* a, SeqEntry* b) { return a->id < b->id; });
    for (SeqEntry* e : batch)
      if (e->top) std::exchange(e->top, {}).destroy();
  }
}

void Scheduler::Compact() {
  if (running_ > 0) return;
  if (deadSeqs_ > 0) {
    // A dead entry that still has its frame is waiting in dying_ or in a Sweep batch by raw
    // pointer, so it must stay. The recount below keeps such entries in deadSeqs_.
    std::erase_if(seqs_, [](auto& e) { return e->dead && !e->top; });
    deadSeqs_ = std::count_if(seqs_.begin(), seqs_.end(), [](auto& e) { return e->dead; });
  }
  if (deadCalls_ > 0) {
    std::erase_if(calls_, [](auto& e) { return e->dead; });
    deadCalls_ = 0;
  }
}

DelayHandle DelayedCall(float seconds, std::function<void()> fn, bool realTime) {
  return Runtime::Current().scheduler().After(seconds, std::move(fn), realTime);
}

}  // namespace engine
