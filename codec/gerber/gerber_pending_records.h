#pragma once

// The writer halves of the arc, region and step-and-repeat records. Their reading halves join
// these classes when the codec reads arcs, regions and step-and-repeat blocks.

#include <string>

#include "gerber_record.h"

class SVORN2DBaseArc;
class SVORN2DBaseArrayReference;
class SVORN2DBaseCircle;
class SVORN2DBaseEntity;

// Arcs and circles. No circular interpolation is ever written: an arc becomes straight draws
// (zero width) or the region of its outline, a circle a closed draw run, the region of its
// ring (a pen width) or a filled region.
class CGERBER_Record_CircularInterpolation : public CGERBER_Record {
 public:
  using CGERBER_Record::CGERBER_Record;
  ~CGERBER_Record_CircularInterpolation() override;
  // False with writeNativeShapes clear, for anything but an arc of three points or a circle of
  // one.
  bool WriteData(SVORN2DBaseEntity* entity, SDllSaveOptions* options) override;
  virtual bool WriteData_ArcNoWidth(SVORN2DBaseArc* arc, SDllSaveOptions* options);
  virtual bool WriteData_ArcOutline(SVORN2DBaseArc* arc, SDllSaveOptions* options);
  virtual bool WriteData_CircleIntoPolyline(SVORN2DBaseCircle* circle, SDllSaveOptions* options);
  virtual bool WriteData_CircleIntoPolygon(SVORN2DBaseCircle* circle, SDllSaveOptions* options);
};

// Regions: a polygon entity as G36, its vertices, the first again when the last differs, G37,
// under %LPC*% when the polygon is clear. Polygons are written whatever writeNativeShapes says.
class CGERBER_Record_G36_TurnOnPolygonAreaFill : public CGERBER_Record {
 public:
  using CGERBER_Record::CGERBER_Record;
  ~CGERBER_Record_G36_TurnOnPolygonAreaFill() override;
  bool WriteData(SVORN2DBaseEntity* entity, SDllSaveOptions* options) override;
};

// References: the referenced structure's content in place, once per element, or one SR block
// whose content is written once.
class CGERBER_Record_StepAndRepeat : public CGERBER_Record {
 public:
  using CGERBER_Record::CGERBER_Record;
  ~CGERBER_Record_StepAndRepeat() override;
  // Only with referenceMode set: an array or an entity reference to a structure with children.
  bool WriteData(SVORN2DBaseEntity* entity, SDllSaveOptions* options) override;
  virtual bool WriteData_ArrayReference(SVORN2DBaseEntity* entity, SDllSaveOptions* options);
  virtual bool WriteData_EntityReference(SVORN2DBaseEntity* entity, SDllSaveOptions* options);
  virtual bool WriteData_ArrayReference_WithSR(SVORN2DBaseArrayReference* array,
                                               SDllSaveOptions* options);
  // A length in document steps as decimal file units with the decimals of the format written:
  // "1.2345" for 12345 at four decimals, the integer alone at none. Empty without a file
  // object, or when the value is not finite or its steps leave int32_t.
  std::string CreateCoordinateString(double value);
};
