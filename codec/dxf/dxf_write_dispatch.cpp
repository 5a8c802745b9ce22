// The record creator's writing side: which record writes a model entity, and the check that
// every number of a shape is finite before any of its lines is written.

#include <cmath>
#include <memory>

#include "arc.h"
#include "dxf_entity_records.h"
#include "dxf_file.h"
#include "dxf_section_records.h"
#include "dxf_write_records.h"
#include "dxf_write_support.h"
#include "ellipse.h"
#include "obround.h"
#include "oval.h"
#include "point.h"
#include "polygon.h"
#include "polyline.h"
#include "text.h"

// Null both without options and with useTransformation off, so a transformation that is set but
// not switched on has no effect. Callers read null as "coordinates stay as they are"; the object
// itself still belongs to the options.
SVORN2DBaseTransformation const* VORNTransformationOf(SDllSaveOptions const* options) {
  if (options == nullptr || !options->useTransformation) return nullptr;
  return options->transformation;
}

// Takes over layer ids, file id and colour but no geometry. WriteDataConnectedLines needs it for
// its joined copy, so that the copy carries the layer that CDXF_Out::Layer looks up.
void DXFCopyIdentity(SVORN2DBaseEntity& target, SVORN2DBaseEntity const& source) {
  target.qlnLayerId = source.qlnLayerId;
  target.fileId = source.fileId;
  target.layer = source.layer;
  target.red = source.red;
  target.green = source.green;
  target.blue = source.blue;
}

// The creator gets no parser, since this object only writes. Without options, u, p and omitZ keep
// the defaults of their declarations, T is null and k is the scale VORNScaleOf gives for null.
CDXF_Out::CDXF_Out(CDXF_Record const& record, SDllSaveOptions* o)
    : creator(nullptr, record.writer, record.file), options(o) {
  if (options != nullptr) {
    u = options->userUnit;
    p = options->dxfPrecision;
    omitZ = options->dxfIgnoreZCoords;
  }
  T = VORNTransformationOf(options);
  k = VORNScaleOf(T);
}

void CDXF_Out::Layer(SVORN2DBaseEntity const* entity) {
  CDXF_File* file = creator.GetFile();
  // Without an entity or a file there is no layer name to look up, so no group 8 line is written
  // and the failure is folded into the result.
  if (entity == nullptr || file == nullptr) {
    Fold(false);
    return;
  }
  // The file's names do not change while an entity is written, so a repeat of the last layer
  // has the same valid name.
  if (!layerNamed || layerOfName != entity->layer) {
    // The same pair of calls builds the name of each LAYER table entry. Keep the two alike, or
    // entities would name layers the table does not list.
    const std::string name = file->GetLayerName(entity->layer);
    layerName = file->CreateValidLayerName(entity->layer, name.c_str());
    layerOfName = entity->layer;
    // A separate flag is needed because any value of layerOfName could be a real layer; without it
    // the first entity might be taken for a repeat.
    layerNamed = true;
  }
  Text(eDXF_GROUP_8, layerName);
}

namespace {

bool Finite(double v) { return std::isfinite(v); }

// Every XY point under the transformation and every Z value, times the unit factor.
bool CoordinatesFinite(SVORN2DBaseEntity const& e, SVORN2DBaseTransformation const* T, double u,
                       double k) {
  // Tested first and on their own, because an entity without coordinates would never bring a bad
  // factor to light in the loops below.
  if (!Finite(u) || !Finite(k)) return false;
  // numXYCoords counts single numbers, x and y in turn. The bound i + 1 drops an unpaired last
  // value: with 5 numbers, i takes 0 and 2, and index 4 is not read.
  for (int i = 0; i + 1 < e.numXYCoords; i += 2) {
    double x = 0.0, y = 0.0;
    e.GetXYCoords(i, x, y);
    if (!Finite(x) || !Finite(y)) return false;
    if (T != nullptr) T->ApplyTransformationToPoint(x, y);
    // Finite input can still overflow on its way out: x = 1e308 with u = 10 becomes infinite,
    // which has no decimal form to write.
    if (!Finite(x * u) || !Finite(y * u)) return false;
  }
  for (int i = 0; i < e.numZCoords; ++i) {
    // The transformation acts on x and y only, so a Z value is tested with the unit factor alone.
    if (!Finite(e.GetZCoord(i) * u)) return false;
  }
  return true;
}

// The lengths and angles a shape's writer uses.
bool MeasuresFinite(SVORN2DBaseEntity& e, double scale) {
  // A length has to be finite both as stored and after scaling by k * u: 1e300 passes the first
  // test but fails with a scale of 1e10.
  auto length = [scale](double v) { return Finite(v) && Finite(v * scale); };
  switch (e.GetBaseEntityType()) {
    case BaseEntityPolyline: {
      auto& line = static_cast<SVORN2DBasePolyline&>(e);
      if (!length(line.width)) return false;
      // A null bulge array ends the loop at once and counts as a polyline without bulges. Bulges
      // are ratios, so they are tested without the scale.
      for (int i = 0; i < line.numBulges && line.bulges != nullptr; ++i) {
        if (!Finite(line.bulges[i])) return false;
      }
      return true;
    }
    case BaseEntityArc: {
      auto& arc = static_cast<SVORN2DBaseArc&>(e);
      return length(arc.radius) && length(arc.penWidth);
    }
    case BaseEntityCircle: {
      auto& circle = static_cast<SVORN2DBaseCircle&>(e);
      return length(circle.radius) && length(circle.penWidth);
    }
    case BaseEntityEllipse:
    case BaseEntityEllipticArc: {
      // The parameters of an elliptic arc are not measures here: a sweep that is not finite
      // counts as a full turn.
      auto& ellipse = static_cast<SVORN2DBaseEllipse&>(e);
      return length(ellipse.halfMajorAxis) && length(ellipse.halfMinorAxis);
    }
    case BaseEntityObround: {
      auto& obround = static_cast<SVORN2DBaseObround&>(e);
      return length(obround.halfMajorAxis) && length(obround.halfMinorAxis);
    }
    case BaseEntityOval: {
      auto& oval = static_cast<SVORN2DBaseOval&>(e);
      return length(oval.halfMajorAxis) && length(oval.halfMinorAxis);
    }
    case BaseEntityText: {
      auto& text = static_cast<SVORN2DBaseText&>(e);
      // The division catches a sizeUnit of 0, which gives infinity or NaN and so refuses the text.
      // The angle is not a length and is not scaled.
      return length(text.size) && Finite(text.size / text.sizeUnit) && Finite(text.angle);
    }
    // Points and polygons end here: they have no measures to test beyond the coordinates
    // CoordinatesFinite has already seen.
    default:
      return true;
  }
}

// Libraries, structures, references and apertures are not shapes and skip the number check. The
// shapes inside a structure or aperture come back through the creator and are checked one by one.
bool IsShape(int type) {
  switch (type) {
    case BaseEntityArc:
    case BaseEntityCircle:
    case BaseEntityEllipse:
    case BaseEntityEllipticArc:
    case BaseEntityPoint:
    case BaseEntityPolygon:
    case BaseEntityPolyline:
    case BaseEntityObround:
    case BaseEntityOval:
    case BaseEntityText:
      return true;
    default:
      return false;
  }
}

// The record type that writes a polygon or polyline.
eDXF_RECORDTYPE LineRecordType(SVORN2DBaseEntity& e) {
  const bool polyline = e.GetBaseEntityType() == BaseEntityPolyline;
  // Four numbers are two points. A polygon of two points is written as a LINE whatever its
  // subtype; a polyline only if its width is 0 and its subtype is neither of the two DXF polyline
  // ones.
  if (e.numXYCoords == 4) {
    if (polyline) {
      auto& line = static_cast<SVORN2DBasePolyline&>(e);
      if (!(line.width == 0.0) || line.subType == Polyline2DTypeDXFPolyline ||
          line.subType == Polyline2DTypeDXFLWPolyline)
        return eDXF_POLYLINE;
    }
    return eDXF_LINE;
  }
  // Only a triangle or a quadrilateral is a SOLID; any other polygon of that subtype is
  // written as a closed polyline rather than lost.
  if (!polyline && static_cast<SVORN2DBasePolygon&>(e).subType == Polygon2DTypeDXFSolid &&
      (e.numXYCoords == 8 || e.numXYCoords == 10))
    return eDXF_SOLID;
  // The counts for a SOLID include the closing point: 8 numbers are a triangle's 3 corners plus
  // the first again, 10 are a quadrilateral's 4 plus one. A solid polygon of 12 numbers therefore
  // lands here.
  return eDXF_POLYLINE;
}

}  // namespace

bool CDXF_RecordCreator::CreateRecordAndWriteRecordData(SVORN2DBaseEntity* entity,
                                                        SDllSaveOptions* options) {
  if (entity == nullptr || writer == nullptr) return false;
  // An entity the filter leaves out gives false, just like a failure. Callers that must tell the
  // two apart ask ApplyFilter themselves first, as WriteChildren does.
  if (file != nullptr && !file->ApplyFilter(entity)) return false;
  const int type = entity->GetBaseEntityType();
  if (IsShape(type)) {
    SVORN2DBaseTransformation const* T = VORNTransformationOf(options);
    const double u = options != nullptr ? options->userUnit : 1.0;
    const double k = VORNScaleOf(T);
    if (!CoordinatesFinite(*entity, T, u, k) || !MeasuresFinite(*entity, k * u)) return false;
  }
  SDXF_RecordInfo info;
  std::unique_ptr<CDXF_Record> record;
  // The tag carries the record class into the lambda as a type. The record type has to be set
  // before the constructor takes info, and a failed allocation leaves record null, which the final
  // return reports as false.
  auto make = [&](eDXF_RECORDTYPE t, auto tag) {
    using R = typename decltype(tag)::type;
    info.recordType = t;
    record.reset(new (std::nothrow) R(info, parser, writer, file));
  };
  switch (type) {
    case BaseEntityArc: make(eDXF_ARC, std::type_identity<CDXF_Record_ARC>()); break;
    case BaseEntityCircle: make(eDXF_CIRCLE, std::type_identity<CDXF_Record_CIRCLE>()); break;
    case BaseEntityEllipse:
    case BaseEntityEllipticArc:
      make(eDXF_ELLIPSE, std::type_identity<CDXF_Record_ELLIPSE>());
      break;
    case BaseEntityPoint: make(eDXF_POINT, std::type_identity<CDXF_Record_POINT>()); break;
    case BaseEntityPolygon:
    case BaseEntityPolyline:
      switch (LineRecordType(*entity)) {
        case eDXF_LINE: make(eDXF_LINE, std::type_identity<CDXF_Record_LINE>()); break;
        case eDXF_SOLID: make(eDXF_SOLID, std::type_identity<CDXF_Record_SOLID>()); break;
        default: make(eDXF_POLYLINE, std::type_identity<CDXF_Record_POLYLINE>()); break;
      }
      break;
    case BaseEntityObround: make(eDXF_OBROUND, std::type_identity<CDXF_Record_Obround>()); break;
    case BaseEntityOval: make(eDXF_OVAL, std::type_identity<CDXF_Record_Oval>()); break;
    case BaseEntityText: make(eDXF_TEXT, std::type_identity<CDXF_Record_TEXT>()); break;
    case BaseEntityAperture:
      make(eDXF_APERTURE, std::type_identity<CDXF_Record_Aperture>());
      break;
    case BaseEntityLibrary: make(eDXF_LIBRARY, std::type_identity<CDXF_Record_Library>()); break;
    case BaseEntityStructure: make(eDXF_BLOCK, std::type_identity<CDXF_Record_BLOCK>()); break;
    case BaseEntityArrayReference:
    case BaseEntityEntityReference:
      make(eDXF_INSERT, std::type_identity<CDXF_Record_INSERT>());
      break;
    // Tools have no case of their own and end here with false, so callers must send them to
    // WriteChildren or WriteData_Tool instead.
    default:
      return false;
  }
  return record != nullptr && record->WriteData(entity, options);
}

// For records the entity's type cannot choose: one library is written by four different sections.
// The numbers are not checked here, and a null entity is passed on for the record to accept or
// refuse.
bool CDXF_RecordCreator::CreateRecordAndWriteRecordData(eDXF_RECORDTYPE type,
                                                        SVORN2DBaseEntity* entity,
                                                        SDllSaveOptions* options) {
  if (writer == nullptr) return false;
  if (entity != nullptr && file != nullptr && !file->ApplyFilter(entity)) return false;
  SDXF_RecordInfo info;
  info.recordType = type;
  std::unique_ptr<CDXF_Record> record;
  switch (type) {
    case eDXF_INSERT:
      record.reset(new (std::nothrow) CDXF_Record_INSERT(info, parser, writer, file));
      break;
    case eDXF_SECTION:
    // All section types share one class; the recordType kept in info is what lets
    // CDXF_Record_SECTION::WriteData pick the section.
    case eDXF_SECTION_BLOCKS:
    case eDXF_SECTION_ENTITIES:
    case eDXF_SECTION_HEADER:
    case eDXF_SECTION_TABLES:
      record.reset(new (std::nothrow) CDXF_Record_SECTION(info, parser, writer, file));
      break;
    case eDXF_TABLE:
    case eDXF_TABLE_LAYER:
      record.reset(new (std::nothrow) CDXF_Record_TABLE(info, parser, writer, file));
      break;
    default:
      return false;
  }
  return record != nullptr && record->WriteData(entity, options);
}
