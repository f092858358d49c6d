/*
 * Hands out small records from per-size pools, and recycles the cells that tell handles whether
 * their target still lives. AllocateRecord rounds a size up to a size class and takes a slot from
 * that class's pool; FreeRecord has to arrive at the same class to give it back. Life cells follow
 * the same first-freed-first scheme in a store of their own.
 */
#include "engine/core/pool.hpp"

#include <algorithm>
#include <new>

namespace engine {

// A slot is at least as large as the link that Free writes into it.
SlotPool::SlotPool(size_t slotSize, size_t slotsPerBlock)
    : slotSize_(std::max(slotSize, sizeof(FreeSlot))), slotsPerBlock_(slotsPerBlock) {}

void* SlotPool::Allocate() {
  if (head_) {
    FreeSlot* s = head_;
    head_ = s->next;
    // Without this the next Free would link its slot behind one already in use.
    if (!head_) tail_ = nullptr;
    return s;
  }
  if (fresh_ == freshEnd_) {
    // Cache-line aligned: a slot of 64 bytes is one line.
    fresh_ = static_cast<char*>(::operator new(slotSize_ * slotsPerBlock_, std::align_val_t{64}));
    freshEnd_ = fresh_ + slotSize_ * slotsPerBlock_;
    blocks_.push_back(fresh_);
  }
  void* p = fresh_;
  fresh_ += slotSize_;
  return p;
}

void SlotPool::Free(void* p) {
  auto* s = static_cast<FreeSlot*>(p);
  s->next = nullptr;
  if (tail_) {
    tail_->next = s;
  } else {
    head_ = s;
  }
  tail_ = s;
}

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooled = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif
#else
constexpr bool kPooled = true;
#endif

constexpr size_t kGrain = 16;
constexpr size_t kLargestPooled = 1024;
constexpr size_t kBlockBytes = 64 * 1024;

// Made on first use and never destroyed: records may be freed by static destructors.
SlotPool& PoolFor(size_t size) {
  static SlotPool** pools = new SlotPool*[kLargestPooled / kGrain + 1]();
  // Records of several cache lines (objects) start on a line of their own, so that the
  // first lines, where the fields read most sit, are never split.
  if (size > 192) size = (size + 63) / 64 * 64;
  // A size of 20 gives index 2: 32-byte slots, 2048 to a block. A size of 200 has become 256 above
  // and gets 256 slots to a block.
  size_t index = (size + kGrain - 1) / kGrain;
  if (!pools[index]) {
    size_t slot = index * kGrain;
    pools[index] = new SlotPool(slot, std::max<size_t>(64, kBlockBytes / slot));
  }
  return *pools[index];
}

struct CellStore {
  LifeCell* head = nullptr;  // oldest released cell
  LifeCell* tail = nullptr;
  LifeCell* fresh = nullptr;
  LifeCell* freshEnd = nullptr;
  std::vector<LifeCell*> blocks;
};
CellStore& Cells() {
  static CellStore* store = new CellStore();
  return *store;
}

}  // namespace

void* AllocateRecord(size_t size) {
  if (!kPooled || size == 0 || size > kLargestPooled) return ::operator new(size);
  return PoolFor(size).Allocate();
}

void FreeRecord(void* p, size_t size) {
  if (!p) return;
  // The same test as in AllocateRecord, so that memory goes back to where it came from.
  if (!kPooled || size == 0 || size > kLargestPooled) {
    ::operator delete(p);
    return;
  }
  PoolFor(size).Free(p);
}

LifeCell* AcquireLifeCell() {
  CellStore& s = Cells();
  if (s.head) {
    LifeCell* c = s.head;
    s.head = c->nextFree;
    if (!s.head) s.tail = nullptr;
    c->nextFree = nullptr;
    return c;
  }
  if (s.fresh == s.freshEnd) {
    constexpr size_t kCellsPerBlock = kBlockBytes / sizeof(LifeCell);
    s.fresh = new LifeCell[kCellsPerBlock];
    s.freshEnd = s.fresh + kCellsPerBlock;
    s.blocks.push_back(s.fresh);
  }
  return s.fresh++;
}

void ReleaseLifeCell(LifeCell* cell) {
  CellStore& s = Cells();
  // The count survives reuse: a handle made at generation 0 reads as empty once the cell is at 1,
  // even when the cell serves a new target.
  ++cell->generation;
  cell->nextFree = nullptr;
  if (s.tail) {
    s.tail->nextFree = cell;
  } else {
    s.head = cell;
  }
  s.tail = cell;
}

}  // namespace engine
