// The entity pool: pieces of every size class and beyond, given back and taken again, from many
// threads at once (more than the pool has lanes), and entities whose memory and coordinate
// stores come from it, deleted the usual way.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "entity_pool.h"
#include "pages.h"
#include "polygon.h"
#include "polyline.h"
#include "sanitizer.h"
#include "structure.h"
#include "text.h"

namespace {

constexpr bool kFromPages = !kVORNAddressSanitizer;

void Fill(void* piece, size_t bytes, unsigned char mark) { std::memset(piece, mark, bytes); }

bool Holds(void const* piece, size_t bytes, unsigned char mark) {
  auto const* p = static_cast<unsigned char const*>(piece);
  for (size_t i = 0; i < bytes; ++i) {
    if (p[i] != mark) return false;
  }
  return true;
}

TEST(EntityPool, PiecesOfEverySizeAreAlignedDistinctAndNameTheirPool) {
  const size_t sizes[] = {1,   7,    8,    9,     100,   255,   256,     257,
                          511, 4000, 8191, 65535, 65536, 65537, 200000};
  CVORNEntityPool pool;
  struct Piece {
    void* memory;
    size_t bytes;
    unsigned char mark;
  };
  std::vector<Piece> pieces;
  for (int round = 0; round < 3; ++round) {
    for (size_t bytes : sizes) {
      void* memory = pool.Take(bytes);
      ASSERT_NE(memory, nullptr) << bytes;
      EXPECT_EQ(reinterpret_cast<uintptr_t>(memory) % 8, 0u) << bytes;
      EXPECT_EQ(CVORNEntityPool::PoolOf(memory), &pool) << bytes;
      const auto mark = static_cast<unsigned char>(pieces.size() * 37 + 1);
      Fill(memory, bytes, mark);
      pieces.push_back({memory, bytes, mark});
    }
  }
  // No piece overlaps another: each still holds its own mark.
  for (Piece const& p : pieces) EXPECT_TRUE(Holds(p.memory, p.bytes, p.mark)) << p.bytes;
  EXPECT_EQ(pool.Take(0), nullptr);
  for (Piece const& p : pieces) CVORNEntityPool::Give(p.memory);
  CVORNEntityPool::Give(nullptr);
}

TEST(EntityPool, GivenPiecesAreTakenAgainAndLargeOnesUnmapped) {
  if (!kFromPages) GTEST_SKIP() << "pieces come from the heap under AddressSanitizer";
  CVORNEntityPool pool;
  void* small = pool.Take(40);
  ASSERT_NE(small, nullptr);
  CVORNEntityPool::Give(small);
  // The next piece of the same class is the one given back; another class is not.
  void* again = pool.Take(33);
  EXPECT_EQ(again, small);
  void* other = pool.Take(48);
  EXPECT_NE(other, small);

  const size_t before = pool.MappedBytes();
  void* large = pool.Take(300000);
  ASSERT_NE(large, nullptr);
  Fill(large, 300000, 0x5a);
  EXPECT_GE(pool.MappedBytes(), before + 300000);
  CVORNEntityPool::Give(large);
  EXPECT_EQ(pool.MappedBytes(), before);

  // Once reuse stops, a given piece is left where it is.
  pool.StopReuse();
  CVORNEntityPool::Give(other);
  EXPECT_NE(pool.Take(48), other);
}

// Plain pieces have no word before them: their owner gives them back with their size. They
// are distinct from every other piece, reused only as plain pieces of their class, and above
// kPlainLargest they are pieces of Take.
TEST(EntityPool, PlainPiecesAreDistinctAndReusedApartFromTheOthers) {
  const size_t sizes[] = {1, 8, 9, 16, 100, 256, 257, 4000};
  CVORNEntityPool pool;
  struct Piece {
    void* memory;
    size_t bytes;
    bool plain;
    unsigned char mark;
  };
  std::vector<Piece> pieces;
  for (int round = 0; round < 2; ++round) {
    for (size_t bytes : sizes) {
      for (bool plain : {true, false}) {
        void* memory = plain ? pool.TakePlain(bytes) : pool.Take(bytes);
        ASSERT_NE(memory, nullptr) << bytes;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(memory) % 8, 0u) << bytes;
        const auto mark = static_cast<unsigned char>(pieces.size() * 29 + 3);
        Fill(memory, bytes, mark);
        pieces.push_back({memory, bytes, plain, mark});
      }
    }
  }
  for (Piece const& p : pieces) EXPECT_TRUE(Holds(p.memory, p.bytes, p.mark)) << p.bytes;
  void* large = pool.TakePlain(CVORNEntityPool::kPlainLargest + 1);
  ASSERT_NE(large, nullptr);
  EXPECT_EQ(CVORNEntityPool::PoolOf(large), &pool);
  pool.GivePlain(large, CVORNEntityPool::kPlainLargest + 1);
  EXPECT_EQ(pool.TakePlain(0), nullptr);
  pool.GivePlain(nullptr, 8);

  if (kFromPages) {
    // A plain piece given back is the next plain piece of its class, never a piece of Take.
    Piece const& first = pieces[0];
    pool.GivePlain(first.memory, first.bytes);
    EXPECT_NE(pool.Take(first.bytes), first.memory);
    EXPECT_EQ(pool.TakePlain(first.bytes), first.memory);
  }
  CVORNEntityPool::FailTakeForTests(1);
  EXPECT_EQ(pool.TakePlain(16), nullptr);
  void* after = pool.TakePlain(16);
  EXPECT_NE(after, nullptr);
  pool.GivePlain(after, 16);
  for (Piece const& p : pieces) {
    if (p.plain) {
      pool.GivePlain(p.memory, p.bytes);
    } else {
      CVORNEntityPool::Give(p.memory);
    }
  }
}

// Large pages: whole multiples only, aligned, zeroed, writable to the last byte.
TEST(EntityPool, LargePagesAreAlignedZeroedMultiples) {
  EXPECT_EQ(VORNMapLargePages(0), nullptr);
  EXPECT_EQ(VORNMapLargePages(kVORNLargePage + 4096), nullptr);
  const size_t bytes = 2 * kVORNLargePage;
  void* memory = VORNMapLargePages(bytes);
  ASSERT_NE(memory, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(memory) % kVORNLargePage, 0u);
  EXPECT_TRUE(Holds(memory, bytes, 0));
  Fill(memory, bytes, 0xa5);
  EXPECT_TRUE(Holds(memory, bytes, 0xa5));
  VORNUnmapPages(memory, bytes);
}

// A lane that cuts many pieces grows its blocks to one large page each, and every piece of it
// stays distinct and in one piece of memory.
TEST(EntityPool, ALongRunOfPiecesReachesLargePageBlocks) {
  if (!kFromPages) GTEST_SKIP() << "pieces come from the heap under AddressSanitizer";
  CVORNEntityPool pool;
  std::vector<void*> pieces;
  const size_t bytes = 136;  // a point entity
  const int count = static_cast<int>(3 * CVORNEntityPool::kBlock / bytes);
  for (int i = 0; i < count; ++i) {
    void* piece = pool.Take(bytes);
    ASSERT_NE(piece, nullptr);
    std::memset(piece, i & 0xff, bytes);
    pieces.push_back(piece);
  }
  EXPECT_GE(pool.MappedBytes(), 3 * CVORNEntityPool::kBlock);
  // Blocks are whole large pages once they are that big: the mapped total beyond the first
  // blocks (16 KiB doubling to 1 MiB) is a multiple of them.
  const size_t smaller = CVORNEntityPool::kBlock - CVORNEntityPool::kFirstBlock;
  EXPECT_EQ((pool.MappedBytes() - smaller) % kVORNLargePage, 0u);
  for (int i = 0; i < count; ++i) EXPECT_TRUE(Holds(pieces[i], bytes, i & 0xff)) << i;
  for (void* piece : pieces) CVORNEntityPool::Give(piece);
}

TEST(EntityPool, AnInjectedFailureFailsOneTake) {
  CVORNEntityPool pool;
  CVORNEntityPool::FailTakeForTests(2);
  void* first = pool.Take(16);
  void* second = pool.Take(16);
  void* third = pool.Take(16);
  CVORNEntityPool::FailTakeForTests(0);
  EXPECT_NE(first, nullptr);
  EXPECT_EQ(second, nullptr);
  EXPECT_NE(third, nullptr);
  CVORNEntityPool::Give(first);
  CVORNEntityPool::Give(third);
}

// Threads take pieces of many sizes, give every other one back, one thread giving the pieces
// of the next, and take again; every piece keeps its owner's mark. With more threads than
// lanes, the last ones share a lane under the pool's lock.
TEST(EntityPool, ManyThreadsTakeAndGiveAtOnce) {
  for (int numThreads : {8, 24}) {
    SCOPED_TRACE(numThreads);
    CVORNEntityPool pool;
    constexpr int kEach = 1000;
    struct Piece {
      void* memory;
      size_t bytes;
    };
    std::vector<std::vector<Piece>> held(numThreads);
    auto take = [&](int t, int n) {
      for (int i = 0; i < n; ++i) {
        const size_t bytes = 8 + static_cast<size_t>((i * 131 + t * 17) % 300);
        void* memory = pool.Take(bytes);
        if (memory == nullptr) continue;
        Fill(memory, bytes, static_cast<unsigned char>(t + 1));
        held[t].push_back({memory, bytes});
      }
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < numThreads; ++t) threads.emplace_back(take, t, kEach);
    for (std::thread& th : threads) th.join();
    threads.clear();
    // Each thread gives back every other piece of the next thread's, while taking more.
    for (int t = 0; t < numThreads; ++t) {
      threads.emplace_back([&, t] {
        std::vector<Piece>& next = held[(t + 1) % numThreads];
        for (size_t i = 0; i < next.size(); i += 2) CVORNEntityPool::Give(next[i].memory);
      });
    }
    for (std::thread& th : threads) th.join();
    threads.clear();
    for (auto& list : held) {
      std::vector<Piece> kept;
      for (size_t i = 1; i < list.size(); i += 2) kept.push_back(list[i]);
      list.swap(kept);
    }
    for (int t = 0; t < numThreads; ++t) threads.emplace_back(take, t, kEach / 2);
    for (std::thread& th : threads) th.join();
    for (int t = 0; t < numThreads; ++t) {
      EXPECT_GE(held[t].size(), static_cast<size_t>(kEach));
      int wrong = 0;
      for (Piece const& p : held[t]) {
        if (!Holds(p.memory, p.bytes, static_cast<unsigned char>(t + 1))) ++wrong;
      }
      EXPECT_EQ(wrong, 0) << "thread " << t;
      for (Piece const& p : held[t]) CVORNEntityPool::Give(p.memory);
    }
  }
}

// An entity placed in pool memory, as the document's factory makes it.
template <class X>
X* PooledEntity(CVORNEntityPool& pool) {
  void* memory = pool.Take(sizeof(X));
  if (memory == nullptr) return nullptr;
  X* e = ::new (memory) X();
  e->pooledParts |= VORN_POOLED_OBJECT;
  return e;
}

TEST(EntityPool, EntitiesAndTheirStoresLiveInThePoolAndAreDeletedAsAnyOther) {
  CVORNEntityPool pool;
  SVORN2DBasePolygon* polygon = PooledEntity<SVORN2DBasePolygon>(pool);
  ASSERT_NE(polygon, nullptr);
  int square[] = {0, 0, 10, 0, 10, 10, 0, 10, 0, 0};
  ASSERT_TRUE(polygon->SetXYCoords(10, square));
  EXPECT_TRUE(polygon->pooledParts & VORN_POOLED_XY);
  if (kFromPages) {
    // The XY store is a plain piece of the pool: given back when replaced, and the next store
    // of its size takes it again.
    void* store = polygon->xyData;
    int shifted[] = {5, 5, 15, 5, 15, 15, 5, 15, 5, 5};
    ASSERT_TRUE(polygon->SetXYCoords(10, shifted));
    EXPECT_EQ(polygon->xyData, store);
    EXPECT_EQ(polygon->GetXYCoord(4), 15);
    ASSERT_TRUE(polygon->SetXYCoords(10, square));
  }
  int z[] = {1, 2, 3};
  ASSERT_TRUE(polygon->SetZCoords(3, z));
  EXPECT_TRUE(polygon->pooledParts & VORN_POOLED_Z);
  // Replacing a store gives the old one back; emptying it forgets that it was pooled.
  double wide[] = {0, 0, 1e12, 0, 1e12, 1e12};
  ASSERT_TRUE(polygon->SetXYCoords(6, wide));
  EXPECT_EQ(polygon->GetXYCoord(4), 1e12);
  polygon->DeleteXYCoords();
  EXPECT_FALSE(polygon->pooledParts & VORN_POOLED_XY);

  // A copy made on the heap keeps heap stores, and its own bits.
  auto copy = std::make_unique<SVORN2DBasePolygon>();
  ASSERT_TRUE(polygon->SetXYCoords(10, square));
  copy->CopyStaticData(*polygon);
  copy->CopyDynamicData(*polygon);
  EXPECT_EQ(copy->pooledParts, 0);
  EXPECT_EQ(copy->GetXYCoord(4), 10);

  // A polyline whose store grows by hand takes a heap array for it; the pooled one goes back.
  SVORN2DBasePolyline* line = PooledEntity<SVORN2DBasePolyline>(pool);
  ASSERT_NE(line, nullptr);
  int path[] = {0, 0, 5, 0, 5, 5};
  ASSERT_TRUE(line->SetXYCoords(6, path));
  auto other = std::make_unique<SVORN2DBasePolyline>();
  int more[] = {5, 5, 9, 9};
  ASSERT_TRUE(other->SetXYCoords(4, more));
  EXPECT_TRUE(line->Attach(*other));
  EXPECT_FALSE(line->pooledParts & VORN_POOLED_XY);
  EXPECT_EQ(line->GetXYCoord(6), 9);

  // The children-layer list of a pooled entity lives in the pool too; a copy on the heap keeps
  // its own on the heap, and replacing or clearing a list gives the old one back.
  int layers[] = {3, 7};
  ASSERT_TRUE(polygon->SetChildrenLayers(2, layers));
  EXPECT_TRUE(polygon->pooledParts & VORN_POOLED_LAYERS);
  EXPECT_EQ(CVORNEntityPool::PoolOf(polygon->childrenLayers), &pool);
  copy->CopyDynamicData(*polygon);
  EXPECT_FALSE(copy->pooledParts & VORN_POOLED_LAYERS);
  ASSERT_EQ(copy->numChildrenLayers, 2);
  EXPECT_EQ(copy->childrenLayers[1], 7);
  // A prefix of its own list.
  ASSERT_TRUE(polygon->SetChildrenLayers(1, polygon->childrenLayers));
  EXPECT_EQ(polygon->childrenLayers[0], 3);
  EXPECT_FALSE(polygon->SetChildrenLayers(0, nullptr));
  EXPECT_FALSE(polygon->pooledParts & VORN_POOLED_LAYERS);
  ASSERT_TRUE(polygon->SetChildrenLayers(2, layers));

  // Deletion through the base, as codecs and the program delete entities.
  SVORNBaseEntity* base = polygon;
  delete base;
  base = line;
  delete base;
  SVORN2DBaseStructure* structure = PooledEntity<SVORN2DBaseStructure>(pool);
  ASSERT_NE(structure, nullptr);
  ASSERT_TRUE(structure->CopyString(structure->name, "TOP"));
  delete structure;
}

}  // namespace

namespace {

// Whether the next piece of a size is the one just given back (the pool kept it for reuse).
bool ReusesGivenPieces(CVORNEntityPool& pool) {
  void* piece = pool.Take(48);
  CVORNEntityPool::Give(piece);
  void* again = pool.Take(48);
  CVORNEntityPool::Give(again);
  return again == piece;
}

}  // namespace

// Once a pool only drops what it is given, the children of a deleted container are deleted or
// left to the pool, as their destructors have anything besides pool pieces to give back or not:
// shapes with pooled stores, a polyline with bulges (heap arrays), a text (a heap string), a
// structure with children of its own, and a shape from the heap. A sanitizer or leak check of
// this test finds what the wrong choice would leak; the pool itself answers for its memory.
TEST(EntityPool, ChildrenOfADyingPoolAreLeftToItOnlyWithNothingElseToFree) {
  for (bool dying : {false, true}) {
    SCOPED_TRACE(dying ? "pool stopped reuse" : "pool reusing");
    CVORNEntityPool pool;
    int square[] = {0, 0, 10, 0, 10, 10, 0, 10, 0, 0};
    int path[] = {0, 0, 5, 0, 5, 5};
    double bulges[] = {0.5, 0, 0};
    int layers[] = {3, 4};
    auto* polygon = PooledEntity<SVORN2DBasePolygon>(pool);
    ASSERT_TRUE(polygon->SetXYCoords(10, square));
    ASSERT_TRUE(polygon->SetChildrenLayers(2, layers));
    auto* plain = PooledEntity<SVORN2DBasePolyline>(pool);
    ASSERT_TRUE(plain->SetXYCoords(6, path));
    auto* bulged = PooledEntity<SVORN2DBasePolyline>(pool);
    ASSERT_TRUE(bulged->SetXYCoords(6, path));
    ASSERT_TRUE(bulged->SetBulges(3, bulges));
    auto* text = PooledEntity<SVORN2DBaseText>(pool);
    ASSERT_TRUE(text->CopyString(text->text, "label"));
    auto* inner = PooledEntity<SVORN2DBaseStructure>(pool);
    auto* innerShape = PooledEntity<SVORN2DBasePolygon>(pool);
    ASSERT_TRUE(innerShape->SetXYCoords(10, square));
    inner->children = new SVORN2DBaseEntity*[1]{innerShape};
    inner->numChildren = 1;
    auto* fromHeap = new SVORN2DBasePolygon();
    ASSERT_TRUE(fromHeap->SetXYCoords(10, square));

    auto** children =
        new SVORN2DBaseEntity*[7]{polygon, plain, nullptr, bulged, text, inner, fromHeap};
    int32_t count = 7;
    if (dying) pool.StopReuse();
    EXPECT_EQ(pool.DropsGivenPieces(), dying && kFromPages);
    EXPECT_EQ(ReusesGivenPieces(pool), !dying && kFromPages);
    VORNDeleteEntityArray(children, count);
    EXPECT_EQ(children, nullptr);
    EXPECT_EQ(count, 0);
  }
}
