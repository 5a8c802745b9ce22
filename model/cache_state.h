#pragma once

#include <atomic>
#include <cstdint>

// Lock-free publication of the caches that entities fill on first use (a structure's fast box,
// an aperture's box, an array reference's outline). Several drawing threads may ask one entity
// at once, so the cache is a small state machine: 0 empty, 1 being filled, 2 ready.
//   - A reader that sees 2 (acquire) uses the cached values.
//   - Otherwise it computes into locals. The thread that wins the exchange 0 -> 1 writes the
//     values and stores 2 (release); a thread that loses answers from its locals and writes
//     nothing. No thread waits and no lock is taken.
// Copies carry state 2 together with the values and any other state as 0.
using VORNCacheState = std::atomic<uint8_t>;

enum : uint8_t { VORN_CACHE_EMPTY = 0, VORN_CACHE_FILLING = 1, VORN_CACHE_READY = 2 };

inline bool VORNCacheIsReady(VORNCacheState const& state) {
  return state.load(std::memory_order_acquire) == VORN_CACHE_READY;
}

// True when the caller won the right to write the cache; it must then call VORNCachePublish.
inline bool VORNCacheClaim(VORNCacheState& state) {
  uint8_t expected = VORN_CACHE_EMPTY;
  return state.compare_exchange_strong(expected, VORN_CACHE_FILLING, std::memory_order_acq_rel,
                                       std::memory_order_relaxed);
}

inline void VORNCachePublish(VORNCacheState& state) {
  state.store(VORN_CACHE_READY, std::memory_order_release);
}

// The state a copy takes over from its source.
inline uint8_t VORNCacheCopiedState(VORNCacheState const& source) {
  return VORNCacheIsReady(source) ? VORN_CACHE_READY : VORN_CACHE_EMPTY;
}
