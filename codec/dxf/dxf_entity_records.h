#pragma once

// The records of DXF entities: the entity base with the groups every entity may carry, and one
// record per entity kind that the codec reads. Each collects the value records that follow its
// name (taking the first value of each group) and, when it has ended, builds its model entity
// through the file object, on the layer named by its group 8.

#include <string>
#include <vector>

#include "dxf_record.h"

// Whether a value read or written counts as given: anything but 0, a NaN included.
inline bool NotZero(double v) { return !(v == 0.0); }

class SVORN2DBaseArc;
class SVORN2DBaseCircle;
class SVORN2DBaseEllipse;
class SVORN2DBasePoint;
class SVORN2DBasePolyline;
class SVORN2DBaseReference;
class SVORN2DBaseArrayReference;
class SVORN2DBaseEntityReference;
class SVORN2DBaseStructure;

// Groups 8 (layer name), 39 (thickness), 60 (visibility) and 62 (colour number), the first
// value of each.
class VORN_EXPORT CDXF_Record_Entity : public CDXF_Record {
 public:
  CDXF_Record_Entity(SDXF_RecordInfo const& info, CDXF_Parser* parser, CDXF_Writer* writer,
                     CDXF_File* file);
  bool IsDeletableRecord() override { return false; }
  bool ReadData() override { return true; }
  bool IsParentType() override { return true; }
  bool AddChild(CDXF_Record* child) override;
  bool IsLastChild(CDXF_Record*) override { return false; }
  virtual void SetLayerName(std::string const& name) { layerName = name; }

  bool thicknessSet = false;
  double thickness = 0.0;
  std::string layerName;
  bool visibilitySet = false;
  int visibility = 0;
  bool colorNumberSet = false;
  int colorNumber = 256;

 protected:
  // Puts a built entity on the layer of group 8; an entity without one stays on no layer.
  void PlaceOnLayer(SVORN2DBaseEntity* entity);
  // A new entity of the type when it is of class E; null otherwise (a wrong one is deleted).
  template <class E>
  E* NewEntity(enumBaseEntityType type);
  // Writing: group 8, the valid name of the entity's layer (its listed name, "DEFAULT_LAYER"
  // for a negative layer, else "LAYER_<n>").
  bool WriteData(SVORN2DBaseEntity* entity, SDllSaveOptions* options) override;
};

// The common end of the simple entities: the next record with group code 0.
class VORN_EXPORT CDXF_Record_SimpleEntity : public CDXF_Record_Entity {
 public:
  using CDXF_Record_Entity::CDXF_Record_Entity;
  bool IsDeletableRecord() override { return true; }
  bool IsLastChild(CDXF_Record* child) override {
    return child != nullptr && child->groupCode == 0;
  }
};

// A flag-guarded first value: Take stores the value once.
struct SDXF_First {
  bool set = false;
  double value = 0.0;
  void Take(double const* v) {
    if (v != nullptr && !set) {
      value = *v;
      set = true;
    }
  }
};

class VORN_EXPORT CDXF_Record_LINE : public CDXF_Record_SimpleEntity {
 public:
  using CDXF_Record_SimpleEntity::CDXF_Record_SimpleEntity;
  bool AddChild(CDXF_Record* child) override;
  // A polyline of two points, subtype 3, width the thickness.
  SVORN2DBaseEntity* CreateBaseEntity() override;

  SDXF_First startX, startY, startZ, endX, endY, endZ;
  // A LINE from a polyline or polygon of two points.
  bool WriteData(SVORN2DBaseEntity* entity, SDllSaveOptions* options) override;
};

class VORN_EXPORT CDXF_Record_VERTEX : public CDXF_Record_SimpleEntity {
 public:
  using CDXF_Record_SimpleEntity::CDXF_Record_SimpleEntity;
  bool AddChild(CDXF_Record* child) override;
  bool GetLocationPoint3D(double& x, double& y, double& z) const;
  bool GetLocationPoint2D(double& x, double& y) const;
  bool IsBulgeSet() const { return bulge.set; }
  double GetBulge() const { return bulge.value; }
  // Group 70 with flag 128 (a polyface mesh vertex) and without 64 (a vertex of its mesh): the
  // record of a face, which holds vertex indices.
  bool IsFaceRecord() const {
    return vertexFlagsSet && (vertexFlags & 128) != 0 && (vertexFlags & 64) == 0;
  }

  SDXF_First locationX, locationY, locationZ, bulge;
  bool vertexFlagsSet = false;
  int vertexFlags = 0;
};

// POLYLINE (with VERTEX children and a SEQEND) and LWPOLYLINE (vertices as repeated groups);
// recordType tells them apart.
class VORN_EXPORT CDXF_Record_POLYLINE : public CDXF_Record_Entity {
 public:
  using CDXF_Record_Entity::CDXF_Record_Entity;
  ~CDXF_Record_POLYLINE() override;
  bool IsDeletableRecord() override { return true; }
  bool AddChild(CDXF_Record* child) override;
  bool IsLastChild(CDXF_Record* child) override;
  // A polygon when closed without widths and bulges, else a polyline; null when a vertex
  // lacks its x or y or nothing can be stored.
  SVORN2DBaseEntity* CreateBaseEntity() override;
  // Whether a bulge was given; with nonZero, whether one is not 0 (a NaN counts as not 0).
  bool IsBulges(bool nonZero) const;

  bool IsLightweight() const { return recordType == eDXF_LWPOLYLINE; }

  // Group 70 of a POLYLINE: a 3-D polygon mesh (16) and a polyface mesh (64).
  static constexpr int kPolygonMesh = 16;
  static constexpr int kPolyfaceMesh = 64;

  std::vector<double> lwCoordinates;
  bool polylineFlagsSet = false;
  int polylineFlags = 0;
  SDXF_First startWidth, endWidth;
  std::vector<double> lwBulges;
  SDXF_First constantWidth;
  bool verticesFollowSet = false;
  int verticesFollow = 0;
  bool seqendSeen = false;
  std::vector<CDXF_Record_VERTEX*> vertexRecords;

 private:
  bool IsWaiting() const { return verticesFollowSet && verticesFollow == 1 && !seqendSeen; }
  // The vertex points, Z values and bulges (one each per vertex); false when a vertex lacks
  // its x or y.
  bool CollectVertices(std::vector<double>& xy, std::vector<double>& z, std::vector<double>& bulges,
                       bool withBulges) const;
  SVORN2DBaseEntity* CreatePolyline();
  SVORN2DBaseEntity* CreatePolygon();

 public:
  // Writing a polyline (type 15) or polygon (type 14): the classic POLYLINE with VERTEX
  // entities and SEQEND, with widths, bulges, Z values and the end type; with
  // writeNativeShapes a wide polyline as its outline polygon; with outlinesAsLines as LINEs.
  bool WriteData(SVORN2DBaseEntity* entity, SDllSaveOptions* options) override;
  bool WriteDataOutlinePolygon(SVORN2DBasePolyline* polyline, SDllSaveOptions* options);
  bool WriteDataOutlinePolygon_SetOfLines(SVORN2DBasePolyline* polyline, SDllSaveOptions* options);
  bool WriteData_SetOfLines(SVORN2DBaseEntity* entity, SDllSaveOptions* options);
  bool WriteData_LINE(SVORN2DBaseEntity* entity, SDllSaveOptions* options);
  // The LWPOLYLINE forms; no save reaches them (DXF R12 has no LWPOLYLINE).
  bool WriteData_LWPOLYLINE(SVORN2DBaseEntity* entity, SDllSaveOptions* options);
  bool WriteDataOutlinePolygon_LWPOLYLINE(SVORN2DBasePolyline* polyline, SDllSaveOptions* options);

 private:
  bool WritePolylineForm(SVORN2DBaseEntity* entity, SDllSaveOptions* options);
  // The outline polygon of a wide polyline (untransformed); false when it cannot be had.
  static bool GetOutline(SVORN2DBasePolyline* polyline, std::vector<double>& outline);
};

class VORN_EXPORT CDXF_Record_ARC : public CDXF_Record_SimpleEntity {
 public:
  using CDXF_Record_SimpleEntity::CDXF_Record_SimpleEntity;
  bool AddChild(CDXF_Record* child) override;
  SVORN2DBaseEntity* CreateBaseEntity() override;

  SDXF_First centerX, centerY, centerZ, radius, startAngle, endAngle;
  // An arc of pen width 0 as ARC (CIRCLE when it closes); a wide one as a polyline.
  bool WriteData(SVORN2DBaseEntity* entity, SDllSaveOptions* options) override;
  bool WriteDataArc(SVORN2DBaseArc* arc, SDllSaveOptions* options);
  bool WriteDataCircle(SVORN2DBaseArc* arc, SDllSaveOptions* options);
  bool WriteDataPolyline(SVORN2DBaseArc* arc, SDllSaveOptions* options);
};

class VORN_EXPORT CDXF_Record_CIRCLE : public CDXF_Record_SimpleEntity {
 public:
  using CDXF_Record_SimpleEntity::CDXF_Record_SimpleEntity;
  bool AddChild(CDXF_Record* child) override;
  SVORN2DBaseEntity* CreateBaseEntity() override;

  SDXF_First centerX, centerY, centerZ, radius;
  // CIRCLE; a closed polyline of 33 points with a pen width or circlesAsPolylines.
  bool WriteData(SVORN2DBaseEntity* entity, SDllSaveOptions* options) override;
  bool WriteDataCircle(SVORN2DBaseCircle* circle, SDllSaveOptions* options);
  bool WriteDataPolyline(SVORN2DBaseCircle* circle, SDllSaveOptions* options);
};

class VORN_EXPORT CDXF_Record_ELLIPSE : public CDXF_Record_SimpleEntity {
 public:
  CDXF_Record_ELLIPSE(SDXF_RecordInfo const& info, CDXF_Parser* parser, CDXF_Writer* writer,
                      CDXF_File* file);
  bool AddChild(CDXF_Record* child) override;
  SVORN2DBaseEntity* CreateBaseEntity() override;

  SDXF_First centerX, centerY, centerZ, majorAxisX, majorAxisY, majorAxisZ;
  SDXF_First ratio, startParameter, endParameter;
  // DXF R12 has no ELLIPSE: an ellipse as a polygon of 33 points, an elliptic arc as a
  // polyline.
  bool WriteData(SVORN2DBaseEntity* entity, SDllSaveOptions* options) override;
  bool WriteDataPolyline(SVORN2DBaseEllipse* ellipse, SDllSaveOptions* options);
  bool WriteDataPolygon(SVORN2DBaseEllipse* ellipse, SDllSaveOptions* options);
};

class VORN_EXPORT CDXF_Record_POINT : public CDXF_Record_SimpleEntity {
 public:
  using CDXF_Record_SimpleEntity::CDXF_Record_SimpleEntity;
  bool AddChild(CDXF_Record* child) override;
  SVORN2DBaseEntity* CreateBaseEntity() override;

  SDXF_First positionX, positionY, positionZ;
  // POINT; a point that flashes an aperture as an INSERT (or its shapes, flattened).
  bool WriteData(SVORN2DBaseEntity* entity, SDllSaveOptions* options) override;
  bool WriteDataPoint(SVORN2DBasePoint* point, SDllSaveOptions* options);
  bool WriteDataAperture(SVORN2DBasePoint* point, SDllSaveOptions* options);
};

class VORN_EXPORT CDXF_Record_TEXT : public CDXF_Record_SimpleEntity {
 public:
  CDXF_Record_TEXT(SDXF_RecordInfo const& info, CDXF_Parser* parser, CDXF_Writer* writer,
                   CDXF_File* file);
  bool AddChild(CDXF_Record* child) override;
  SVORN2DBaseEntity* CreateBaseEntity() override;

  SDXF_First positionX, positionY, positionZ, height, rotation, widthFactor, obliqueAngle;
  SDXF_First alignmentX, alignmentY, alignmentZ;
  bool textSet = false;
  std::string textString;
  bool styleSet = false;
  std::string style;
  bool generationFlagsSet = false;
  int generationFlags = 0;
  bool horizontalJustificationSet = false;
  int horizontalJustification = 0;
  bool verticalJustificationSet = false;
  int verticalJustification = 0;
  bool WriteData(SVORN2DBaseEntity* entity, SDllSaveOptions* options) override;
};

class VORN_EXPORT CDXF_Record_SOLID : public CDXF_Record_SimpleEntity {
 public:
  using CDXF_Record_SimpleEntity::CDXF_Record_SimpleEntity;
  bool AddChild(CDXF_Record* child) override;
  // The outline corner 1, 2, 4, 3, 1 (corner 4 given) or 1, 2, 3, 1; subtype 7.
  SVORN2DBaseEntity* CreateBaseEntity() override;

  SDXF_First corner[4][3];  // corner 1..4, x y z
  // A polygon of three or four corners (8 or 10 XY values) as SOLID, corners 3 and 4 crosswise.
  bool WriteData(SVORN2DBaseEntity* entity, SDllSaveOptions* options) override;
};

// An entity that is not converted: it takes nothing and ends at the next group-0 record, which
// it answers as taken so that the driver keeps that record.
class VORN_EXPORT CDXF_Record_UnsupportedEntity : public CDXF_Record_SimpleEntity {
 public:
  using CDXF_Record_SimpleEntity::CDXF_Record_SimpleEntity;
  bool AddChild(CDXF_Record* child) override { return child != nullptr && child->groupCode == 0; }
};

// INSERT: an entity reference, or an array reference for more than one column or row. The
// reference carries the block's name; the root record binds it at the end of the file.
class VORN_EXPORT CDXF_Record_INSERT : public CDXF_Record_Entity {
 public:
  CDXF_Record_INSERT(SDXF_RecordInfo const& info, CDXF_Parser* parser, CDXF_Writer* writer,
                     CDXF_File* file);
  bool IsDeletableRecord() override { return true; }
  bool AddChild(CDXF_Record* child) override;
  bool IsLastChild(CDXF_Record* child) override;
  SVORN2DBaseEntity* CreateBaseEntity() override;

  // DXF keeps column and row counts in 16 bits: counts are read into 1..32767.
  static constexpr int kMaxCount = 32767;

  std::string blockName;
  SDXF_First insertX, insertY, insertZ, scaleX, scaleY, scaleZ, rotation;
  bool columnCountSet = false;
  int columnCount = 1;
  bool rowCountSet = false;
  int rowCount = 1;
  SDXF_First columnSpacing, rowSpacing;
  bool attributesFollowSet = false;
  int attributesFollow = 0;
  bool seqendSeen = false;

  // Writing a reference (types 33, 34) or a flash (a point with an aperture): one INSERT, one
  // per element of an array DXF cannot express, or, with referenceMode, or when the target is
  // no block of the file, the target's content in place. Flattening refuses a structure open
  // on the current path and nesting past 256 levels, and every expansion counts against the
  // save's budget; a reference that would exceed it writes nothing and gives false.
  bool WriteData(SVORN2DBaseEntity* entity, SDllSaveOptions* options) override;
  bool WriteDataReference(SVORN2DBaseReference* reference, SDllSaveOptions* options);
  bool WriteDataReference_Regular(SVORN2DBaseReference* reference, SDllSaveOptions* options);
  bool WriteDataReference_Irregular(SVORN2DBaseArrayReference* array, SDllSaveOptions* options);
  bool WriteDataPointWithAperture(SVORN2DBasePoint* point, SDllSaveOptions* options);
  bool WriteDataNoInsert(SVORN2DBaseEntity* entity, SDllSaveOptions* options);
  bool WriteDataNoInsert_EntityReference(SVORN2DBaseEntityReference* reference,
                                         SDllSaveOptions* options);
  bool WriteDataNoInsert_ArrayReference(SVORN2DBaseArrayReference* array,
                                        SDllSaveOptions* options);
  bool WriteDataNoInsert_PointWithAperture(SVORN2DBasePoint* point, SDllSaveOptions* options);

  // Whether an array is written as one INSERT: columns along +x and rows along +y of the
  // reference's own frame, no mirror, angle 0 (or a placement without inverse).
  static bool IsRegularArray(SVORN2DBaseArrayReference* array, SDllSaveOptions* options);
};
