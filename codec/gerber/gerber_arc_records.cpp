#include "gerber_arc_records.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <utility>

#include "gerber_file.h"
#include "gerber_parser.h"
#include "math_constants.h"

namespace {

bool FitsInt32(int64_t v) {
  return v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max();
}

// Whether a block handed to a bare G02/G03 holds its coordinates: its first character other
// than a space is X, Y, I or J, or it is a D01, D02 or D03 code.
bool HoldsCoordinates(CGERBER_Parser& parser) {
  int at = 0;
  while (at < parser.GetCurOperBufferSize() && parser.At(at) == ' ') ++at;
  switch (parser.At(at)) {
    case 'X':
    case 'Y':
    case 'I':
    case 'J': return true;
    default: break;
  }
  const eGERBER_RECORDTYPE code = parser.GetRecordType(at, false);
  return code == GerberRecordD01 || code == GerberRecordD02 || code == GerberRecordD03;
}

}  // namespace

namespace {

// How far a single-quadrant candidate centre is from serving: the difference of its distances
// to the two ends, or -1 when the arc around it in the block's direction sweeps more than a
// quarter turn.
double CandidateMismatch(bool counterclockwise, int64_t sx, int64_t sy, int64_t ex, int64_t ey,
                         int64_t cx, int64_t cy) {
  const double ds[2] = {double(sx - cx), double(sy - cy)}, de[2] = {double(ex - cx), double(ey - cy)};
  double sweep = std::atan2(de[1], de[0]) - std::atan2(ds[1], ds[0]);
  if (!counterclockwise) sweep = -sweep;
  while (sweep < 0) sweep += kTwoPi;
  // A hair over a quarter turn still serves: the ends are whole coordinate steps.
  if (sweep > kPi / 2 + 1e-3 && sweep < kTwoPi - 1e-9) return -1;
  return std::fabs(std::hypot(ds[0], ds[1]) - std::hypot(de[0], de[1]));
}

}  // namespace

bool GerberArcCentre(eGERBER_INTERPOLATIONTYPE mode, bool singleQuadrant, int sx, int sy, int ex,
                     int ey, int i, int j, int& cx, int& cy) {
  int64_t x = int64_t{sx} + i;
  int64_t y = int64_t{sy} + j;
  if (singleQuadrant) {
    // The offsets are distances: a file that writes 'I-100' under G74 means 100.
    const int64_t di = std::llabs(int64_t{i}), dj = std::llabs(int64_t{j});
    const bool counterclockwise = mode == GerberInterpolationCounterclockwise;
    bool minusX, minusY;
    if (counterclockwise) {
      minusX = sy < ey;
      minusY = ex < sx;
    } else {
      minusX = ey < sy;
      minusY = sx < ex;
    }
    x = minusX ? int64_t{sx} - di : int64_t{sx} + di;
    y = minusY ? int64_t{sy} - dj : int64_t{sy} + dj;
    // The signs that the direction of travel gives are wrong when the chord is parallel to an
    // axis (a quarter arc from (2500, 4000) to (-2500, 4000) with I2500 J4000). Another of the
    // four candidates replaces them when it serves strictly better: it sweeps at most a quarter
    // turn and its distances to the two ends agree more closely.
    double best = CandidateMismatch(counterclockwise, sx, sy, ex, ey, x, y);
    for (int k = 0; k < 4; ++k) {
      const int64_t kx = k & 1 ? int64_t{sx} - di : int64_t{sx} + di;
      const int64_t ky = k & 2 ? int64_t{sy} - dj : int64_t{sy} + dj;
      if ((kx == x && ky == y) || !FitsInt32(kx) || !FitsInt32(ky)) continue;
      const double mismatch = CandidateMismatch(counterclockwise, sx, sy, ex, ey, kx, ky);
      if (mismatch >= 0 && (best < 0 || mismatch < best)) {
        best = mismatch;
        x = kx;
        y = ky;
      }
    }
  }
  if (!FitsInt32(x) || !FitsInt32(y)) return false;
  cx = static_cast<int>(x);
  cy = static_cast<int>(y);
  return true;
}

bool GerberArcIsDegenerate(int const points[6]) {
  const bool onFirst = points[0] == points[2] && points[1] == points[3];
  const bool onSecond = points[0] == points[4] && points[1] == points[5];
  const bool distinct = points[2] != points[4] || points[3] != points[5];
  return distinct && (onFirst || onSecond);
}

SVORN2DBaseEntity* GerberCreateArcOrSegment(CGERBER_Record& record, int points[6]) {
  if (GerberArcIsDegenerate(points))
    return record.CreateEntityOnLayer(BaseEntityPolyline, 4, points + 2);
  return record.CreateEntityOnLayer(BaseEntityArc, 6, points);
}

// ---- the circular block

CGERBER_Record_CircularInterpolation::~CGERBER_Record_CircularInterpolation() = default;

bool CGERBER_Record_CircularInterpolation::TakeFollowingBlock(bool& taken) {
  taken = false;
  const long long blockStart = parser->GetNextBlockPosition();
  if (!parser->ReadLineIntoBuffer()) return false;
  if (!HoldsCoordinates(*parser)) {
    // 'D11*', '%LPC*%' or 'G75*' after a bare 'G03*' keeps its own effect.
    parser->UnreadLine(blockStart);
    return true;
  }
  taken = true;
  return true;
}

bool CGERBER_Record_CircularInterpolation::ReadData() {
  if (!CanRead()) return false;
  disable360CircularInterpolation = file->GetDisable360CircularInterpolation();
  const int at = static_cast<int>(parser->GetCurOperBufPosition());
  if (at >= parser->GetCurOperBufferSize()) return true;
  if (parser->At(at) == '*') {
    parser->SetCurOperBufPosition(static_cast<unsigned>(at + 1));
    if (at + 1 >= parser->GetCurOperBufferSize()) {
      bool taken = false;
      if (!TakeFollowingBlock(taken)) return false;
      if (!taken) return true;
    }
  }
  file->SetCurShift(0, 0);
  coordFormat = GerberCurrentCoordFormat(*file);
  file->GetCurCoord(startX, startY, true);
  centerX = centerY = 0;
  endX = startX;
  endY = startY;
  if (!file->ReadCoords(-1, true)) return false;
  file->GetCurCoord(endX, endY, true);
  int shiftI = 0, shiftJ = 0;
  file->GetCurShift(shiftI, shiftJ);
  // The centre comes from the ends as read, before G02 swaps them.
  centerInRange = GerberArcCentre(interpolationType, disable360CircularInterpolation, startX,
                                  startY, endX, endY, shiftI, shiftJ, centerX, centerY);
  exposure = file->GetExposure();
  if (exposure == GerberExposureFlash) file->SetExposure(GerberExposureOff);
  file->SetCurShift(0, 0);
  return true;
}

SVORN2DBaseEntity* CGERBER_Record_CircularInterpolation::CreateBaseEntity() {
  if (file == nullptr || !DrawsArc()) return nullptr;
  int points[6];
  GetCoords(6, points);
  // A straight segment runs the way the block travelled: G02 stored its ends swapped.
  if (interpolationType == GerberInterpolationClockwise && GerberArcIsDegenerate(points)) {
    std::swap(points[2], points[4]);
    std::swap(points[3], points[5]);
  }
  return GerberCreateArcOrSegment(*this, points);
}

bool CGERBER_Record_CircularInterpolation::GetCoords(int count, int* values) const {
  if (count != 6 || values == nullptr) return false;
  values[0] = centerX, values[1] = centerY;
  values[2] = startX, values[3] = startY;
  values[4] = endX, values[5] = endY;
  return true;
}

bool CGERBER_Record_CircularInterpolation::ReadMode(eGERBER_INTERPOLATIONTYPE mode) {
  if (!CanRead()) return false;
  parser->GetRecordType(-1, true);
  interpolationType = mode;
  file->SetInterpolationType(mode);
  return CGERBER_Record_CircularInterpolation::ReadData();
}

CGERBER_Record_G02_ClockwiseCircularInterpolation::
    ~CGERBER_Record_G02_ClockwiseCircularInterpolation() = default;

bool CGERBER_Record_G02_ClockwiseCircularInterpolation::ReadData() {
  if (!ReadMode(GerberInterpolationClockwise)) return false;
  std::swap(startX, endX);
  std::swap(startY, endY);
  return true;
}

CGERBER_Record_G03_CounterclockwiseCircularInterpolation::
    ~CGERBER_Record_G03_CounterclockwiseCircularInterpolation() = default;

bool CGERBER_Record_G03_CounterclockwiseCircularInterpolation::ReadData() {
  return ReadMode(GerberInterpolationCounterclockwise);
}
