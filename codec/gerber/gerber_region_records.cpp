#include "gerber_region_records.h"

#include <cmath>
#include <cstdint>
#include <utility>

#include "arc.h"
#include "excellon_records.h"
#include "gerber_arc_records.h"
#include "gerber_file.h"
#include "gerber_parser.h"
#include "polygon.h"
#include "structure.h"

namespace {

// The points of an arc approximation: 33, the first and the last exact.
constexpr int kArcPoints = 33;

// What a kept record of a region contributes.
enum class eGERBER_RegionStep { Nothing, Move, Line, Arc };

struct SRegionStep {
  eGERBER_RegionStep kind = eGERBER_RegionStep::Nothing;
  eGERBER_EXPOSURETYPE exposure = GerberExposureNone;
  // Coordinate blocks add their end also when they do not move; linear blocks do not.
  bool keepsZeroLength = false;
  // The start and end as read (for a circular block, its two stored points).
  int sx = 0, sy = 0, ex = 0, ey = 0;
  // For an arc: centre, first and second point, counterclockwise.
  int arc[6] = {0, 0, 0, 0, 0, 0};
};

bool IsLinearType(eGERBER_RECORDTYPE t) {
  return t == GerberRecordG01 || t == GerberRecordG10 || t == GerberRecordG11 ||
         t == GerberRecordG12;
}
bool IsCircularType(eGERBER_RECORDTYPE t) { return t == GerberRecordG02 || t == GerberRecordG03; }
bool IsCoordinateType(eGERBER_RECORDTYPE t) { return t == GerberRecordX || t == GerberRecordY; }
bool IsArcMode(eGERBER_INTERPOLATIONTYPE t) {
  return t == GerberInterpolationClockwise || t == GerberInterpolationCounterclockwise;
}
bool IsLinearMode(eGERBER_INTERPOLATIONTYPE t) {
  return t >= GerberInterpolationLinear && t <= GerberInterpolationLinear001X;
}

// The step of a kept record: a move for a D02, nothing for any other exposure but D01.
SRegionStep StepOf(CGERBER_Record& record) {
  SRegionStep s;
  const eGERBER_RECORDTYPE type = record.GetRecordType();
  bool drawable = false;
  if (IsCoordinateType(type)) {
    auto& r = static_cast<CGERBER_Record_XYCoord&>(record);
    r.GetCoords(s.sx, s.sy, s.ex, s.ey);
    s.exposure = r.exposure;
    s.keepsZeroLength = true;
    if (IsArcMode(r.interpolationType)) {
      drawable = r.GetArcPoints(s.arc);
      s.kind = drawable && GerberArcIsDegenerate(s.arc) ? eGERBER_RegionStep::Line : eGERBER_RegionStep::Arc;
    } else {
      drawable = IsLinearMode(r.interpolationType);
      s.kind = eGERBER_RegionStep::Line;
    }
  } else if (IsLinearType(type)) {
    auto& r = static_cast<CGERBER_Record_LinearInterpolation&>(record);
    r.GetCoords(s.sx, s.sy, s.ex, s.ey);
    s.exposure = r.exposure;
    s.kind = eGERBER_RegionStep::Line;
    drawable = true;
  } else if (IsCircularType(type)) {
    auto& r = static_cast<CGERBER_Record_CircularInterpolation&>(record);
    r.GetEnds(s.sx, s.sy, s.ex, s.ey);
    r.GetCoords(6, s.arc);
    s.exposure = r.exposure;
    s.kind = eGERBER_RegionStep::Arc;
    drawable = r.centerInRange;
    if (drawable && GerberArcIsDegenerate(s.arc)) {
      // A straight edge in the direction of travel: G02 stored its ends swapped.
      s.kind = eGERBER_RegionStep::Line;
      s.keepsZeroLength = true;
      if (r.interpolationType == GerberInterpolationClockwise) {
        std::swap(s.sx, s.ex);
        std::swap(s.sy, s.ey);
      }
    }
  } else {
    return SRegionStep();
  }
  if (s.exposure == GerberExposureOff) {
    s.kind = eGERBER_RegionStep::Move;
  } else if (s.exposure != GerberExposureOn || !drawable) {
    s.kind = eGERBER_RegionStep::Nothing;
  }
  return s;
}

// A temporary arc of the six integers with the radius the mean distance of its ends from the
// centre, approximated by 33 points; false when it cannot be.
bool ApproximateArc(int const points[6], SVORN2DBaseArc& arc, double values[2 * kArcPoints]) {
  int copy[6] = {points[0], points[1], points[2], points[3], points[4], points[5]};
  if (!arc.SetXYCoords(6, copy)) return false;
  const double cx = points[0], cy = points[1];
  const double r1 = std::hypot(points[2] - cx, points[3] - cy);
  const double r2 = std::hypot(points[4] - cx, points[5] - cy);
  arc.SetRadius((r1 + r2) / 2);
  return arc.GetPolylineApproximation(2 * kArcPoints, values);
}

}  // namespace

// ---- G36

CGERBER_Record_G36_TurnOnPolygonAreaFill::~CGERBER_Record_G36_TurnOnPolygonAreaFill() {
  RemoveAllChildren();
}

bool CGERBER_Record_G36_TurnOnPolygonAreaFill::ReadData() {
  if (!CanRead()) return false;
  parser->GetRecordType(-1, true);
  polarity = file->GetCurLayerPolarity();
  bareMovesSeen = file->GetBareMoveCount();
  return true;
}

bool CGERBER_Record_G36_TurnOnPolygonAreaFill::AddChild(CGERBER_Record* child) {
  if (child == nullptr) return false;
  const eGERBER_RECORDTYPE type = child->GetRecordType();
  if (!IsCoordinateType(type) && !IsLinearType(type) && !IsCircularType(type)) return false;
  childRecords.push_back(child);
  child->parent = this;
  const long long moves = file != nullptr ? file->GetBareMoveCount() : bareMovesSeen;
  movedBefore.push_back(moves != bareMovesSeen);
  bareMovesSeen = moves;
  return true;
}

bool CGERBER_Record_G36_TurnOnPolygonAreaFill::IsLastChild(CGERBER_Record* candidate) {
  if (candidate == nullptr) return false;
  switch (candidate->GetRecordType()) {
    case GerberRecordG37:
    case GerberRecordM00:
    case GerberRecordM02:
    case GerberRecordEOF: return true;
    default: return false;
  }
}

void CGERBER_Record_G36_TurnOnPolygonAreaFill::RemoveAllChildren() {
  for (CGERBER_Record* r : childRecords) delete r;
  childRecords.clear();
  movedBefore.clear();
}

bool CGERBER_Record_G36_TurnOnPolygonAreaFill::HasCircularMovements() {
  for (CGERBER_Record* r : childRecords) {
    if (r == nullptr) return false;
    const eGERBER_RECORDTYPE type = r->GetRecordType();
    if (IsCircularType(type)) return true;
    if (IsCoordinateType(type) &&
        IsArcMode(static_cast<CGERBER_Record_XYCoord*>(r)->interpolationType))
      return true;
  }
  return false;
}

int CGERBER_Record_G36_TurnOnPolygonAreaFill::GetNumCircularMovements() {
  int n = 0;
  for (CGERBER_Record* r : childRecords) {
    if (r == nullptr) return 0;
    const eGERBER_RECORDTYPE type = r->GetRecordType();
    if (IsCircularType(type) ||
        (IsCoordinateType(type) &&
         IsArcMode(static_cast<CGERBER_Record_XYCoord*>(r)->interpolationType)))
      ++n;
  }
  return n;
}

bool CGERBER_Record_G36_TurnOnPolygonAreaFill::IsFirstArcInversed(SVORN2DBaseArc* arc,
                                                                   CGERBER_Record* record,
                                                                   size_t contourBegin) {
  const size_t n = childRecords.size();
  if (arc == nullptr || n < 2 || contourBegin + 1 >= n) return false;
  double fx = 0, fy = 0;
  if (!arc->GetXYCoords(2, fx, fy)) return false;
  size_t i = contourBegin + 1;
  // The walk has passed the arc's own record once a D02 can end the contour; the arc is never
  // its own follower.
  bool pastRecord = childRecords[contourBegin] == record || childRecords[i] == record;
  if (childRecords[i] == record) ++i;
  if (i >= n || childRecords[i] == nullptr) return false;
  for (; i < n; ++i) {
    CGERBER_Record* r = childRecords[i];
    if (r == nullptr) return false;
    if (r == record) {
      pastRecord = true;
      continue;
    }
    if (pastRecord && MovedBefore(i)) return false;
    const SRegionStep s = StepOf(*r);
    if (s.exposure != GerberExposureOn) {
      // A move after the arc starts the next contour.
      if (s.exposure == GerberExposureOff && pastRecord) return false;
      continue;
    }
    if (s.sx == s.ex && s.sy == s.ey) continue;
    return (fx == s.sx && fy == s.sy) || (fx == s.ex && fy == s.ey);
  }
  return false;
}

void CGERBER_Record_G36_TurnOnPolygonAreaFill::EmitContour(std::vector<int>& points,
                                                           std::vector<SVORN2DBaseEntity*>& out) {
  if (points.size() < 4) return;
  SVORN2DBaseEntity* polygon =
      CreateEntityOnLayer(BaseEntityPolygon, static_cast<int>(points.size()), points.data());
  if (polygon == nullptr) return;
  static_cast<SVORN2DBasePolygon*>(polygon)->SetPolarity(polarity);
  out.push_back(polygon);
}

int CGERBER_Record_G36_TurnOnPolygonAreaFill::CreateBaseEntities(
    std::vector<SVORN2DBaseEntity*>& out) {
  if (file == nullptr) return 0;
  const bool circular = HasCircularMovements();
  if (!circular && childRecords.size() < 3) return 0;
  // Every point a region can collect, as the values of one polygon: safe for SetXYCoords.
  const int64_t pointBound = static_cast<int64_t>(childRecords.size()) +
                             int64_t{kArcPoints - 2} * GetNumCircularMovements() + 1;
  if (2 * pointBound > (int64_t{1} << 30)) return 0;
  const size_t before = out.size();
  std::vector<int> points;
  size_t contourBegin = 0;
  double approximation[2 * kArcPoints];
  auto push = [&points](int x, int y) {
    points.push_back(x);
    points.push_back(y);
  };
  for (size_t k = 0; k < childRecords.size(); ++k) {
    CGERBER_Record* r = childRecords[k];
    if (r == nullptr) continue;
    if (MovedBefore(k) && !points.empty()) {
      // A 'D02*' without coordinates came first: the contour ends at the current point.
      EmitContour(points, out);
      points.clear();
      contourBegin = k;
    }
    const SRegionStep s = StepOf(*r);
    switch (s.kind) {
      case eGERBER_RegionStep::Nothing: break;
      case eGERBER_RegionStep::Move:
        // A move after a collected point ends the contour and begins the next.
        if (!points.empty()) {
          EmitContour(points, out);
          points.clear();
          contourBegin = k;
        }
        break;
      case eGERBER_RegionStep::Line:
        if (!s.keepsZeroLength && s.sx == s.ex && s.sy == s.ey) break;
        if (points.empty()) push(s.sx, s.sy);
        push(s.ex, s.ey);
        break;
      case eGERBER_RegionStep::Arc: {
        SVORN2DBaseArc arc;
        if (!ApproximateArc(s.arc, arc, approximation)) break;
        auto at = [&approximation](int i, int& x, int& y) {
          x = GerberTrunc(approximation[2 * i]);
          y = GerberTrunc(approximation[2 * i + 1]);
        };
        int x = 0, y = 0;
        if (points.empty()) {
          at(IsFirstArcInversed(&arc, r, contourBegin) ? kArcPoints - 1 : 0, x, y);
          push(x, y);
        }
        // Walked backwards when the contour arrives at the arc's second point; a full circle
        // (both ends the same point) keeps its own direction, so that it can cut a hole.
        int fx = 0, fy = 0;
        at(0, fx, fy);
        at(kArcPoints - 1, x, y);
        const int lx = points[points.size() - 2], ly = points.back();
        const bool backwards = lx == x && ly == y && !(lx == fx && ly == fy);
        for (int i = 1; i < kArcPoints; ++i) {
          at(backwards ? kArcPoints - 1 - i : i, x, y);
          push(x, y);
        }
        break;
      }
    }
  }
  EmitContour(points, out);
  return static_cast<int>(out.size() - before);
}

SVORN2DBaseEntity* CGERBER_Record_G36_TurnOnPolygonAreaFill::CreateBaseEntity() {
  std::vector<SVORN2DBaseEntity*> polygons;
  if (CreateBaseEntities(polygons) == 0) return nullptr;
  if (polygons.size() == 1) return polygons[0];
  auto* tool = static_cast<SVORN2DBaseTool*>(file->CreateBaseEntity(BaseEntityTool));
  if (tool == nullptr || !ExcellonSetChildren(*file, *tool, polygons)) {
    SVORN2DBaseEntity* t = tool;
    if (t != nullptr) file->DeleteBaseEntity(t);
    ExcellonDeleteEntities(file, polygons);
    return nullptr;
  }
  return tool;
}

// ---- G37

CGERBER_Record_G37_TurnOffPolygonAreaFill::~CGERBER_Record_G37_TurnOffPolygonAreaFill() = default;

int GerberAppendEntities(CGERBER_Record* record, std::vector<SVORN2DBaseEntity*>& out) {
  if (record == nullptr) return 0;
  if (record->GetRecordType() == GerberRecordG36)
    return static_cast<CGERBER_Record_G36_TurnOnPolygonAreaFill*>(record)->CreateBaseEntities(out);
  SVORN2DBaseEntity* e = record->CreateBaseEntity();
  if (e == nullptr) return 0;
  out.push_back(e);
  return 1;
}

void GerberProcessRecords(std::vector<CGERBER_Record*>& records,
                          std::vector<SVORN2DBaseEntity*>& out) {
  for (CGERBER_Record*& r : records) {
    GerberAppendEntities(r, out);
    delete r;
    r = nullptr;
  }
  records.clear();
}

// ---- polygon set

CGERBER_PolygonSet::~CGERBER_PolygonSet() = default;

bool CGERBER_PolygonSet::AddPolygon(SVORN2DBaseEntity* polygon) {
  if (polygon == nullptr) return false;
  entities.push_back(polygon);
  return true;
}
