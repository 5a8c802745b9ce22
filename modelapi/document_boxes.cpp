// Bounding boxes of the document and of given entities.

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "container_guard.h"
#include "document.h"
#include "document_walk.h"
#include "entity_classes.h"

using namespace vorn_walk;

namespace {
constexpr unsigned long kUseFastBoxes = 0x1;

// Below this many children in a library's structures one thread is done sooner than several
// are started; and more than this many threads only contend for memory.
constexpr long long kParallelBoxChildren = 100000;
constexpr unsigned kMaxBoxThreads = 8;
// The box workers take their structures in runs of up to kMaxRun, about kRunsPerThread runs
// for each thread, and ask for each structure's first cache line kPrefetchAhead places ahead.
constexpr size_t kMaxRun = 64;
constexpr size_t kRunsPerThread = 16;
constexpr size_t kPrefetchAhead = 4;

// Fills the fast-box caches of a library's structures from several threads, so that the
// serial union after it only reads them. These helper threads (at most kMaxBoxThreads, only
// for more than kParallelBoxChildren children) are joined before this function returns; each
// touches only the library's structures, their cache fields and its own container guard. The caches publish atomically (cache_state.h) and
// the container guard keeps its open set per thread, so the workers share no other state; a
// structure two of them reach at once (one through a reference) is computed by both and
// stored once. Each worker opens the library first, as the serial walk has it open when it
// reaches the structures. Any failure to start threads leaves the rest to the serial pass.
void WarmStructureBoxes(SVORN2DBaseLibrary* library) {
  if (!HasChildren(library->numChildren, library->children)) return;
  const unsigned hardware = std::thread::hardware_concurrency();
  if (hardware < 2) return;
  std::vector<SVORN2DBaseStructure*> work;
  try {
    long long total = 0;
    for (int i = 0; i < library->numChildren; ++i) {
      SVORN2DBaseEntity* child = library->children[i];
      auto* structure = child ? AsStructure(child) : nullptr;
      if (structure == nullptr || VORNCacheIsReady(structure->approxBoxValid)) continue;
      work.push_back(structure);
      total += std::max(structure->numChildren, 0);
    }
    if (total <= kParallelBoxChildren) return;
  } catch (...) {
    return;
  }
  // Referenced structures first: the top ones mostly place them and then find them filled.
  std::stable_partition(work.begin(), work.end(),
                        [](SVORN2DBaseStructure const* s) { return s->referenced; });
  const size_t numThreads = std::min<size_t>({hardware, kMaxBoxThreads, work.size()});
  // The workers take runs of structures: one shared counter bumped for each of half a million
  // tools of two children had the threads wait on its cache line more than they worked. A run
  // is short beside the share of each thread, so the threads still end close together.
  const size_t run = std::clamp<size_t>(work.size() / (numThreads * kRunsPerThread), 1, kMaxRun);
  std::atomic<size_t> next{0};
  auto warm = [&work, &next, library, run]() noexcept {
    CVORNContainerGuard libraryOpen(library);
    if (!libraryOpen.IsOpen()) return;
    const size_t size = work.size();
    for (size_t first; (first = next.fetch_add(run, std::memory_order_relaxed)) < size;) {
      const size_t last = std::min(first + run, size);
      for (size_t i = first; i < last; ++i) {
        if (i + kPrefetchAhead < last) __builtin_prefetch(work[i + kPrefetchAhead]);
        double b[4];
        work[i]->GetBoundingBoxApproximation(b[0], b[1], b[2], b[3], nullptr);
      }
    }
  };
  std::vector<std::thread> helpers;
  try {
    helpers.reserve(numThreads - 1);
    for (size_t k = 1; k < numThreads; ++k) helpers.emplace_back(warm);
  } catch (...) {
    // std::system_error (no thread could be made) or std::bad_alloc: fewer helpers.
  }
  warm();
  for (std::thread& helper : helpers) helper.join();
}
}  // namespace

bool CVORN2DApplicationInterface::CalculateBoundingBox(bool boxFlags, bool markup,
                                                       double widthScale) {
  if (entities.empty() && (!markup || markupEntities.empty())) return false;
  // Widths that follow the width factor are measured at widthScale when it is positive.
  T base;
  base.widthScale = widthScale > 0 ? widthScale : 0.0;
  T const* t0 = widthScale > 0 ? &base : nullptr;
  const unsigned long flags = boxFlags ? kUseFastBoxes : 0;
  double b[4];
  for (E* e : entities) {
    if (e == nullptr) continue;
    T t = base;
    if (auto* library = e->GetBaseEntityType() == BaseEntityLibrary ? AsLibrary(e) : nullptr) {
      t.MultiplyLeft(LibraryScaleTransformation(library), true);
      if (flags & kUseFastBoxes) WarmStructureBoxes(library);
    }
    if (e->GetBoundingBox(b[0], b[1], b[2], b[3], flags, &t))
      MergeBox(boundingBox, b[0], b[1], b[2], b[3]);
  }
  if (markup) {
    // Markup is drawn in document coordinates: no library scale.
    for (E* e : markupEntities) {
      if (e && e->GetBoundingBox(b[0], b[1], b[2], b[3], 0, t0))
        MergeBox(boundingBox, b[0], b[1], b[2], b[3]);
    }
  }
  return !IsEmptyBox(boundingBox);
}

bool CVORN2DApplicationInterface::CalculateBoundingBox(bool boxFlags, int n, double* box,
                                                       int count, SVORNBaseEntity** given,
                                                       double widthScale) {
  if (n != 4 || box == nullptr || count <= 0 || given == nullptr) return false;
  const unsigned long flags = boxFlags ? kUseFastBoxes : 0;
  double local[4] = {0.0, 0.0, 0.0, 0.0};
  double b[4];
  for (int i = 0; i < count; ++i) {
    auto* e = dynamic_cast<SVORN2DBaseEntity*>(given[i]);
    if (e == nullptr) continue;
    T t;
    if (widthScale > 0) t.widthScale = widthScale;
    if (auto* library = e->GetBaseEntityType() == BaseEntityLibrary ? AsLibrary(e) : nullptr)
      t.MultiplyLeft(LibraryScaleTransformation(library), true);
    if (e->GetBoundingBox(b[0], b[1], b[2], b[3], flags, &t))
      MergeBox(local, b[0], b[1], b[2], b[3]);
  }
  if (IsEmptyBox(local)) return false;
  for (int i = 0; i < 4; ++i) box[i] = local[i];
  return true;
}

bool CVORN2DApplicationInterface::Get2DBoundingBox(int n, double* box, double widthScale,
                                                   int count, SVORNBaseEntity** given,
                                                   bool margin) {
  if (n != 4 || box == nullptr) return false;
  bool result;
  if (count > 0 && given != nullptr) {
    result = CalculateBoundingBox(true, n, box, count, given, widthScale);
  } else {
    // The cached box only grows: it is recomputed for a new width factor and merged into.
    if (IsEmptyBox(boundingBox)) return false;
    if (boundingBoxWidthScale != widthScale && CalculateBoundingBox(true, true, widthScale))
      boundingBoxWidthScale = widthScale;
    for (int i = 0; i < 4; ++i) box[i] = boundingBox[i];
    result = true;
  }
  if (result && margin) {
    // 2.5 % of the extent on each side.
    const double x0 = box[0], y0 = box[1], x1 = box[2], y1 = box[3];
    box[0] = (2.05 * x0 - 0.05 * x1) * 0.5;
    box[1] = (2.05 * y0 - 0.05 * y1) * 0.5;
    box[2] = (2.05 * x1 - 0.05 * x0) * 0.5;
    box[3] = (2.05 * y1 - 0.05 * y0) * 0.5;
  }
  return result;
}
