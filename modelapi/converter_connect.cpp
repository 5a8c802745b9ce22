// Joining the polylines of a structure.
//
// The rule: for every slot i in order that holds a polyline, offer it every other polyline j in
// increasing order; when i's Attach accepts j, j is deleted, its slot becomes null and the
// offers start again from the lowest slot; when no j is accepted, go on with the next i.
//
// Offering every j after every join costs O(P^3) for P polylines, and a Gerber tool holds 10^5
// draws. Attach accepts only a polyline that shares an end vertex with i (the four joints all
// compare end vertices exactly, as GetXYCoord decodes them), and refuses anything else without
// changing i. So the polylines worth offering are exactly those with an end vertex equal to one
// of i's two end vertices: an index from exact end-point keys to slots gives them, and offering
// them in increasing slot order takes the same first acceptable j as the full scan. After each
// join the index follows: j leaves it, and i's end vertices move.

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "converter.h"
#include "entity_classes.h"

namespace {

// An end vertex as its exact doubles. +0 and -0 compare equal, so both are kept as +0.
struct EndKey {
  double x;
  double y;
  bool operator==(EndKey const& other) const { return x == other.x && y == other.y; }
};

struct EndKeyHash {
  size_t operator()(EndKey const& k) const {
    const uint64_t a = std::bit_cast<uint64_t>(k.x);
    const uint64_t b = std::bit_cast<uint64_t>(k.y);
    return static_cast<size_t>(a * 0x9E3779B97F4A7C15ull ^ (b + 0x7F4A7C159E3779B9ull + (a << 6)));
  }
};

// The polylines that Attach can join at all: at least two vertices and an even count.
SVORN2DBasePolyline* Joinable(SVORN2DBaseEntity* e) {
  if (e == nullptr || e->GetBaseEntityType() != BaseEntityPolyline) return nullptr;
  auto* p = dynamic_cast<SVORN2DBasePolyline*>(e);
  if (p == nullptr || p->numXYCoords < 4 || p->numXYCoords % 2 != 0) return nullptr;
  return p;
}

// The key of the first or last vertex; false when a coordinate is NaN (it never matches).
bool EndKeyOf(SVORN2DBasePolyline const& p, bool last, EndKey& key) {
  const int i = last ? p.numXYCoords - 2 : 0;
  const double x = p.GetXYCoord(i), y = p.GetXYCoord(i + 1);
  if (std::isnan(x) || std::isnan(y)) return false;
  key = {x + 0.0, y + 0.0};
  return true;
}

class EndIndex {
 public:
  // Up to two distinct keys of a polyline's ends.
  struct Ends {
    EndKey keys[2];
    int count = 0;
  };

  static Ends EndsOf(SVORN2DBasePolyline const& p) {
    Ends ends;
    EndKey k;
    if (EndKeyOf(p, false, k)) ends.keys[ends.count++] = k;
    if (EndKeyOf(p, true, k) && !(ends.count == 1 && ends.keys[0] == k))
      ends.keys[ends.count++] = k;
    return ends;
  }

  void Add(int slot, Ends const& ends) {
    for (int e = 0; e < ends.count; ++e) buckets[ends.keys[e]].push_back(slot);
  }

  void Remove(int slot, Ends const& ends) {
    for (int e = 0; e < ends.count; ++e) {
      auto it = buckets.find(ends.keys[e]);
      if (it == buckets.end()) continue;
      auto& slots = it->second;
      slots.erase(std::remove(slots.begin(), slots.end(), slot), slots.end());
      if (slots.empty()) buckets.erase(it);
    }
  }

  // The slots other than i that have an end at one of i's ends, in increasing order.
  void Candidates(int i, Ends const& ends, std::vector<int>& out) const {
    out.clear();
    for (int e = 0; e < ends.count; ++e) {
      auto it = buckets.find(ends.keys[e]);
      if (it == buckets.end()) continue;
      for (int slot : it->second) {
        if (slot != i) out.push_back(slot);
      }
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
  }

 private:
  std::unordered_map<EndKey, std::vector<int>, EndKeyHash> buckets;
};

}  // namespace

bool CVORNConverter::ConnectPolylines(SVORN2DBaseStructure* structure) {
  if (structure == nullptr || structure->children == nullptr || structure->numChildren <= 0)
    return false;
  SVORN2DBaseEntity** children = structure->children;
  const int n = structure->numChildren;

  try {
    EndIndex index;
    std::vector<EndIndex::Ends> ends(n);
    for (int j = 0; j < n; ++j) {
      if (SVORN2DBasePolyline* p = Joinable(children[j])) {
        ends[j] = EndIndex::EndsOf(*p);
        index.Add(j, ends[j]);
      }
    }

    std::vector<int> candidates;
    for (int i = 0; i < n; ++i) {
      SVORN2DBasePolyline* p = Joinable(children[i]);
      if (p == nullptr) continue;
      bool joined = true;
      while (joined) {
        joined = false;
        index.Candidates(i, ends[i], candidates);
        for (int j : candidates) {
          auto* q = dynamic_cast<SVORN2DBasePolyline*>(children[j]);
          if (q == nullptr || !p->Attach(*q)) continue;
          index.Remove(j, ends[j]);
          ends[j] = {};
          delete q;
          children[j] = nullptr;
          index.Remove(i, ends[i]);
          ends[i] = EndIndex::EndsOf(*p);
          index.Add(i, ends[i]);
          joined = true;
          break;
        }
      }
    }
  } catch (...) {
    // Out of memory for the index: what was joined so far stays joined, every slot stays valid.
    return false;
  }
  return true;
}
