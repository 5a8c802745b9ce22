/*
 * Turns the records of DXF entities into the drawing's 2-D base entities. While a record is read,
 * its groups arrive as children in AddChild, which copies their values into fields;
 * CreateBaseEntity then builds a line, polygon, arc, text or reference from those fields, so it
 * has to run after the groups are in. Groups that a record type does not take itself go on to the
 * entity base, which holds color, layer, thickness and visibility. AddChild returns true only
 * where a POLYLINE keeps a VERTEX by pointer. Entities come from the file object, and one that
 * cannot be completed is handed back to it.
 */
#include "dxf_entity_records.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <initializer_list>

#include "arc.h"
#include "dxf_file.h"
#include "ellipse.h"
#include "point.h"
#include "polygon.h"
#include "polyline.h"
#include "reference.h"
#include "text.h"
#include "math_constants.h"

namespace {



// Ties a group code to a field of the record being read. It holds a bare pointer and is meant to
// live only for the one TakeDoubles call that lists it.
struct SDoubleField {
  int code;
  SDXF_First* field;
};
// An integer field keeps its flag apart from its value, so a group that was read as 0 can be told
// from one that never came.
struct SIntField {
  int code;
  bool* set;
  int* value;
};

// The first real (integer) value of a listed group goes to its field; true when the child is
// one of the listed groups.
bool TakeDoubles(CDXF_Record const* child, std::initializer_list<SDoubleField> fields) {
  for (SDoubleField const& f : fields) {
    if (double const* v = DoubleValue(child, f.code)) {
      f.field->Take(v);
      return true;
    }
  }
  return false;
}

bool TakeInts(CDXF_Record const* child, std::initializer_list<SIntField> fields) {
  for (SIntField const& f : fields) {
    if (int const* v = IntValue(child, f.code)) {
      // A repeated group leaves the first value in place but still counts as taken, so the caller
      // does not pass it on to the entity base.
      if (!*f.set) {
        *f.value = *v;
        *f.set = true;
      }
      return true;
    }
  }
  return false;
}

}  // namespace

// ---- entity base

CDXF_Record_Entity::CDXF_Record_Entity(SDXF_RecordInfo const& info, CDXF_Parser* p, CDXF_Writer* w,
                                       CDXF_File* f)
    : CDXF_Record(info, p, w, f) {}

// The values are copied, so the child is never kept and the result is false in each case. The
// derived records call this last, after trying their own groups; a code they take themselves does
// not arrive here.
bool CDXF_Record_Entity::AddChild(CDXF_Record* child) {
  if (child == nullptr) return false;
  if (int const* v = IntValue(child, 62)) {
    if (!colorNumberSet) {
      colorNumber = *v;
      colorNumberSet = true;
    }
  } else if (std::string const* s = StringValue(child, 8)) {
    // The empty string serves as the "not set" mark, so an empty first name gives way to a later
    // one.
    if (layerName.empty()) layerName = *s;
  } else if (double const* d = DoubleValue(child, 39)) {
    if (!thicknessSet) {
      thickness = *d;
      thicknessSet = true;
    }
  } else if (int const* vis = IntValue(child, 60)) {
    if (!visibilitySet) {
      visibility = *vis;
      visibilitySet = true;
    }
  }
  return false;
}

// Accepts null, so a caller can pass on the result of a failed creation untested. An entity whose
// record named no layer is left without one here.
void CDXF_Record_Entity::PlaceOnLayer(SVORN2DBaseEntity* entity) {
  if (entity == nullptr || file == nullptr || layerName.empty()) return;
  // The layer goes on the entity first, because InsertEntityIntoLayer is given nothing else to
  // find it by.
  entity->SetLayer(file->GetLayerID(layerName));
  file->InsertEntityIntoLayer(entity);
}

// Creates an entity through the file and checks that it really has the class E. Null stands for
// three cases alike: no file, nothing created, or an entity of another class, which is handed back
// to the file so that it is not left behind. Callers therefore need only the null test.
template <class E>
E* CDXF_Record_Entity::NewEntity(enumBaseEntityType type) {
  if (file == nullptr) return nullptr;
  SVORN2DBaseEntity* entity = file->CreateBaseEntity(type);
  auto* typed = dynamic_cast<E*>(entity);
  if (typed == nullptr && entity != nullptr) file->DeleteBaseEntity(entity);
  return typed;
}

// ---- LINE

bool CDXF_Record_LINE::AddChild(CDXF_Record* child) {
  if (child == nullptr) return false;
  if (TakeDoubles(
          child,
          {{10, &startX}, {20, &startY}, {30, &startZ}, {11, &endX}, {21, &endY}, {31, &endZ}}))
    return false;
  return CDXF_Record_Entity::AddChild(child);
}

SVORN2DBaseEntity* CDXF_Record_LINE::CreateBaseEntity() {
  auto* line = NewEntity<SVORN2DBasePolyline>(BaseEntityPolyline);
  if (line == nullptr) return nullptr;
  double xy[4] = {startX.value, startY.value, endX.value, endY.value};
  // The count is of doubles, not points: two points make 4. SetZCoords below counts one value per
  // point.
  line->SetXYCoords(4, xy);
  // A line with both ends at zero height gets no z values; as soon as one end has a height, both
  // are passed.
  if (NotZero(startZ.value) || NotZero(endZ.value)) {
    double z[2] = {startZ.value, endZ.value};
    line->SetZCoords(2, z);
  }
  line->SetWidth(thickness);
  PlaceOnLayer(line);
  line->SetSubType(Polyline2DTypeDXFLine);
  return line;
}

// ---- VERTEX and POLYLINE

bool CDXF_Record_VERTEX::AddChild(CDXF_Record* child) {
  if (child == nullptr) return false;
  if (TakeDoubles(child, {{10, &locationX}, {20, &locationY}, {30, &locationZ}, {42, &bulge}}))
    return false;
  if (TakeInts(child, {{70, &vertexFlagsSet, &vertexFlags}})) return false;
  // The widths at a single vertex (40 and 41) are swallowed here and not stored. Without this line
  // they would go on to the entity base.
  if (child->groupCode == 40 || child->groupCode == 41 || child->groupCode == 70) return false;
  return CDXF_Record_Entity::AddChild(child);
}

// The outputs are filled in whatever the answer is, so after a false result the caller still has
// the values of the groups that did come. CollectVertices relies on this for vertices without a z.
bool CDXF_Record_VERTEX::GetLocationPoint3D(double& x, double& y, double& z) const {
  x = locationX.value;
  y = locationY.value;
  z = locationZ.value;
  return locationX.set && locationY.set && locationZ.set;
}

bool CDXF_Record_VERTEX::GetLocationPoint2D(double& x, double& y) const {
  x = locationX.value;
  y = locationY.value;
  return locationX.set && locationY.set;
}

// The VERTEX records are kept by pointer since AddChild; IsDeletableRecord decides for each one
// whether this record may free it.
CDXF_Record_POLYLINE::~CDXF_Record_POLYLINE() {
  for (CDXF_Record_VERTEX* v : vertexRecords) {
    if (v != nullptr && v->IsDeletableRecord()) delete v;
  }
}

bool CDXF_Record_POLYLINE::AddChild(CDXF_Record* child) {
  if (child == nullptr) return false;
  // Both tests are needed before the static_cast: they establish that the child is a VERTEX record
  // and not a plain group. Returning true tells the caller that the child is kept, and the
  // destructor deals with it later.
  if (child->kind == eDXF_KIND_OTHER && child->recordType == eDXF_VERTEX) {
    vertexRecords.push_back(static_cast<CDXF_Record_VERTEX*>(child));
    child->parent = this;
    return true;
  }
  if (IsEndRecord(child, eDXF_SEQEND)) {
    seqendSeen = true;
    return false;
  }
  // Passing the child's own code makes the code match by itself, so the call only asks whether the
  // child carries a real value. The integer test below works the same way.
  if (double const* v = DoubleValue(child, child->groupCode)) {
    switch (child->groupCode) {
      case 10:
      case 20:
        // An LWPOLYLINE lists its points as repeated 10 and 20 groups, stored flat as x, y, x, y,
        // so point i lies at 2 * i. A POLYLINE has its points in VERTEX records, and the values in
        // its header are dropped.
        if (IsLightweight()) lwCoordinates.push_back(*v);
        return false;
      case 30:
        return false;
      case 40:
        startWidth.Take(v);
        return false;
      case 41:
        endWidth.Take(v);
        return false;
      case 43:
        constantWidth.Take(v);
        return false;
      case 42: {
        // The bulge of the vertex read last. Before the first vertex (and in a POLYLINE
        // header, which has no vertex list) it belongs to no vertex and is dropped.
        const size_t k = lwCoordinates.size() / 2;
        if (k == 0) return false;
        while (lwBulges.size() + 1 < k) lwBulges.push_back(0.0);
        // The zeros pushed before this stand for vertices without a group 42. With a bulge on the
        // first vertex only and three vertices read, k is 3 and the list has one entry: one zero
        // is added and this value lands at index 2, the third vertex.
        lwBulges.push_back(*v);
        return false;
      }
      // Other real groups, such as the thickness in 39, fall through to the entity base at the
      // end.
      default:
        break;
    }
  }
  if (int const* i = IntValue(child, child->groupCode)) {
    switch (child->groupCode) {
      case 66:
        if (!verticesFollowSet) {
          verticesFollow = *i;
          verticesFollowSet = true;
        }
        return false;
      case 70:
        if (!polylineFlagsSet) {
          polylineFlags = *i;
          polylineFlagsSet = true;
        }
        return false;
      // The announced number of vertices is not used; the number of coordinates read decides.
      case 90:
        return false;
      default:
        break;
    }
  }
  return CDXF_Record_Entity::AddChild(child);
}

bool CDXF_Record_POLYLINE::IsLastChild(CDXF_Record* child) {
  // Only a group 0 starts a new record, so no other group can close this one.
  if (child == nullptr || child->groupCode != 0) return false;
  // The end of the input, of a block or section, and a new section or block close a POLYLINE
  // whose SEQEND never came.
  if (IsStructureEnd(child)) return true;
  // These two belong to the polyline itself. Any other record closes it unless IsWaiting still
  // holds it open.
  if (child->recordType == eDXF_VERTEX || child->recordType == eDXF_SEQEND) return false;
  return !IsWaiting();
}

// With nonZero false the question is whether any bulge was given at all, even one of 0.
// CreateBaseEntity asks it that way, so an outline with explicit zero bulges becomes a polyline
// and not a polygon.
bool CDXF_Record_POLYLINE::IsBulges(bool nonZero) const {
  if (!nonZero) {
    if (!lwBulges.empty()) return true;
    for (CDXF_Record_VERTEX const* v : vertexRecords) {
      if (v != nullptr && v->IsBulgeSet()) return true;
    }
    return false;
  }
  for (double b : lwBulges) {
    if (NotZero(b)) return true;
  }
  for (CDXF_Record_VERTEX const* v : vertexRecords) {
    if (v != nullptr && v->IsBulgeSet() && NotZero(v->GetBulge())) return true;
  }
  return false;
}

// Appends to three lists that stay in step: two values per vertex in xy, one each in z and bulges.
// False means that a vertex cannot be used, and the callers then make no entity.
bool CDXF_Record_POLYLINE::CollectVertices(std::vector<double>& xy, std::vector<double>& z,
                                           std::vector<double>& bulges, bool withBulges) const {
  if (IsLightweight()) {
    // An odd number of values is rounded up: 5 values make 3 vertices, the last with y = 0. The
    // bulge test below then fails, since twice the number of bulges is never odd, and the line is
    // drawn straight.
    const size_t values = lwCoordinates.size() + (lwCoordinates.size() % 2);
    const size_t n = values / 2;
    // Bulges count only when there is one per vertex.
    const bool useBulges = withBulges && lwBulges.size() * 2 == lwCoordinates.size();
    for (size_t i = 0; i < n; ++i) {
      xy.push_back(lwCoordinates[2 * i]);
      xy.push_back(2 * i + 1 < lwCoordinates.size() ? lwCoordinates[2 * i + 1] : 0.0);
      z.push_back(0.0);
      bulges.push_back(useBulges && i < lwBulges.size() ? lwBulges[i] : 0.0);
    }
    return true;
  }
  for (CDXF_Record_VERTEX const* v : vertexRecords) {
    double x = 0.0, y = 0.0, vz = 0.0;
    if (v == nullptr) return false;
    // The face record of a polyface mesh names vertices; it is no point of the line.
    if (v->IsFaceRecord()) continue;
    // A vertex without a z group fails the first test and passes the second. One that lacks x or y
    // gives up the whole polyline.
    if (!v->GetLocationPoint3D(x, y, vz) && !v->GetLocationPoint2D(x, y)) return false;
    xy.push_back(x);
    xy.push_back(y);
    z.push_back(vz);
    bulges.push_back(withBulges && v->IsBulgeSet() ? v->GetBulge() : 0.0);
  }
  return true;
}

SVORN2DBaseEntity* CDXF_Record_POLYLINE::CreateBaseEntity() {
  if (file == nullptr) return nullptr;
  // A polygon mesh or a polyface mesh is a surface, no 2-D line: it is left out, as the
  // entities that are not converted are.
  if (!IsLightweight() && (polylineFlags & (kPolygonMesh | kPolyfaceMesh)) != 0) return nullptr;
  // Fills up for vertices after the last bulge: four vertices with bulges on the first two give a
  // list of 4. Without it the one-per-vertex test in CollectVertices would fail and drop the
  // bulges that were read.
  if (!lwBulges.empty()) {
    while (lwBulges.size() < lwCoordinates.size() / 2) lwBulges.push_back(0.0);
  }
  // A closed outline drawn with a constant width (a drawing's frame) stays a wide line.
  const bool polygon = (polylineFlags & 1) != 0 && startWidth.value == 0.0 &&
                       endWidth.value == 0.0 && constantWidth.value == 0.0 && !IsBulges(false);
  // The polygon needs the closed bit, no width and no bulge; anything else becomes a polyline.
  // Either call may return null, which PlaceOnLayer lets through.
  SVORN2DBaseEntity* entity = polygon ? CreatePolygon() : CreatePolyline();
  PlaceOnLayer(entity);
  return entity;
}

namespace {

// False for an empty list too. The callers use it to leave out z values and bulges that would only
// be zeros.
bool AnyNotZero(std::vector<double> const& values) {
  for (double v : values) {
    if (NotZero(v)) return true;
  }
  return false;
}

}  // namespace

SVORN2DBaseEntity* CDXF_Record_POLYLINE::CreatePolyline() {
  std::vector<double> xy, z, bulges;
  // Runs before the entity is created, so that unusable vertices leave nothing to hand back.
  if (!CollectVertices(xy, z, bulges, true)) return nullptr;
  auto* line = NewEntity<SVORN2DBasePolyline>(BaseEntityPolyline);
  if (line == nullptr) return nullptr;
  // Widths of 2 and 4 give their mean, 3. If either one is zero the pair is ignored and the
  // constant width is tried instead.
  if (NotZero(startWidth.value) && NotZero(endWidth.value)) {
    line->SetWidth((startWidth.value + endWidth.value) * 0.5);
  } else if (NotZero(constantWidth.value)) {
    line->SetWidth(constantWidth.value);
  }
  // A closed line is stored with its first vertex repeated, so a square has 5 points and xy holds
  // 10 values. The three lists grow together, because z.size() is used as the number of points
  // below.
  if ((polylineFlags & 1) != 0 && !z.empty()) {
    xy.push_back(xy[0]);
    xy.push_back(xy[1]);
    z.push_back(z[0]);
    bulges.push_back(bulges[0]);
  } else if ((polylineFlags & 1) != 0) {
    // A closed polyline without vertices: its one point at the origin.
    xy.assign(2, 0.0);
    z.assign(1, 0.0);
    bulges.assign(1, 0.0);
  }
  SVORN2DBaseEntity* entity = line;
  // An open polyline without vertices also ends here: the entity goes back to the file, and no
  // memory shortage is noted.
  if (xy.empty() || !line->SetXYCoords(static_cast<int>(xy.size()), xy.data())) {
    // Points that are there fail only for want of memory.
    if (!xy.empty()) file->NoteOutOfMemory();
    file->DeleteBaseEntity(entity);
    return nullptr;
  }
  const int n = static_cast<int>(z.size());
  if (AnyNotZero(z)) line->SetZCoords(n, z.data());
  line->SetSubType(IsLightweight() ? Polyline2DTypeDXFLWPolyline : Polyline2DTypeDXFPolyline);
  if (AnyNotZero(bulges)) {
    // A bulge bends the segment that starts at its vertex, and no segment starts at the last
    // point. For a closed triangle with bulges 1, 0, 0 the repeated vertex makes 1, 0, 0, 1, and
    // this line turns it into 1, 0, 0, 0.
    bulges[n - 1] = 0.0;
    line->SetBulges(n, bulges.data());
  }
  return line;
}

SVORN2DBaseEntity* CDXF_Record_POLYLINE::CreatePolygon() {
  std::vector<double> xy, z, bulges;
  // Bulges are not asked for, since CreateBaseEntity takes this path only when there are none; the
  // third list just satisfies the call.
  if (!CollectVertices(xy, z, bulges, false)) return nullptr;
  auto* polygon = NewEntity<SVORN2DBasePolygon>(BaseEntityPolygon);
  if (polygon == nullptr) return nullptr;
  // The last point repeats the first; without vertices the one point is the origin.
  if (xy.empty()) {
    xy.assign(2, 0.0);
    z.assign(1, 0.0);
  } else {
    xy.push_back(xy[0]);
    xy.push_back(xy[1]);
    z.push_back(z[0]);
  }
  SVORN2DBaseEntity* entity = polygon;
  if (!polygon->SetXYCoords(static_cast<int>(xy.size()), xy.data())) {
    file->NoteOutOfMemory();
    file->DeleteBaseEntity(entity);
    return nullptr;
  }
  if (AnyNotZero(z)) polygon->SetZCoords(static_cast<int>(z.size()), z.data());
  polygon->SetSubType(IsLightweight() ? Polygon2DTypeDXFLWPolyline : Polygon2DTypeDXFPolyline);
  return polygon;
}

// ---- ARC and CIRCLE

bool CDXF_Record_ARC::AddChild(CDXF_Record* child) {
  if (child == nullptr) return false;
  if (TakeDoubles(child, {{10, &centerX},
                          {20, &centerY},
                          {30, &centerZ},
                          {40, &radius},
                          {50, &startAngle},
                          {51, &endAngle}}))
    return false;
  return CDXF_Record_Entity::AddChild(child);
}

SVORN2DBaseEntity* CDXF_Record_ARC::CreateBaseEntity() {
  auto* arc = NewEntity<SVORN2DBaseArc>(BaseEntityArc);
  if (arc == nullptr) return nullptr;
  const double cx = centerX.value, cy = centerY.value, r = radius.value;
  // DXF gives the angles of an ARC in degrees, the cosine and sine below need radians: 90 becomes
  // about 1.5708.
  const double a1 = startAngle.value * kPi / 180.0;
  const double a2 = endAngle.value * kPi / 180.0;
  // The three points are center, start and end. Center (10, 5), radius 2 and angles 0 and 90 give
  // (10, 5), (12, 5) and (10, 7).
  double xy[6] = {cx,
                  cy,
                  cx + r * std::cos(a1),
                  cy + r * std::sin(a1),
                  cx + r * std::cos(a2),
                  cy + r * std::sin(a2)};
  arc->SetXYCoords(6, xy);
  if (NotZero(centerZ.value)) {
    // The arc lies flat at one height, so the center's z serves for the start and end points too.
    double z[3] = {centerZ.value, centerZ.value, centerZ.value};
    arc->SetZCoords(3, z);
  }
  arc->SetRadius(r);
  arc->SetPenWidth(thickness);
  arc->SetAttribute(static_cast<unsigned short>(arc->attribute | 1));
  PlaceOnLayer(arc);
  return arc;
}

bool CDXF_Record_CIRCLE::AddChild(CDXF_Record* child) {
  if (child == nullptr) return false;
  if (TakeDoubles(child, {{10, &centerX}, {20, &centerY}, {30, &centerZ}, {40, &radius}}))
    return false;
  return CDXF_Record_Entity::AddChild(child);
}

SVORN2DBaseEntity* CDXF_Record_CIRCLE::CreateBaseEntity() {
  auto* circle = NewEntity<SVORN2DBaseCircle>(BaseEntityCircle);
  if (circle == nullptr) return nullptr;
  double xy[2] = {centerX.value, centerY.value};
  circle->SetXYCoords(2, xy);
  if (NotZero(centerZ.value)) {
    double z[1] = {centerZ.value};
    circle->SetZCoords(1, z);
  }
  circle->SetRadius(radius.value);
  // Without a positive thickness the circle keeps the pen width and fill it was created with.
  if (thickness > 0.0) {
    circle->SetPenWidth(thickness);
    circle->SetFilled(false);
  }
  PlaceOnLayer(circle);
  return circle;
}

// ---- ELLIPSE

CDXF_Record_ELLIPSE::CDXF_Record_ELLIPSE(SDXF_RecordInfo const& info, CDXF_Parser* p,
                                         CDXF_Writer* w, CDXF_File* f)
    : CDXF_Record_SimpleEntity(info, p, w, f) {
  // Only the values are preset, so a record without these groups describes a full ellipse with
  // equal axes. The set flags are left alone, because nothing has been read yet.
  ratio.value = 1.0;
  endParameter.value = kTwoPi;
}

bool CDXF_Record_ELLIPSE::AddChild(CDXF_Record* child) {
  if (child == nullptr) return false;
  if (TakeDoubles(child, {{10, &centerX},
                          {20, &centerY},
                          {30, &centerZ},
                          {11, &majorAxisX},
                          {21, &majorAxisY},
                          {31, &majorAxisZ},
                          {40, &ratio},
                          {41, &startParameter},
                          {42, &endParameter}}))
    return false;
  return CDXF_Record_Entity::AddChild(child);
}

SVORN2DBaseEntity* CDXF_Record_ELLIPSE::CreateBaseEntity() {
  if (file == nullptr) return nullptr;
  SVORN2DBaseEllipse* ellipse = nullptr;
  // The tolerance absorbs rounded decimals in the file: an end of 6.283 is within 0.001 of a full
  // turn and gives an ellipse, while 6.28 is about 0.003 short and gives an arc.
  if (std::fabs(startParameter.value) < 0.001 && std::fabs(endParameter.value - kTwoPi) < 0.001) {
    ellipse = NewEntity<SVORN2DBaseEllipse>(BaseEntityEllipse);
    if (ellipse == nullptr) return nullptr;
    // An ELLIPSE is a curve: its outline, not an area.
    ellipse->SetFilled(false);
  } else {
    auto* arc = NewEntity<SVORN2DBaseEllipticArc>(BaseEntityEllipticArc);
    if (arc == nullptr) return nullptr;
    arc->SetStartParameter(startParameter.value);
    // The arc runs counter-clockwise from its start: an end below the start lies a turn on.
    arc->SetEndParameter(VORNCounterClockwiseEndParameter(startParameter.value, endParameter.value));
    // From here on both kinds share the code for center, axes and layer.
    ellipse = arc;
  }
  const double cx = centerX.value, cy = centerY.value;
  // DXF gives the end of the major axis relative to the center, while the entity takes a point:
  // center (10, 5) and axis (3, 4) give (13, 9).
  double xy[4] = {cx, cy, cx + majorAxisX.value, cy + majorAxisY.value};
  ellipse->SetXYCoords(4, xy);
  if (NotZero(centerZ.value) || NotZero(majorAxisZ.value)) {
    double z[2] = {centerZ.value, centerZ.value + majorAxisZ.value};
    ellipse->SetZCoords(2, z);
  }
  // The length is measured in the x-y plane and leaves out the axis's z. The axis (3, 4) gives 5,
  // and a ratio of 0.5 makes the half minor axis 2.5.
  const double h =
      std::sqrt(majorAxisX.value * majorAxisX.value + majorAxisY.value * majorAxisY.value);
  ellipse->SetHalfMajorAxis(h);
  ellipse->SetHalfMinorAxis(h * ratio.value);
  PlaceOnLayer(ellipse);
  return ellipse;
}

// ---- POINT and TEXT

bool CDXF_Record_POINT::AddChild(CDXF_Record* child) {
  if (child == nullptr) return false;
  if (TakeDoubles(child, {{10, &positionX}, {20, &positionY}, {30, &positionZ}})) return false;
  return CDXF_Record_Entity::AddChild(child);
}

SVORN2DBaseEntity* CDXF_Record_POINT::CreateBaseEntity() {
  auto* point = NewEntity<SVORN2DBasePoint>(BaseEntityPoint);
  if (point == nullptr) return nullptr;
  double xy[2] = {positionX.value, positionY.value};
  point->SetXYCoords(2, xy);
  // Asks whether the group was read, not whether it is zero, so an explicit height of 0 is kept.
  // LINE and CIRCLE drop it.
  if (positionZ.set) {
    double z[1] = {positionZ.value};
    point->SetZCoords(1, z);
  }
  PlaceOnLayer(point);
  return point;
}

CDXF_Record_TEXT::CDXF_Record_TEXT(SDXF_RecordInfo const& info, CDXF_Parser* p, CDXF_Writer* w,
                                   CDXF_File* f)
    : CDXF_Record_SimpleEntity(info, p, w, f) {
  widthFactor.value = 1.0;
}

bool CDXF_Record_TEXT::AddChild(CDXF_Record* child) {
  if (child == nullptr) return false;
  if (TakeDoubles(child, {{10, &positionX},
                          {20, &positionY},
                          {30, &positionZ},
                          {11, &alignmentX},
                          {21, &alignmentY},
                          {31, &alignmentZ},
                          {40, &height},
                          {41, &widthFactor},
                          {50, &rotation},
                          {51, &obliqueAngle}}))
    return false;
  if (TakeInts(child, {{71, &generationFlagsSet, &generationFlags},
                       {72, &horizontalJustificationSet, &horizontalJustification},
                       {73, &verticalJustificationSet, &verticalJustification}}))
    return false;
  if (std::string const* s = StringValue(child, 1)) {
    // A flag is used instead of an empty test, so an empty first string stays and a later group 1
    // does not replace it.
    if (!textSet) {
      textString = *s;
      textSet = true;
    }
    return false;
  }
  if (std::string const* s = StringValue(child, 7)) {
    if (!styleSet) {
      style = *s;
      styleSet = true;
    }
    return false;
  }
  return CDXF_Record_Entity::AddChild(child);
}

SVORN2DBaseEntity* CDXF_Record_TEXT::CreateBaseEntity() {
  auto* text = NewEntity<SVORN2DBaseText>(BaseEntityText);
  if (text == nullptr) return nullptr;
  // Groups 72 and 73 that are present but both 0 mean the default placement and count as not
  // justified.
  const bool justified = (horizontalJustificationSet || verticalJustificationSet) &&
                         (horizontalJustification != 0 || verticalJustification != 0);
  // Justified text is anchored at the second point (11, 21). If its x or y is missing, the first
  // point has to do, and z is taken from whichever point was chosen.
  const bool second = justified && alignmentX.set && alignmentY.set;
  double xy[2] = {second ? alignmentX.value : positionX.value,
                  second ? alignmentY.value : positionY.value};
  text->SetXYCoords(2, xy);
  SDXF_First const& z = second ? alignmentZ : positionZ;
  if (z.set) {
    double zs[1] = {z.value};
    text->SetZCoords(1, zs);
  }
  text->size = height.value;
  text->sizeUnit = 1.0;
  text->CopyString(text->text, textString.c_str());
  if (rotation.set) text->angle = rotation.value * kPi / 180.0;
  // In group 71 the value 2 mirrors the text left to right and 4 turns it upside down; 6 is both,
  // hence the attribute bits 1 and 2 together. Other values change nothing.
  if (generationFlagsSet) {
    if (generationFlags == 2) text->attribute |= 1;
    if (generationFlags == 4) text->attribute |= 2;
    if (generationFlags == 6) text->attribute |= 3;
  }
  unsigned char horizontal = 0, vertical = 0;
  if (horizontalJustificationSet && horizontalJustification != 0) {
    // Centered (1) and middle (4) text get bit 2, right-aligned (2) gets bit 4. The remaining
    // values, such as aligned (3) and fit (5), are treated like left, bit 1.
    switch (horizontalJustification) {
      case 1:
        horizontal |= 2;
        break;
      case 2:
        horizontal |= 4;
        break;
      case 4:
        horizontal |= 2;
        if (!verticalJustificationSet) vertical |= 2;
        break;
      default:
        horizontal |= 1;
        break;
    }
  } else {
    horizontal |= 1;
  }
  if (verticalJustificationSet) {
    // Middle (2) gives bit 2 and top (3) gives bit 1; baseline (0) and bottom (1) share bit 4.
    switch (verticalJustification) {
      case 2:
        vertical |= 2;
        break;
      case 3:
        vertical |= 1;
        break;
      default:
        vertical |= 4;
        break;
    }
  } else {
    vertical |= 4;
  }
  text->horizontalJustification = horizontal;
  text->verticalJustification = vertical;
  PlaceOnLayer(text);
  return text;
}

// ---- SOLID

bool CDXF_Record_SOLID::AddChild(CDXF_Record* child) {
  if (child == nullptr) return false;
  for (int c = 0; c < 4; ++c) {
    for (int axis = 0; axis < 3; ++axis) {
      // The code follows from corner and axis: the y of the third corner (c = 2, axis = 1) is 10 *
      // 2 + 2 = 22. The loops cover 10 to 13, 20 to 23 and 30 to 33.
      if (double const* v = DoubleValue(child, 10 * (axis + 1) + c)) {
        corner[c][axis].Take(v);
        return false;
      }
    }
  }
  return CDXF_Record_Entity::AddChild(child);
}

SVORN2DBaseEntity* CDXF_Record_SOLID::CreateBaseEntity() {
  auto* polygon = NewEntity<SVORN2DBasePolygon>(BaseEntityPolygon);
  if (polygon == nullptr) return nullptr;
  // DXF lists the corners crosswise: the outline runs 1, 2, 4, 3.
  const bool four = corner[3][0].set && corner[3][1].set;
  // The leading corner is repeated to close the outline. Corners read as (0, 0), (1, 0), (0, 1),
  // (1, 1) come out as (0, 0), (1, 0), (1, 1), (0, 1), (0, 0); in the order read, the sides would
  // cross.
  const int order4[] = {0, 1, 3, 2, 0};
  const int order3[] = {0, 1, 2, 0};
  int const* order = four ? order4 : order3;
  const int n = four ? 5 : 4;
  // Sized for the larger case, four corners and the repeated one: 5 points, 10 coordinates.
  double xy[10], z[5];
  bool anyZGroup = false, anyZ = false;
  for (int c = 0; c < 4; ++c) {
    anyZGroup = anyZGroup || corner[c][2].set;
    anyZ = anyZ || NotZero(corner[c][2].value);
  }
  for (int i = 0; i < n; ++i) {
    xy[2 * i] = corner[order[i]][0].value;
    xy[2 * i + 1] = corner[order[i]][1].value;
    z[i] = corner[order[i]][2].value;
  }
  polygon->SetXYCoords(2 * n, xy);
  if (anyZGroup && anyZ) polygon->SetZCoords(n, z);
  PlaceOnLayer(polygon);
  polygon->SetSubType(Polygon2DTypeDXFSolid);
  return polygon;
}

// ---- INSERT

CDXF_Record_INSERT::CDXF_Record_INSERT(SDXF_RecordInfo const& info, CDXF_Parser* p, CDXF_Writer* w,
                                       CDXF_File* f)
    : CDXF_Record_Entity(info, p, w, f) {
  // An INSERT without scale groups is drawn at its natural size. The set flags stay untouched, and
  // CreateBaseEntity checks them before it uses a scale.
  scaleX.value = scaleY.value = scaleZ.value = 1.0;
}

bool CDXF_Record_INSERT::AddChild(CDXF_Record* child) {
  if (child == nullptr) return false;
  if (IsEndRecord(child, eDXF_SEQEND)) {
    seqendSeen = true;
    return false;
  }
  if (std::string const* s = StringValue(child, 2)) {
    if (blockName.empty()) blockName = *s;
    return false;
  }
  if (TakeDoubles(child, {{10, &insertX},
                          {20, &insertY},
                          {30, &insertZ},
                          {41, &scaleX},
                          {42, &scaleY},
                          {43, &scaleZ},
                          {50, &rotation},
                          {44, &columnSpacing},
                          {45, &rowSpacing}}))
    return false;
  if (TakeInts(child, {{70, &columnCountSet, &columnCount},
                       {71, &rowCountSet, &rowCount},
                       {66, &attributesFollowSet, &attributesFollow}}))
    return false;
  return CDXF_Record_Entity::AddChild(child);
}

bool CDXF_Record_INSERT::IsLastChild(CDXF_Record* child) {
  if (child == nullptr || child->groupCode != 0) return false;
  // Tested before the attributes, so that an INSERT whose SEQEND is missing cannot run on past the
  // end of its block or section.
  if (IsStructureEnd(child)) return true;
  // With group 66 at 1, attribute records follow and the INSERT stays open until its SEQEND.
  // Otherwise the next group 0 closes it.
  return !(attributesFollowSet && attributesFollow == 1 && !seqendSeen);
}

SVORN2DBaseEntity* CDXF_Record_INSERT::CreateBaseEntity() {
  if (file == nullptr) return nullptr;
  // A count of 0 or less becomes 1, so such an INSERT ends up as a single reference; kMaxCount
  // bounds the size of an array.
  const int columns = std::clamp(columnCount, 1, kMaxCount);
  const int rows = std::clamp(rowCount, 1, kMaxCount);
  SVORN2DBaseReference* reference = nullptr;
  if (columns > 1 || rows > 1) {
    auto* array = NewEntity<SVORN2DBaseArrayReference>(BaseEntityArrayReference);
    if (array == nullptr) return nullptr;
    array->SetNumCols(columns);
    array->SetNumRows(rows);
    // The points are the origin and the far ends of the column and row directions, a full count of
    // spacings away. At (5, 5), 3 columns spaced 10 and 2 rows spaced 4 give (5, 5), (35, 5) and
    // (5, 13), one spacing beyond the last column and row.
    double xy[6] = {insertX.value, insertY.value, insertX.value + columns * columnSpacing.value,
                    insertY.value, insertX.value, insertY.value + rows * rowSpacing.value};
    array->SetXYCoords(6, xy);
    if (NotZero(insertZ.value)) {
      double z[3] = {insertZ.value, insertZ.value, insertZ.value};
      array->SetZCoords(3, z);
    }
    reference = array;
  } else {
    auto* single = NewEntity<SVORN2DBaseEntityReference>(BaseEntityEntityReference);
    if (single == nullptr) return nullptr;
    double xy[2] = {insertX.value, insertY.value};
    single->SetXYCoords(2, xy);
    if (NotZero(insertZ.value)) {
      double z[1] = {insertZ.value};
      single->SetZCoords(1, z);
    }
    reference = single;
  }
  // A reference without a block name points at nothing. It has already been created by now, so it
  // must go back to the file.
  if (blockName.empty()) {
    SVORN2DBaseEntity* entity = reference;
    file->DeleteBaseEntity(entity);
    return nullptr;
  }
  reference->CopyString(reference->referenceName, blockName.c_str());
  if (NotZero(rotation.value)) reference->angle = rotation.value * kPi / 180.0;
  // One factor serves both axes, so it is taken only when both were read and agree in size: -2 and
  // 2 give a scale of 2. The signs are kept separately in the reflection flags below.
  if (scaleX.set && scaleY.set && std::fabs(scaleX.value) == std::fabs(scaleY.value))
    reference->scale = std::fabs(scaleX.value);
  if (scaleX.set && scaleX.value < 0) reference->reflectionFlags |= 2;
  if (scaleY.set && scaleY.value < 0) reference->reflectionFlags |= 1;
  PlaceOnLayer(reference);
  return reference;
}
