#pragma once

#include <cstdint>

#include "vorn_export.h"

// Group numbers of StartPolygonAdd.
enum eBoolGroup : int { GROUP_A = 0, GROUP_B = 1 };

// Operation numbers of Do_Operation.
enum eBoolOperation : int {
  BOOL_OR = 1,       // union of A and B
  BOOL_AND = 2,      // intersection
  BOOL_EXOR = 3,     // exclusive or
  BOOL_A_SUB_B = 4,  // A minus B
  BOOL_B_SUB_A = 5,  // B minus A
};

// The polygon Boolean engine of the document library: two groups of rings go in point by point,
// one operation combines them, and the result rings come out one by one with their points.
//
// Input. Each ring is a filled area whatever its winding: the engine turns every ring positive
// and fills each group by the non-zero rule, so overlapping rings of one group unite and a
// self-overlapping ring counts once. Points are put on a grid of 1/S units, S being the value
// of SetDGrid (1000 unless set), and rings meet exactly on that grid. Repeated points, a last
// point equal to the first, and rings of fewer than three distinct points are dropped.
//
// Output. The result rings carry no closing point. Results have no holes: each hole is joined
// into its outer ring by a zero-width bridge, so one ring describes an outer contour with all
// its holes; an island inside a hole is a ring of its own. Start vertex, orientation and
// collinear vertices are whatever the computation gives; compare results by area and by
// inside tests. Outer contours wind positively, holes negatively, so the signed area of a ring
// is the area it covers.
//
// Failure. A point that is not finite, or whose magnitude times S reaches 2^62, marks the
// engine failed, as does a grid that is not a positive finite number or that changes once
// points are in. A failed engine takes no more input and every Do_Operation answers false.
// Nothing throws; running out of memory gives the same false results.
//
// Reading. After a successful Do_Operation:
//   while (engine.StartPolygonGet()) {
//     int n = engine.GetPolygonNumPoints();
//     while (engine.PolygonHasMorePoints()) { x = engine.GetPolygonXPoint(); ... }
//     engine.EndPolygonGet();
//   }
// StartPolygonGet alone moves on to the next ring, so a ring may be passed over unread.
class VORN_EXPORT Bool_Engine {
 public:
  Bool_Engine();
  ~Bool_Engine();
  Bool_Engine(Bool_Engine const&) = delete;
  Bool_Engine& operator=(Bool_Engine const&) = delete;

  // The distance below which points count as one; it equals 1/S. Stored only: points meet on
  // the grid of SetDGrid.
  void SetMarge(double marge);
  // An inner integer grid. Stored only: the integer arithmetic underneath is exact.
  void SetGrid(long long grid);
  // The scale S from user units to the integer grid (a point x becomes round(x * S)). Must be
  // set before the first point; anything but a positive finite value marks the engine failed.
  void SetDGrid(double dgrid);
  // Tuning values of offset and smoothing operations, which this engine does not run; stored.
  void SetCorrectionFactor(double factor);
  void SetCorrectionAber(double aber);
  void SetSmoothAber(double aber);
  void SetMaxlinemerge(double length);
  void SetRoundfactor(double factor);

  // Opens a new ring in group 0 (A) or 1 (B), finishing a ring still open. False for any other
  // group and on a failed engine; the points that follow are then ignored.
  bool StartPolygonAdd(int group);
  // Appends a point in user units to the open ring. False when no ring is open, when the point
  // is refused (and the engine marked failed, see above) or the engine has failed before.
  bool AddPoint(double x, double y);
  // Finishes the open ring (see Input above); nothing when no ring is open.
  void EndPolygonAdd();

  // Runs operation 1 to 5 (eBoolOperation) of group A with group B and replaces the results.
  // False for any other number, on a failed engine, or when the computation fails; there are
  // no results then. An empty result is true.
  bool Do_Operation(int operation);

  // Makes the next result ring current (the first one on the first call after Do_Operation);
  // false after the last ring.
  bool StartPolygonGet();
  // The number of points of the current ring (no closing point); 0 without a current ring.
  int GetPolygonNumPoints();
  // Moves to the next point of the current ring (the first point on the first call after
  // StartPolygonGet) and tells whether there is one.
  bool PolygonHasMorePoints();
  // The coordinates of the current point in user units; 0 without a current point.
  double GetPolygonXPoint();
  double GetPolygonYPoint();
  // Ends reading the current ring. Nothing to do: StartPolygonGet moves on.
  void EndPolygonGet();

  // Not one of the calls the document makes. A union of group A alone with more rings than
  // this runs in passes over tiles (each tile first, what may meet another tile's shapes in the
  // next pass); the default is 2000. Tests and benchmarks raise it to compare with a single call.
  void SetTiledUnionThreshold(int64_t rings);

 private:
  struct State;
  State* state_;
};
