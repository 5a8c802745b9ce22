#include "bool_engine.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <new>
#include <utility>

#include "engine_internal.h"

// Bool_Engine over Clipper: both groups are kept as integer paths on the grid of S, one Clipper
// run combines them with the non-zero rule (A as subject, B as clip; B minus A swaps them), and
// the resulting tree of outer contours and holes is flattened into keyholed rings.

namespace {

constexpr double kDefaultScale = 1000.0;
constexpr int64_t kDefaultTiledUnionThreshold = 2000;
// Clipper refuses coordinates beyond hiRange (2^62 - 1); 2^62 is the first double past it.
constexpr double kGridLimit = static_cast<double>(ClipperLib::hiRange);
constexpr size_t kNoRing = std::numeric_limits<size_t>::max();

bool IsOnGrid(double scaled) {
  return std::fabs(scaled) < kGridLimit;
}  // false for NaN

ClipperLib::ClipType ClipTypeOf(int operation) {
  switch (operation) {
    case BOOL_OR: return ClipperLib::ctUnion;
    case BOOL_AND: return ClipperLib::ctIntersection;
    case BOOL_EXOR: return ClipperLib::ctXor;
    default: return ClipperLib::ctDifference;
  }
}

}  // namespace

struct Bool_Engine::State {
  // Tuning values: stored as set (see the header for which of them take effect).
  double marge = 1.0 / kDefaultScale;
  long long grid = 0;
  double scale = kDefaultScale;
  double correctionFactor = 0;
  double correctionAber = 0;
  double smoothAber = 0;
  double maxLineMerge = 0;
  double roundFactor = 0;
  int64_t tiledUnionThreshold = kDefaultTiledUnionThreshold;

  ClipperLib::Paths groups[2];
  ClipperLib::Path open;
  int openGroup = -1;
  bool hasPoints = false;
  bool failed = false;

  boolengine::Rings results;
  size_t nextRing = 0;
  size_t ring = kNoRing;   // the current ring
  size_t point = kNoRing;  // the current point of the ring, kNoRing before the first

  size_t RingSize() const { return ring == kNoRing ? 0 : results.Size(ring); }
};

Bool_Engine::Bool_Engine() : state_(new (std::nothrow) State) {}

Bool_Engine::~Bool_Engine() {
  delete state_;
}

void Bool_Engine::SetMarge(double marge) {
  if (state_) state_->marge = marge;
}

void Bool_Engine::SetGrid(long long grid) {
  if (state_) state_->grid = grid;
}

void Bool_Engine::SetDGrid(double dgrid) {
  if (!state_) return;
  // Points already on the old grid could not be combined with points on a new one.
  if (!(dgrid > 0) || !std::isfinite(dgrid) || (state_->hasPoints && dgrid != state_->scale)) {
    state_->failed = true;
    return;
  }
  state_->scale = dgrid;
}

void Bool_Engine::SetCorrectionFactor(double factor) {
  if (state_) state_->correctionFactor = factor;
}

void Bool_Engine::SetCorrectionAber(double aber) {
  if (state_) state_->correctionAber = aber;
}

void Bool_Engine::SetSmoothAber(double aber) {
  if (state_) state_->smoothAber = aber;
}

void Bool_Engine::SetMaxlinemerge(double length) {
  if (state_) state_->maxLineMerge = length;
}

void Bool_Engine::SetRoundfactor(double factor) {
  if (state_) state_->roundFactor = factor;
}

void Bool_Engine::SetTiledUnionThreshold(int64_t rings) {
  if (state_) state_->tiledUnionThreshold = rings;
}

bool Bool_Engine::StartPolygonAdd(int group) {
  if (!state_) return false;
  EndPolygonAdd();
  if (state_->failed || (group != GROUP_A && group != GROUP_B)) return false;
  state_->openGroup = group;
  state_->open.clear();
  return true;
}

bool Bool_Engine::AddPoint(double x, double y) {
  if (!state_ || state_->openGroup < 0 || state_->failed) return false;
  const double sx = x * state_->scale;
  const double sy = y * state_->scale;
  if (!IsOnGrid(sx) || !IsOnGrid(sy)) {
    state_->failed = true;
    return false;
  }
  try {
    state_->open.emplace_back(std::llround(sx), std::llround(sy));
  } catch (std::exception const&) {
    state_->failed = true;
    return false;
  }
  state_->hasPoints = true;
  return true;
}

void Bool_Engine::EndPolygonAdd() {
  if (!state_ || state_->openGroup < 0) return;
  // The open ring keeps its room for the next one; the group gets a copy of its own size.
  ClipperLib::Path& ring = state_->open;
  const int group = state_->openGroup;
  state_->openGroup = -1;
  struct Emptied {
    ClipperLib::Path& ring;
    ~Emptied() { ring.clear(); }
  } emptied{ring};
  if (state_->failed) return;

  ring.erase(std::unique(ring.begin(), ring.end()), ring.end());
  while (ring.size() > 1 && ring.back() == ring.front()) ring.pop_back();
  if (ring.size() < 3) return;
  // Every ring is a filled area, whichever way it runs.
  if (!ClipperLib::Orientation(ring)) ClipperLib::ReversePath(ring);
  try {
    state_->groups[group].emplace_back(ring.begin(), ring.end());
  } catch (std::exception const&) {
    state_->failed = true;
  }
}

bool Bool_Engine::Do_Operation(int operation) {
  if (!state_) return false;
  EndPolygonAdd();
  State& s = *state_;
  s.results.Clear();
  s.nextRing = 0;
  s.ring = s.point = kNoRing;
  if (s.failed || operation < BOOL_OR || operation > BOOL_B_SUB_A) return false;

  try {
    ClipperLib::Paths const& a = s.groups[GROUP_A];
    ClipperLib::Paths const& b = s.groups[GROUP_B];
    bool done;
    if (operation == BOOL_OR && b.empty() &&
        static_cast<int64_t>(a.size()) > s.tiledUnionThreshold) {
      done = boolengine::UniteTiled(a, s.scale, s.results);
    } else {
      const bool swap = operation == BOOL_B_SUB_A;
      ClipperLib::Clipper clipper;
      const bool subject = clipper.AddPaths(swap ? b : a, ClipperLib::ptSubject, true);
      const bool clip = clipper.AddPaths(swap ? a : b, ClipperLib::ptClip, true);
      ClipperLib::PolyTree tree;
      // Clipper's Execute fails when it has no edges at all; the result is then empty.
      done = (!subject && !clip) || clipper.Execute(ClipTypeOf(operation), tree,
                                                    ClipperLib::pftNonZero, ClipperLib::pftNonZero);
      if (done) boolengine::AppendKeyholedRings(tree, s.scale, s.results);
    }
    if (!done) {
      s.results.Clear();
      return false;
    }
    // Point counts are read back as int.
    for (size_t r = 0; r < s.results.Count(); ++r) {
      if (s.results.Size(r) > static_cast<size_t>(std::numeric_limits<int>::max())) {
        s.results.Clear();
        return false;
      }
    }
    return true;
  } catch (std::exception const&) {
    // clipperException, std::bad_alloc and the length errors of the containers.
    s.results.Clear();
    return false;
  }
}

bool Bool_Engine::StartPolygonGet() {
  if (!state_) return false;
  State& s = *state_;
  s.point = kNoRing;
  if (s.nextRing >= s.results.Count()) {
    s.ring = kNoRing;
    return false;
  }
  s.ring = s.nextRing++;
  return true;
}

int Bool_Engine::GetPolygonNumPoints() {
  return state_ ? static_cast<int>(state_->RingSize()) : 0;
}

bool Bool_Engine::PolygonHasMorePoints() {
  if (!state_) return false;
  State& s = *state_;
  const size_t n = s.RingSize();
  if (s.point == kNoRing) {
    s.point = 0;
  } else if (s.point < n) {
    ++s.point;
  }
  return s.point < n;
}

double Bool_Engine::GetPolygonXPoint() {
  if (!state_ || state_->point >= state_->RingSize()) return 0;
  return state_->results.x[state_->results.starts[state_->ring] + state_->point];
}

double Bool_Engine::GetPolygonYPoint() {
  if (!state_ || state_->point >= state_->RingSize()) return 0;
  return state_->results.y[state_->results.starts[state_->ring] + state_->point];
}

void Bool_Engine::EndPolygonGet() {}
