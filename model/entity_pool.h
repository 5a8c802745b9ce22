#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>

#include "vorn_export.h"

// Memory for the entities a document makes while it reads a file, and for their coordinate
// stores: pieces by size class, cut from blocks of whole pages that the pool maps itself and
// unmaps when it is destroyed, with every piece still in it. The entities a codec's worker
// thread makes so land in memory of the document, not in that thread's heap of the C library,
// which keeps what it once held resident after the document and the thread are gone.
//
// Take and Give may be called from any number of threads at once. Each thread cuts pieces
// from a lane of its own (found by its thread id, no lock); a piece given back goes to its
// class's free list (under the pool's lock) and is taken again by the next Take of that class.
// Every piece starts after a word that names its pool and class, so Give needs only the piece;
// plain pieces (TakePlain) have no such word and are given back with their pool and size.
// Pieces larger than kLargest get pages of their own, unmapped when given back. In the
// AddressSanitizer builds every piece comes from the heap instead (so that an entity used after
// its deletion is found) and must be given back.
class VORN_EXPORT CVORNEntityPool {
 public:
  static constexpr size_t kLargest = 65536;
  // A lane's first block (from the heap: a small document makes no call to the system, and
  // what a thread's heap keeps of it afterwards is small), and the size its blocks double to:
  // one large page of the system (platform/pages), so that a big document's entities take one
  // page-table entry per 2 MiB.
  static constexpr size_t kFirstBlock = size_t{1} << 14;
  static constexpr size_t kBlock = size_t{1} << 21;

  CVORNEntityPool();
  ~CVORNEntityPool();
  CVORNEntityPool(CVORNEntityPool const&) = delete;
  CVORNEntityPool& operator=(CVORNEntityPool const&) = delete;

  // bytes of memory aligned to 8; null when memory runs out or bytes is 0.
  void* Take(size_t bytes) noexcept;
  // Returns a piece of Take (of any pool) to its pool; null does nothing.
  static void Give(void* piece) noexcept;
  // A plain piece: bytes of memory aligned to 8 without the word before it, for data whose
  // owner knows its size and its pool (the coordinate stores of the pool's entities): a
  // million small stores so take 8 MB less. Plain pieces of up to kPlainLargest bytes are cut
  // and kept for reuse apart from the others; larger ones are pieces of Take. Null when memory
  // runs out or bytes is 0.
  static constexpr size_t kPlainLargest = 256;
  void* TakePlain(size_t bytes) noexcept;
  // Returns a piece of TakePlain of this pool, with the bytes it was taken with; null does
  // nothing.
  void GivePlain(void* piece, size_t bytes) noexcept;
  // The pool of a piece of Take.
  static CVORNEntityPool* PoolOf(void const* piece) noexcept;

  // From now on given pieces are not kept for reuse: the pool is about to go with all of them
  // (the document's destructor, which frees its entities one by one before the pool).
  void StopReuse() noexcept { reuse.store(false, std::memory_order_relaxed); }
  // Whether a piece given back now is only dropped: reuse has stopped and the pool's memory is
  // about to go. Never in the AddressSanitizer builds, whose pieces are the heap's.
  bool DropsGivenPieces() const noexcept;

  // Bytes of the blocks and large pieces held now (tests and benchmarks).
  size_t MappedBytes() const noexcept { return mapped.load(std::memory_order_relaxed); }

  // Tests: the n-th Take from now on, of any pool, fails as when memory runs out (0: none).
  static void FailTakeForTests(long long n);

 private:
  // One cache line each, so that threads cutting from their lanes do not contend for lines.
  struct alignas(64) SLane {
    std::atomic<uintptr_t> owner{0};
    char* next = nullptr;
    char* end = nullptr;
    size_t blockBytes = kFirstBlock;
  };
  // Regions (blocks and large pieces), linked through their first bytes.
  struct SRegion {
    SRegion* prev;
    SRegion* next;
    size_t bytes;
    size_t fromHeap;  // 1 for a lane's first block, 0 for pages
  };

  static constexpr int kNumLanes = 16;
  static constexpr int kNumClasses = 65;
  static constexpr uintptr_t kLargeClass = 127;
  // Pieces from the heap, in the AddressSanitizer builds.
  static constexpr uintptr_t kHeapClass = 126;

  SLane* LaneOfThisThread() noexcept;
  // Cuts pieceBytes from lane; the piece starts after its word, or at once when plain.
  char* Cut(SLane& lane, size_t pieceBytes, bool holdingLock, bool plain) noexcept;
  void* TakeLarge(size_t bytes) noexcept;
  // The first piece of a class's free list (of lists, counted in counts), or null.
  void* TakeFreed(void** lists, std::atomic<uint32_t>* counts, uintptr_t sizeClass) noexcept;
  void* Stamp(char* piece, uintptr_t sizeClass) noexcept;
  SRegion* MapRegion(size_t bytes, bool fromHeap) noexcept;
  void LinkRegion(SRegion* region) noexcept;
  void UnmapRegion(SRegion* region) noexcept;
  void Put(void* piece, uintptr_t sizeClass) noexcept;

  // The pool is aligned to 128 bytes (the first member), so a piece's word has room for its
  // class below the pool's address.
  alignas(128) SLane lanes[kNumLanes];
  // A lane for the threads that find every lane taken; used under the lock.
  SLane shared;
  std::mutex lock;
  SRegion* regions = nullptr;
  void* freeLists[kNumClasses] = {};
  std::atomic<uint32_t> numFree[kNumClasses] = {};
  static constexpr int kNumPlainClasses = kPlainLargest / 8 + 1;
  void* plainFreeLists[kNumPlainClasses] = {};
  std::atomic<uint32_t> numPlainFree[kNumPlainClasses] = {};
  std::atomic<bool> reuse{true};
  std::atomic<size_t> mapped{0};
};
