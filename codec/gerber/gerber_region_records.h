#pragma once

// Regions: between G36 and G37 the drawing records of a Gerber file outline filled areas. The
// region record keeps those records (coordinate blocks, linear and circular blocks, in file
// order) and, when its entities are asked for, makes one polygon per contour with the layer
// polarity in force at G36. A D02 (with or without coordinates) met after a contour has
// collected a point ends that contour;
// arcs are joined as 33-point approximations, each walked in the direction in which the
// contour reaches it. Flashes, aperture selects, parameters and anything else inside a region
// are not part of it.
//
// The polygon set is the record in which the library root gathers the region polygons met
// between two other records: one tool without aperture holding them, in order.

#include <cstddef>
#include <vector>

#include "gerber_draw_records.h"
#include "gerber_record.h"

class SVORN2DBaseArc;

class CGERBER_Record_G36_TurnOnPolygonAreaFill : public CGERBER_Record {
 public:
  using CGERBER_Record::CGERBER_Record;
  ~CGERBER_Record_G36_TurnOnPolygonAreaFill() override;
  // Consumes G36 and notes the layer polarity.
  bool ReadData() override;
  bool IsParentType() override { return true; }
  // Keeps coordinate, linear and circular records (types 25-27, 29-31, 44, 45).
  bool AddChild(CGERBER_Record* child) override;
  // G37, M00, M02 and the end of the file close the region.
  bool IsLastChild(CGERBER_Record* candidate) override;
  // The region as one entity: its polygon when it has one contour, a tool without aperture
  // holding its polygons when it has several, null when it makes none. The readers use
  // CreateBaseEntities.
  SVORN2DBaseEntity* CreateBaseEntity() override;

  virtual void RemoveAllChildren();
  // Whether a kept record is circular (a circular block, or a coordinate block in an arc
  // mode); false at a null entry.
  virtual bool HasCircularMovements();
  virtual int GetNumCircularMovements();
  // Whether the first arc of a contour is walked from its second point: true when the first
  // segment after it (searched from the contour's second record, within the contour) touches
  // the arc's first point. contourBegin is the index of the contour's first kept record.
  virtual bool IsFirstArcInversed(SVORN2DBaseArc* arc, CGERBER_Record* record,
                                  size_t contourBegin = 0);
  // Writes a polygon entity as a region (gerber_arc_region_writers.cpp): G36, its vertices, the
  // first again when the last differs, G37, under %LPC*% when the polygon is clear. Polygons
  // are written whatever writeNativeShapes says.
  bool WriteData(SVORN2DBaseEntity* entity, SDllSaveOptions* options) override;

  // Appends one polygon per contour that collected at least one end, in order, each owned by
  // the caller, and returns how many. None for a region without arcs of fewer than three kept
  // records, or one whose points would exceed 2^30 coordinate values.
  virtual int CreateBaseEntities(std::vector<SVORN2DBaseEntity*>& out);

  std::vector<CGERBER_Record*> childRecords;
  bool polarity = true;
  // For each kept record: whether a 'D02*' without coordinates came before it (after the
  // record before it), which ends a contour as a move with coordinates does.
  std::vector<bool> movedBefore;

 private:
  bool MovedBefore(size_t k) const { return k < movedBefore.size() && movedBefore[k]; }
  // The file object's count of bare moves when the last record was kept (or at G36).
  long long bareMovesSeen = 0;
  // Makes the polygon of the collected points (x, y pairs) and appends it; nothing for fewer
  // than two points.
  void EmitContour(std::vector<int>& points, std::vector<SVORN2DBaseEntity*>& out);
};

// G37: closes the region; no parent keeps it.
class CGERBER_Record_G37_TurnOffPolygonAreaFill : public CGERBER_Record {
 public:
  using CGERBER_Record::CGERBER_Record;
  ~CGERBER_Record_G37_TurnOffPolygonAreaFill() override;
  bool ReadData() override { return true; }
};

// The entities of a record into out: every polygon of a region, the one entity of any other
// record (nothing for null). How many were appended.
int GerberAppendEntities(CGERBER_Record* record, std::vector<SVORN2DBaseEntity*>& out);
// Turns every record of the list into its entities (GerberAppendEntities), in order, deletes
// it and empties the list.
void GerberProcessRecords(std::vector<CGERBER_Record*>& records,
                          std::vector<SVORN2DBaseEntity*>& out);

class CGERBER_PolygonSet : public CGERBER_Record_Dnn_ApertureDefinedByAD {
 public:
  using CGERBER_Record_Dnn_ApertureDefinedByAD::CGERBER_Record_Dnn_ApertureDefinedByAD;
  ~CGERBER_PolygonSet() override;
  bool ReadData() override { return true; }
  // Appends a polygon to the set; false for null.
  virtual bool AddPolygon(SVORN2DBaseEntity* polygon);
};
