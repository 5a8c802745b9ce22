#pragma once

// Circular interpolation: the blocks that start with G02 (clockwise) or G03 (counterclockwise)
// set the mode and make one arc from the current point to the block's point around the centre
// that I and J give, in single-quadrant (G74) or multi-quadrant (G75) mode. Every arc is stored
// counterclockwise from its first to its second point, so G02 stores its ends swapped; the
// radius is left for the entity model to derive from the points.
//
// A block 'G02*' or 'G03*' alone only sets the mode when the next block holds no coordinates:
// it takes the next block as its own coordinates only when that block begins (after spaces)
// with X, Y, I or J, or is a D01, D02 or D03 code, and otherwise hands it back to the parser
// unread.

#include "gerber_draw_records.h"
#include "gerber_record.h"

class SVORN2DBaseArc;
class SVORN2DBaseCircle;

// The centre of an arc from (sx, sy) to (ex, ey) with the block's I and J, computed in 64 bits.
// In multi-quadrant mode I and J are signed offsets from the start; in single-quadrant mode
// they are distances (their signs are dropped) and the signs follow from the direction of
// travel, the + form when start and end share that coordinate, unless another of the four
// sign choices sweeps at most a quarter turn and puts the centre strictly nearer to equal
// distance from both ends. False, outputs untouched, when the centre lies outside int32_t.
bool GerberArcCentre(eGERBER_INTERPOLATIONTYPE mode, bool singleQuadrant, int sx, int sy, int ex,
                     int ey, int i, int j, int& cx, int& cy);

// Whether an arc (centre, first point, second point) is degenerate: its centre lies on one of
// its two distinct ends, so that no circle passes through both. Such a block (I and J both 0,
// as in a straight edge written while a circular mode is still in force) draws the straight
// segment between its ends, as gerbv draws it.
bool GerberArcIsDegenerate(int const points[6]);

// The arc of the six integers, or the straight segment between its ends when it is
// degenerate; made by the record on its layer.
SVORN2DBaseEntity* GerberCreateArcOrSegment(CGERBER_Record& record, int points[6]);

class CGERBER_Record_CircularInterpolation : public CGERBER_Record {
 public:
  using CGERBER_Record::CGERBER_Record;
  ~CGERBER_Record_CircularInterpolation() override;
  // Reads the arc of the block (or of the block after a bare code), before any swap.
  bool ReadData() override;
  bool IsLastChild(CGERBER_Record*) override { return true; }
  // The arc (centre, first point, second point) when the exposure is on and the centre is in
  // range; null otherwise (a D02 or D03 in a circular block makes nothing).
  SVORN2DBaseEntity* CreateBaseEntity() override;

  void GetEnds(int& sx, int& sy, int& ex, int& ey) const {
    sx = startX, sy = startY, ex = endX, ey = endY;
  }
  void GetCenter(int& x, int& y) const { x = centerX, y = centerY; }
  // The six integers centre, first, second point into values when count is 6; false otherwise.
  bool GetCoords(int count, int* values) const;
  // Whether the block draws an arc: exposure on and a centre inside int32_t.
  bool DrawsArc() const { return exposure == GerberExposureOn && centerInRange; }

  // The writer of arcs and circles (gerber_arc_region_writers.cpp). No circular interpolation
  // is ever written: an arc becomes straight draws (zero width) or the region of its outline,
  // a circle a closed draw run, the region of its ring (a pen width) or a filled region. False
  // with writeNativeShapes clear, for anything but an arc of three points or a circle of one.
  bool WriteData(SVORN2DBaseEntity* entity, SDllSaveOptions* options) override;
  virtual bool WriteData_ArcNoWidth(SVORN2DBaseArc* arc, SDllSaveOptions* options);
  virtual bool WriteData_ArcOutline(SVORN2DBaseArc* arc, SDllSaveOptions* options);
  virtual bool WriteData_CircleIntoPolyline(SVORN2DBaseCircle* circle, SDllSaveOptions* options);
  virtual bool WriteData_CircleIntoPolygon(SVORN2DBaseCircle* circle, SDllSaveOptions* options);

  eGERBER_INTERPOLATIONTYPE interpolationType = GerberInterpolationCounterclockwise;
  bool disable360CircularInterpolation = true;
  eGERBER_EXPOSURETYPE exposure = GerberExposureNone;
  SGERBER_CoordFormat coordFormat;
  // The arc's three points as the entity takes them.
  int centerX = 0, centerY = 0, startX = 0, startY = 0, endX = 0, endY = 0;
  // False when the centre that I and J give lies outside int32_t: the block then draws nothing.
  bool centerInRange = true;

 protected:
  // Consumes the G code, sets the mode in the record and the file object, reads the arc.
  bool ReadMode(eGERBER_INTERPOLATIONTYPE mode);

 private:
  // After a bare code: reads the next block into the parser when it holds coordinates (true,
  // taken), hands it back otherwise (true, not taken); false at the end of the input.
  bool TakeFollowingBlock(bool& taken);
};

class CGERBER_Record_G02_ClockwiseCircularInterpolation
    : public CGERBER_Record_CircularInterpolation {
 public:
  using CGERBER_Record_CircularInterpolation::CGERBER_Record_CircularInterpolation;
  ~CGERBER_Record_G02_ClockwiseCircularInterpolation() override;
  // Reads the arc, then swaps its ends so that it runs counterclockwise.
  bool ReadData() override;
};

class CGERBER_Record_G03_CounterclockwiseCircularInterpolation
    : public CGERBER_Record_CircularInterpolation {
 public:
  using CGERBER_Record_CircularInterpolation::CGERBER_Record_CircularInterpolation;
  ~CGERBER_Record_G03_CounterclockwiseCircularInterpolation() override;
  bool ReadData() override;
};
