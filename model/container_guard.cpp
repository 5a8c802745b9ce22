#include "container_guard.h"

#include <cstdint>

namespace {
// The open containers of this thread, as a small open-addressing hash set (linear probing)
// with room for four times the cap, so a membership test costs a few probes however deep the
// walk is. Guards live on the stack, so containers close in the reverse order of opening.
constexpr int kSlotBits = 12;
constexpr uintptr_t kNumSlots = uintptr_t{1} << kSlotBits;
static_assert(kNumSlots >= 4 * CVORNContainerGuard::kMaxOpenContainers);

thread_local void const* openSlots[kNumSlots];
thread_local int numOpenContainers = 0;
thread_local unsigned long numRefusals = 0;
thread_local unsigned long numDepthRefusals = 0;

// Empty slots hold null, so a null container is kept under a stand-in address.
char const nullContainer = 0;
void const* KeyOf(void const* container) { return container ? container : &nullContainer; }

uintptr_t HomeSlot(void const* key) {
  uint64_t h = reinterpret_cast<uintptr_t>(key);
  h ^= h >> 29;
  h *= 0x9E3779B97F4A7C15ull;
  return static_cast<uintptr_t>(h >> (64 - kSlotBits));
}

uintptr_t Next(uintptr_t i) { return (i + 1) & (kNumSlots - 1); }

bool Contains(void const* key) {
  for (uintptr_t i = HomeSlot(key); openSlots[i]; i = Next(i)) {
    if (openSlots[i] == key) return true;
  }
  return false;
}

void Insert(void const* key) {
  uintptr_t i = HomeSlot(key);
  while (openSlots[i]) i = Next(i);
  openSlots[i] = key;
}

// Removes key and moves later entries of its probe run back, so every remaining key stays
// reachable from its home slot.
void Erase(void const* key) {
  uintptr_t i = HomeSlot(key);
  while (openSlots[i] != key) i = Next(i);
  openSlots[i] = nullptr;
  for (uintptr_t j = Next(i); openSlots[j]; j = Next(j)) {
    const uintptr_t home = HomeSlot(openSlots[j]);
    // The entry at j may fill the hole at i unless its home lies cyclically in (i, j].
    const bool homeBetween = i <= j ? (home > i && home <= j) : (home > i || home <= j);
    if (!homeBetween) {
      openSlots[i] = openSlots[j];
      openSlots[j] = nullptr;
      i = j;
    }
  }
}
}  // namespace

bool CVORNContainerGuard::IsContainerOpen(void const* container) {
  return Contains(KeyOf(container));
}

CVORNContainerGuard::CVORNContainerGuard(void const* container) : key(KeyOf(container)) {
  if (Contains(key)) {
    ++numRefusals;
    return;
  }
  if (numOpenContainers >= kMaxOpenContainers) {
    ++numRefusals;
    ++numDepthRefusals;
    return;
  }
  Insert(key);
  ++numOpenContainers;
  open = true;
}

CVORNContainerGuard::~CVORNContainerGuard() {
  if (!open) return;
  Erase(key);
  --numOpenContainers;
}

int CVORNContainerGuard::OpenCount() { return numOpenContainers; }

unsigned long CVORNContainerGuard::RefusalCount() { return numRefusals; }

void CVORNContainerGuard::NoteRefusal() { ++numRefusals; }

unsigned long CVORNContainerGuard::DepthRefusalCount() { return numDepthRefusals; }
