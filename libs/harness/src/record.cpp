/*
 * Places a RunRecord and, right after it, its CaseSlot array in one block. The block is either an
 * anonymous shared mapping, which a forked child writes and its parent reads, or aligned heap
 * memory. RunMemory releases the block the same way it was obtained.
 */
#include "record.hpp"

#include <sys/mman.h>

#include <new>

namespace vennastrel::harness {

std::unique_ptr<RunMemory> RunMemory::make(std::size_t slots, bool shared) {
  const std::size_t bytes = sizeof(RunRecord) + slots * sizeof(CaseSlot);
  void* memory = nullptr;
  if (shared) {
    // MAP_SHARED makes a process forked afterwards see the same pages. A failed mapping returns
    // nullptr instead of falling back to private memory.
    memory = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) return nullptr;
  } else {
    memory = ::operator new(bytes, std::align_val_t(alignof(RunRecord)));
  }
  auto* record = new (memory) RunRecord;
  // The slots are constructed in place just past the record, inside the bytes counted above.
  record->slots = new (record + 1) CaseSlot[slots];
  record->slot_count = slots;
  return std::unique_ptr<RunMemory>(new RunMemory(record, bytes, shared));
}

RunMemory::~RunMemory() {
  // Atomics of integers: nothing to destroy but the memory.
  if (shared_) {
    ::munmap(record_, bytes_);
  } else {
    ::operator delete(record_, std::align_val_t(alignof(RunRecord)));
  }
}

}  // namespace vennastrel::harness
