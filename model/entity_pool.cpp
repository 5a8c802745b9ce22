#include "entity_pool.h"

#include <pthread.h>

#include <algorithm>
#include <new>
#include <thread>

#include "pages.h"
#include "sanitizer.h"

namespace {

constexpr size_t kHeader = sizeof(uintptr_t);
constexpr size_t kSmallStep = 8;
constexpr size_t kSmallLimit = 256;

// Under AddressSanitizer every piece comes from the heap (with its word), so that an entity used
// after its deletion is found.
constexpr bool kPooled = !kVORNAddressSanitizer;

std::atomic<long long> failCountdown{0};

bool IsFailureForTests() noexcept {
  return failCountdown.load(std::memory_order_relaxed) > 0 &&
         failCountdown.fetch_sub(1, std::memory_order_relaxed) == 1;
}

// Size classes: steps of 8 bytes up to 256 (classes 1 to 32), then four steps per power of
// two up to 65536 (classes 33 to 64), so a piece wastes at most a fifth of itself.
constexpr size_t ClassBytes(uintptr_t c) {
  if (c <= kSmallLimit / kSmallStep) return c * kSmallStep;
  const uintptr_t k = c - kSmallLimit / kSmallStep - 1;  // 0 for the first class above 256
  const size_t base = kSmallLimit << (k / 4);
  return base + base / 4 * (k % 4 + 1);
}

uintptr_t ClassOf(size_t bytes) {
  if (bytes <= kSmallLimit) return (bytes + kSmallStep - 1) / kSmallStep;
  uintptr_t c = kSmallLimit / kSmallStep + 1;
  while (ClassBytes(c) < bytes) ++c;
  return c;
}

static_assert(ClassBytes(32) == 256 && ClassBytes(33) == 320 && ClassBytes(36) == 512);
static_assert(ClassBytes(64) == CVORNEntityPool::kLargest);
static_assert(CVORNEntityPool::kPlainLargest == kSmallLimit);
static_assert(CVORNEntityPool::kBlock % kVORNLargePage == 0);

uintptr_t& HeaderOf(void const* piece) {
  return *reinterpret_cast<uintptr_t*>(const_cast<char*>(static_cast<char const*>(piece)) -
                                       kHeader);
}

uintptr_t ThisThreadKey() {
  // A thread's handle is the address of its control block here, so the low bit is free to keep
  // the key from being 0. Taken as it is: this runs for every piece, and hashing the id
  // through the standard library costs more than the cut itself.
  return static_cast<uintptr_t>(::pthread_self()) | 1;
}

}  // namespace

CVORNEntityPool::CVORNEntityPool() = default;

CVORNEntityPool::~CVORNEntityPool() {
  while (regions != nullptr) UnmapRegion(regions);
}

void CVORNEntityPool::FailTakeForTests(long long n) { failCountdown.store(n > 0 ? n : 0); }

CVORNEntityPool* CVORNEntityPool::PoolOf(void const* piece) noexcept {
  return reinterpret_cast<CVORNEntityPool*>(HeaderOf(piece) & ~uintptr_t{127});
}

CVORNEntityPool::SRegion* CVORNEntityPool::MapRegion(size_t bytes, bool fromHeap) noexcept {
  void* memory = nullptr;
  if (fromHeap) {
    memory = ::operator new(bytes, std::nothrow);
  } else if (bytes % kVORNLargePage == 0) {
    memory = VORNMapLargePages(bytes);
  } else {
    memory = VORNMapPages(bytes);
  }
  auto* region = static_cast<SRegion*>(memory);
  if (region == nullptr) return nullptr;
  region->bytes = bytes;
  region->fromHeap = fromHeap ? 1 : 0;
  region->prev = nullptr;
  region->next = nullptr;
  mapped.fetch_add(bytes, std::memory_order_relaxed);
  return region;
}

// Under the lock.
void CVORNEntityPool::LinkRegion(SRegion* region) noexcept {
  region->next = regions;
  if (regions != nullptr) regions->prev = region;
  regions = region;
}

// Under the lock, or from the destructor.
void CVORNEntityPool::UnmapRegion(SRegion* region) noexcept {
  if (region->prev != nullptr) region->prev->next = region->next;
  if (region->next != nullptr) region->next->prev = region->prev;
  if (regions == region) regions = region->next;
  mapped.fetch_sub(region->bytes, std::memory_order_relaxed);
  if (region->fromHeap) {
    ::operator delete(region);
  } else {
    VORNUnmapPages(region, region->bytes);
  }
}

void* CVORNEntityPool::Stamp(char* piece, uintptr_t sizeClass) noexcept {
  HeaderOf(piece) = reinterpret_cast<uintptr_t>(this) | sizeClass;
  return piece;
}

CVORNEntityPool::SLane* CVORNEntityPool::LaneOfThisThread() noexcept {
  const uintptr_t key = ThisThreadKey();
  // Handles of threads lie a stack's size apart: a multiplicative hash spreads them.
  const uintptr_t home = static_cast<uintptr_t>((uint64_t{key} * 0x9E3779B97F4A7C15ull) >> 59);
  for (int i = 0; i < kNumLanes; ++i) {
    SLane& lane = lanes[(home + i) % kNumLanes];
    uintptr_t owner = lane.owner.load(std::memory_order_acquire);
    if (owner == 0 && lane.owner.compare_exchange_strong(owner, key, std::memory_order_acq_rel))
      return &lane;
    if (owner == key) return &lane;
  }
  return nullptr;
}

// Cuts a piece of pieceBytes (its word included unless plain) from lane, mapping a new block
// when the lane's is used up (what is left of the old one stays unused), each twice the one
// before up to kBlock. holdingLock: the caller holds the lock (the shared lane).
char* CVORNEntityPool::Cut(SLane& lane, size_t pieceBytes, bool holdingLock,
                           bool plain) noexcept {
  if (lane.next == nullptr || static_cast<size_t>(lane.end - lane.next) < pieceBytes) {
    const size_t bytes = std::max(lane.blockBytes, sizeof(SRegion) + pieceBytes);
    SRegion* block = MapRegion(bytes, lane.next == nullptr && bytes == kFirstBlock);
    if (block == nullptr) return nullptr;
    lane.blockBytes = std::min(lane.blockBytes * 2, kBlock);
    if (holdingLock) {
      LinkRegion(block);
    } else {
      std::lock_guard<std::mutex> hold(lock);
      LinkRegion(block);
    }
    lane.next = reinterpret_cast<char*>(block) + sizeof(SRegion);
    lane.end = reinterpret_cast<char*>(block) + bytes;
  }
  char* piece = plain ? lane.next : lane.next + kHeader;
  lane.next += pieceBytes;
  return piece;
}

void* CVORNEntityPool::TakeLarge(size_t bytes) noexcept {
  SRegion* region = MapRegion(sizeof(SRegion) + kHeader + bytes, false);
  if (region == nullptr) return nullptr;
  {
    std::lock_guard<std::mutex> hold(lock);
    LinkRegion(region);
  }
  return Stamp(reinterpret_cast<char*>(region) + sizeof(SRegion) + kHeader, kLargeClass);
}

void* CVORNEntityPool::TakeFreed(void** lists, std::atomic<uint32_t>* counts,
                                 uintptr_t sizeClass) noexcept {
  if (counts[sizeClass].load(std::memory_order_relaxed) == 0) return nullptr;
  std::lock_guard<std::mutex> hold(lock);
  void* piece = lists[sizeClass];
  if (piece == nullptr) return nullptr;
  lists[sizeClass] = *static_cast<void**>(piece);
  counts[sizeClass].fetch_sub(1, std::memory_order_relaxed);
  return piece;
}

void* CVORNEntityPool::Take(size_t bytes) noexcept {
  if (bytes == 0 || IsFailureForTests()) return nullptr;
  if (!kPooled) {
    void* raw = ::operator new(kHeader + bytes, std::nothrow);
    return raw != nullptr ? Stamp(static_cast<char*>(raw) + kHeader, kHeapClass) : nullptr;
  }
  if (bytes > kLargest) return TakeLarge(bytes);
  const uintptr_t sizeClass = ClassOf(bytes);
  if (void* piece = TakeFreed(freeLists, numFree, sizeClass)) return piece;
  const size_t pieceBytes = kHeader + ClassBytes(sizeClass);
  char* piece = nullptr;
  if (SLane* lane = LaneOfThisThread()) {
    piece = Cut(*lane, pieceBytes, false, false);
  } else {
    // More threads than lanes: the rest share one, in turn.
    std::lock_guard<std::mutex> hold(lock);
    piece = Cut(shared, pieceBytes, true, false);
  }
  return piece != nullptr ? Stamp(piece, sizeClass) : nullptr;
}

void* CVORNEntityPool::TakePlain(size_t bytes) noexcept {
  if (bytes > kPlainLargest) return Take(bytes);
  if (bytes == 0 || IsFailureForTests()) return nullptr;
  if (!kPooled) return ::operator new(bytes, std::nothrow);
  const uintptr_t sizeClass = ClassOf(bytes);
  if (void* piece = TakeFreed(plainFreeLists, numPlainFree, sizeClass)) return piece;
  const size_t pieceBytes = ClassBytes(sizeClass);
  if (SLane* lane = LaneOfThisThread()) return Cut(*lane, pieceBytes, false, true);
  std::lock_guard<std::mutex> hold(lock);
  return Cut(shared, pieceBytes, true, true);
}

void CVORNEntityPool::GivePlain(void* piece, size_t bytes) noexcept {
  if (piece == nullptr) return;
  if (bytes > kPlainLargest) {
    Give(piece);
    return;
  }
  if (!kPooled) {
    ::operator delete(piece);
    return;
  }
  if (!reuse.load(std::memory_order_relaxed)) return;
  const uintptr_t sizeClass = ClassOf(bytes);
  std::lock_guard<std::mutex> hold(lock);
  *static_cast<void**>(piece) = plainFreeLists[sizeClass];
  plainFreeLists[sizeClass] = piece;
  numPlainFree[sizeClass].fetch_add(1, std::memory_order_relaxed);
}

void CVORNEntityPool::Put(void* piece, uintptr_t sizeClass) noexcept {
  if (sizeClass == kHeapClass) {
    ::operator delete(static_cast<char*>(piece) - kHeader);
    return;
  }
  if (sizeClass == kLargeClass) {
    std::lock_guard<std::mutex> hold(lock);
    UnmapRegion(reinterpret_cast<SRegion*>(static_cast<char*>(piece) - kHeader -
                                           sizeof(SRegion)));
    return;
  }
  if (!reuse.load(std::memory_order_relaxed)) return;
  std::lock_guard<std::mutex> hold(lock);
  *static_cast<void**>(piece) = freeLists[sizeClass];
  freeLists[sizeClass] = piece;
  numFree[sizeClass].fetch_add(1, std::memory_order_relaxed);
}

bool CVORNEntityPool::DropsGivenPieces() const noexcept {
  return kPooled && !reuse.load(std::memory_order_relaxed);
}

void CVORNEntityPool::Give(void* piece) noexcept {
  if (piece == nullptr) return;
  const uintptr_t header = HeaderOf(piece);
  PoolOf(piece)->Put(piece, header & 127);
}
