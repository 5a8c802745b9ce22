// The indexed joining of polylines against the rule it stands for, kept here literally: for
// every polyline slot i in order, offer every other polyline from slot 0 up; on the first that
// i's Attach accepts, delete it, null its slot and start the offers again from slot 0.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "convert_fixtures.h"

namespace {

using namespace convert_test;

// Joins the same random drawing twice, once with the converter's ConnectPolylines and once with a
// slow literal scan, and requires equal results slot by slot. A seeded generator cuts chains into
// pieces, and these are built into two separate structures because joining changes and deletes
// polylines in place. Slots are compared by index, so a polyline that was joined away must leave a
// null and not shift the later ones. AsPolyline turns empty slots and other entity types into
// null, which lets the scan and the comparison skip them.
SVORN2DBasePolyline* AsPolyline(E* e) {
  if (e == nullptr || e->GetBaseEntityType() != BaseEntityPolyline) return nullptr;
  return dynamic_cast<SVORN2DBasePolyline*>(e);
}

// The restart matters because a join gives p a new end. With 0-1 in slot 0, 2-3 in slot 1 and 1-2
// in slot 2, the first pass finds nothing in slot 1 and takes slot 2; only the next pass can take
// slot 1. The loop ends because every restart has used up one polyline.
void LiteralConnect(SVORN2DBaseStructure& s) {
  for (int i = 0; i < s.numChildren; ++i) {
    SVORN2DBasePolyline* p = AsPolyline(s.children[i]);
    if (p == nullptr) continue;
    for (bool again = true; again;) {
      again = false;
      for (int j = 0; j < s.numChildren; ++j) {
        // Skipping j == i keeps p from being attached to itself and then deleted while still in
        // use.
        SVORN2DBasePolyline* q = j == i ? nullptr : AsPolyline(s.children[j]);
        if (q != nullptr && p->Attach(*q)) {
          delete q;
          // Without the null, the next pass would call GetBaseEntityType on freed memory.
          s.children[j] = nullptr;
          again = true;
          break;
        }
      }
    }
  }
}

// One piece of a generated drawing.
struct Piece {
  // Flat x, y pairs. Whole numbers are exact in both storage kinds, so ends that share a vertex
  // meet exactly.
  std::vector<int> xy;
  bool doubles = false;  // stored as doubles rather than as the compact integer kinds
  double width = 0;
  short layer = 1;
  std::vector<double> bulges;   // one per vertex, or none
  std::vector<double> normals;  // four values, or none
};

// All draws come from one engine in a fixed order, so a seed repeats its drawing with the same
// standard library. Adding or moving a draw changes every piece after it.
struct Generator {
  explicit Generator(uint32_t seed) : random(seed) {}

  int Uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); }
  bool Chance(double p) { return std::bernoulli_distribution(p)(random); }

  // Here from and count are in vertices, not segments or values: from 2 with count 3 copies values
  // 4 to 9.
  Piece PieceOf(std::vector<int> const& vertices, int from, int count, double width) {
    Piece piece;
    piece.xy.assign(vertices.begin() + 2 * from, vertices.begin() + 2 * (from + count));
    piece.width = width;
    piece.doubles = Chance(0.5);
    // Whole pairs are reversed so that x stays before y: 0,0, 1,0, 2,1 becomes 2,1, 1,0, 0,0.
    // Chain neighbours can then meet start to start or end to end as well.
    if (Chance(0.5)) {  // reversed piece
      std::vector<int> reversed;
      for (int k = count - 1; k >= 0; --k) {
        reversed.push_back(piece.xy[2 * k]);
        reversed.push_back(piece.xy[2 * k + 1]);
      }
      piece.xy = reversed;
    }
    if (Chance(0.2)) {
      static const double kBulges[] = {0.3, -0.5, 1, 0};
      for (int k = 0; k < count; ++k) piece.bulges.push_back(kBulges[Uniform(0, 3)]);
    }
    // Both normals have length 1, as 0.36 + 0.64 = 1.
    if (Chance(0.1)) piece.normals = {-1, 0, 0.6, 0.8};
    return piece;
  }

  // Chains cut into shuffled pieces of one to three segments, with T-junctions, zero-length
  // pieces, turn-backs and pieces of another width or layer at chain vertices.
  std::vector<Piece> Drawing(size_t count) {
    std::vector<Piece> pieces;
    while (pieces.size() < count) {
      const int segments = Uniform(2, 40);
      std::vector<int> v{Uniform(0, 150), Uniform(0, 150)};
      for (int k = 0; k < segments; ++k) {
        const int dx = Uniform(-2, 2), dy = Uniform(-2, 2);
        // The same index serves both lines: it finds the previous x, and once the new x is
        // appended it finds the previous y. A step of 0,0 becomes 1,0, so no chain segment has
        // zero length.
        v.push_back(v[v.size() - 2] + (dx == 0 && dy == 0 ? 1 : dx));
        v.push_back(v[v.size() - 2] + dy);
      }
      const double width = std::vector<double>{0, 0, 1, 2}[Uniform(0, 3)];
      for (int k = 0; k < segments;) {
        // m segments need m + 1 vertices, and the next piece starts on the last one. Five segments
        // cut as 3 and 2 give vertices 0 to 3 and 3 to 5.
        const int m = std::min(Uniform(1, 3), segments - k);
        pieces.push_back(PieceOf(v, k, m + 1, width));
        k += m;
      }
      // r is an inner vertex. There are at least two segments, so the range is not empty and the
      // turn-back case can read vertex r - 1.
      const int r = Uniform(1, segments - 1);
      const int x = v[2 * r], y = v[2 * r + 1];
      switch (Uniform(0, 4)) {
        case 0:  // T-junction
          pieces.push_back(PieceOf({x, y, x + 3, y - 2}, 0, 2, width));
          break;
        case 1:  // zero length
          pieces.push_back(PieceOf({x, y, x, y}, 0, 2, width));
          break;
        case 2:  // turn-back along the segment before the vertex
          pieces.push_back(PieceOf({x, y, v[2 * r - 2], v[2 * r - 1]}, 0, 2, width));
          break;
        case 3:  // another width
          pieces.push_back(PieceOf({x, y, x + 1, y + 4}, 0, 2, width + 1));
          break;
        default:  // another layer
          pieces.push_back(PieceOf({x, y, x - 4, y + 1}, 0, 2, width));
          pieces.back().layer = 2;
          break;
      }
    }
    // The last chain may overshoot the count, so this only trims and adds no empty pieces.
    // Shuffling then scatters chain neighbours over distant slots.
    pieces.resize(count);
    std::shuffle(pieces.begin(), pieces.end(), random);
    return pieces;
  }

  std::mt19937 random;
};

SVORN2DBasePolyline* PolylineOf(Piece const& piece) {
  auto* p = new SVORN2DBasePolyline();
  if (piece.doubles) {
    std::vector<double> xy(piece.xy.begin(), piece.xy.end());
    p->SetXYCoords(static_cast<int>(xy.size()), xy.data());
  } else {
    std::vector<int> xy = piece.xy;
    p->SetXYCoords(static_cast<int>(xy.size()), xy.data());
  }
  p->SetWidth(piece.width);
  p->SetLayer(piece.layer);
  if (!piece.bulges.empty()) {
    std::vector<double> b = piece.bulges;
    p->SetBulges(static_cast<int>(b.size()), b.data());
  }
  if (!piece.normals.empty()) {
    std::vector<double> n = piece.normals;
    p->SetEndXYNormals(n.data());
  }
  return p;
}

std::unique_ptr<SVORN2DBaseStructure> StructureOf(std::vector<Piece> const& pieces) {
  auto s = std::make_unique<SVORN2DBaseStructure>();
  s->numChildren = static_cast<int32_t>(pieces.size());
  s->children = new E*[pieces.size()];
  for (size_t i = 0; i < pieces.size(); ++i) s->children[i] = PolylineOf(pieces[i]);
  return s;
}

// Values are compared exactly, so both methods must make the same joins with the same direction
// and starting point. The size and null checks are ASSERTs because the loops after them index both
// polylines; a failure leaves this helper only, and the test goes on to the next slot.
void ExpectSamePolyline(SVORN2DBasePolyline const& a, SVORN2DBasePolyline const& b) {
  ASSERT_EQ(a.numXYCoords, b.numXYCoords);
  for (int k = 0; k < a.numXYCoords; ++k) ASSERT_EQ(a.GetXYCoord(k), b.GetXYCoord(k)) << k;
  EXPECT_EQ(a.width, b.width);
  ASSERT_EQ(a.numBulges, b.numBulges);
  for (int k = 0; k < a.numBulges; ++k) EXPECT_EQ(a.bulges[k], b.bulges[k]) << k;
  ASSERT_EQ(a.endXYNormals == nullptr, b.endXYNormals == nullptr);
  if (a.endXYNormals) {
    for (int k = 0; k < 4; ++k) EXPECT_EQ(a.endXYNormals[k], b.endXYNormals[k]) << k;
  }
}

TEST(ConnectPolylines, IndexedJoiningEqualsTheLiteralScan) {
  for (uint32_t seed : {1u, 2u, 3u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const std::vector<Piece> pieces = Generator(seed).Drawing(2000);
    auto indexed = StructureOf(pieces);
    auto literal = StructureOf(pieces);

    SConvertParams params;
    CVORNConverter::EntityList listA, listB;
    CVORNConverter converter(&params, nullptr, nullptr, listA, nullptr, listB);
    ASSERT_TRUE(converter.ConnectPolylines(indexed.get()));
    LiteralConnect(*literal);

    int joinedAway = 0;
    for (int i = 0; i < literal->numChildren; ++i) {
      SCOPED_TRACE("slot " + std::to_string(i));
      auto* a = AsPolyline(indexed->children[i]);
      auto* b = AsPolyline(literal->children[i]);
      ASSERT_EQ(a == nullptr, b == nullptr);
      if (b == nullptr) {
        // Every slot starts with a polyline, so a null here means one that was joined to another.
        ++joinedAway;
        continue;
      }
      ExpectSamePolyline(*a, *b);
    }
    // The drawing really exercises the joining.
    EXPECT_GT(joinedAway, 500);
  }
}

}  // namespace
