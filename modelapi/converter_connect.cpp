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

// Integer coordinates stored as doubles leave the low mantissa bits zero, so both words go
// through a full 64-bit mixer.
uint64_t Mix(uint64_t z) {
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

struct EndKeyHash {
  size_t operator()(EndKey const& k) const {
    return static_cast<size_t>(Mix(std::bit_cast<uint64_t>(k.x) ^
                                   Mix(std::bit_cast<uint64_t>(k.y) + 0x9E3779B97F4A7C15ull)));
  }
};

// The slots with an end at one key. Nearly every key has one or two, kept without an
// allocation of their own.
class SlotList {
 public:
  void Add(int slot) {
    if (count_ < kInline) {
      inline_[count_++] = slot;
    } else {
      more_.push_back(slot);
      ++count_;
    }
  }
  void Remove(int slot) {
    for (int k = 0; k < count_; ++k) {
      if (At(k) != slot) continue;
      // Keep the order: shift the later entries down by one.
      for (int m = k; m + 1 < count_; ++m) Set(m, At(m + 1));
      --count_;
      if (count_ >= kInline) more_.pop_back();
      return;
    }
  }
  bool Empty() const { return count_ == 0; }
  int Size() const { return count_; }
  int At(int k) const { return k < kInline ? inline_[k] : more_[k - kInline]; }

 private:
  static constexpr int kInline = 2;
  void Set(int k, int slot) {
    if (k < kInline) {
      inline_[k] = slot;
    } else {
      more_[k - kInline] = slot;
    }
  }
  int inline_[kInline] = {0, 0};
  int count_ = 0;
  std::vector<int> more_;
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

  explicit EndIndex(size_t slots) { buckets.reserve(2 * slots); }

  void Add(int slot, Ends const& ends) {
    for (int e = 0; e < ends.count; ++e) buckets[ends.keys[e]].Add(slot);
  }

  void Remove(int slot, Ends const& ends) {
    for (int e = 0; e < ends.count; ++e) {
      auto it = buckets.find(ends.keys[e]);
      if (it == buckets.end()) continue;
      it->second.Remove(slot);
      if (it->second.Empty()) buckets.erase(it);
    }
  }

  // The slots other than i that have an end at one of i's ends, in increasing order.
  void Candidates(int i, Ends const& ends, std::vector<int>& out) const {
    out.clear();
    for (int e = 0; e < ends.count; ++e) {
      auto it = buckets.find(ends.keys[e]);
      if (it == buckets.end()) continue;
      for (int k = 0; k < it->second.Size(); ++k) {
        if (it->second.At(k) != i) out.push_back(it->second.At(k));
      }
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
  }

 private:
  std::unordered_map<EndKey, SlotList, EndKeyHash> buckets;
};

}  // namespace

bool CVORNConverter::ConnectPolylines(SVORN2DBaseStructure* structure) {
  if (structure == nullptr || structure->children == nullptr || structure->numChildren <= 0)
    return false;
  SVORN2DBaseEntity** children = structure->children;
  const int n = structure->numChildren;

  try {
    EndIndex index(static_cast<size_t>(n));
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
