#pragma once
// Storage for the records the engine makes and drops by the thousand: objects,
// components and the life cells behind Ref handles. Slots of one size are carved from
// large blocks; a freed slot is reused first-freed-first, so the objects made after a
// mass removal take the freed slots in the order they went, and records made together
// stay together in memory: a walk over them reads memory front to back instead of
// chasing scattered heap chunks. Blocks are kept for the life of the process (a level
// that needed 50,000 objects once will likely need them again).
//
// Objects and components are made and dropped on the engine's thread only; the pools
// take no lock. Under AddressSanitizer the heap is used instead, so that a use after
// removal is still caught.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

class SlotPool {
 public:
  SlotPool(size_t slotSize, size_t slotsPerBlock);
  SlotPool(const SlotPool&) = delete;
  SlotPool& operator=(const SlotPool&) = delete;

  void* Allocate();
  void Free(void* p);

 private:
  struct FreeSlot {
    FreeSlot* next;
  };
  size_t slotSize_;
  size_t slotsPerBlock_;
  FreeSlot* head_ = nullptr;  // oldest freed slot: taken first
  FreeSlot* tail_ = nullptr;  // newest freed slot
  char* fresh_ = nullptr;     // never-used part of the newest block
  char* freshEnd_ = nullptr;
  std::vector<void*> blocks_;
};

// Memory for one small record (a size class of SlotPool below 1 KiB, the heap above).
// Free takes the size the record was made with.
void* AllocateRecord(size_t size);
void FreeRecord(void* p, size_t size);

// A standard allocator over AllocateRecord, for the short lists every object carries
// (its components, its children).
template <class T>
struct RecordAllocator {
  using value_type = T;
  RecordAllocator() = default;
  template <class U>
  RecordAllocator(const RecordAllocator<U>&) {}
  T* allocate(size_t n) { return static_cast<T*>(AllocateRecord(n * sizeof(T))); }
  void deallocate(T* p, size_t n) { FreeRecord(p, n * sizeof(T)); }
  template <class U>
  friend bool operator==(const RecordAllocator&, const RecordAllocator<U>&) {
    return true;
  }
};

// Behind every Ref: a cell whose generation changes when its target's life ends, so
// that a handle made before reads as empty. Cells are never returned to the heap
// (handles may outlive everything), only reused.
struct LifeCell {
  std::uint64_t generation = 0;
  LifeCell* nextFree = nullptr;
};
LifeCell* AcquireLifeCell();
// Ends the life the cell stands for: every handle to it reads as empty from now on.
void ReleaseLifeCell(LifeCell* cell);

}  // namespace engine
