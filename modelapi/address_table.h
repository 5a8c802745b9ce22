#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// A flat table of object addresses, open addressing with linear probing, at most half full:
// runs over a large file meet hundreds of thousands of entities, and node-based sets would
// allocate (and later free) a node for each. Each slot holds the address with three marks of
// the caller's in its low bits: the objects must be at least 8-aligned.
//
// Objects made one after the other lie close together, and most runs visit them in that order:
// the slots of one 1 MiB stretch of addresses stay in one block of the table, in address order,
// so that neighbouring lookups share cache lines; the stretches are spread over the table by a
// multiplicative hash of the higher address bits.
//
// Insert grows the table and may throw std::bad_alloc; nothing else allocates.
class CVORNAddressTable {
 public:
  static constexpr uintptr_t kMarks = 7;

  // The slot of p (its address with its marks); 0 when p is not in the table.
  uintptr_t Find(void const* p) const {
    if (slots.empty()) return 0;
    const uintptr_t key = Key(p);
    const size_t mask = slots.size() - 1;
    for (size_t i = Hash(key, mask);; i = (i + 1) & mask) {
      if ((slots[i] & ~kMarks) == key) return slots[i];
      if (slots[i] == 0) return 0;
    }
  }
  bool Contains(void const* p) const { return Find(p) != 0; }

  // The slot of p, made without marks when missing. The reference stays valid until the next
  // Insert or Erase.
  uintptr_t& Insert(void const* p) {
    if (2 * (used + 1) > slots.size()) Grow();
    const uintptr_t key = Key(p);
    const size_t mask = slots.size() - 1;
    size_t i = Hash(key, mask);
    for (; slots[i] != 0; i = (i + 1) & mask)
      if ((slots[i] & ~kMarks) == key) return slots[i];
    ++used;
    slots[i] = key;
    return slots[i];
  }

  // Takes p out of the table; false when it was not in it. The later slots of its probe run
  // move back (backward-shift deletion), so every lookup still finds its key before an empty
  // slot.
  bool Erase(void const* p) {
    if (slots.empty()) return false;
    const uintptr_t key = Key(p);
    const size_t mask = slots.size() - 1;
    size_t i = Hash(key, mask);
    for (; (slots[i] & ~kMarks) != key; i = (i + 1) & mask)
      if (slots[i] == 0) return false;
    for (size_t j = (i + 1) & mask; slots[j] != 0; j = (j + 1) & mask) {
      // The entry at j may fill the hole at i when its home slot does not lie in (i, j].
      const size_t home = Hash(slots[j] & ~kMarks, mask);
      if (((j - home) & mask) >= ((j - i) & mask)) {
        slots[i] = slots[j];
        i = j;
      }
    }
    slots[i] = 0;
    --used;
    return true;
  }

  // Empties the table and gives its memory back.
  void Clear() {
    std::vector<uintptr_t>().swap(slots);
    used = 0;
  }

  size_t Size() const { return used; }

 private:
  // Null is the empty slot; its key is a stand-in that no object of the caller's has.
  static uintptr_t Key(void const* p) {
    const uintptr_t key = reinterpret_cast<uintptr_t>(p);
    return key != 0 ? key : ~kMarks;
  }
  static size_t Hash(uintptr_t key, size_t mask) {
    const uint64_t unit = key >> 4;
    const uint64_t stretch = (unit >> 16) * 0x9E3779B97F4A7C15ull;
    return size_t((unit & 0xFFFF) + (stretch >> 32)) & mask;
  }
  void Grow() {
    std::vector<uintptr_t> old(slots.empty() ? 64 : 2 * slots.size(), 0);
    old.swap(slots);
    const size_t mask = slots.size() - 1;
    for (uintptr_t slot : old) {
      if (slot == 0) continue;
      size_t i = Hash(slot & ~kMarks, mask);
      while (slots[i] != 0) i = (i + 1) & mask;
      slots[i] = slot;
    }
  }

  std::vector<uintptr_t> slots;
  size_t used = 0;
};
