#pragma once

// The drawing records: the coordinate block (a block that starts with X or Y), the flash D03
// alone, the linear interpolation blocks G01, G10, G11, G12 (all unscaled), and the aperture
// selects Dnn and G54Dnn, which collect the entities of the drawing that follows them into one
// tool carrying the aperture entity of their D code.

#include <vector>

#include "gerber_parser.h"
#include "gerber_record.h"

class SVORN2DBaseAperture;
class SVORN2DBasePolyline;

// The coordinate format in force: X integer, X decimal, Y integer, Y decimal digits.
struct SGERBER_CoordFormat {
  unsigned xInt = 0, xDec = 0, yInt = 0, yDec = 0;
};

// The file object's coordinate format.
SGERBER_CoordFormat GerberCurrentCoordFormat(CGERBER_File const& file);

// A draw (a segment or an arc) made under clear layer polarity, in place of the draw: the clear
// polygons of the outline of the line the aperture strokes it with (GerberPolylineOutlines),
// made by the record on its layer and appended to out, so that the draw clears what lies below
// it as a clear region does. The draw is then handed back to the document and draw is null.
// False, nothing changed, when the aperture gives the draw no width (VORNApertureStroke) or a
// polygon cannot be made.
bool GerberClearDrawOutlines(CGERBER_Record& record, SVORN2DBaseEntity*& draw,
                             SVORN2DBaseAperture* aperture, std::vector<SVORN2DBaseEntity*>& out);

class CGERBER_Record_XYCoord : public CGERBER_Record {
 public:
  using CGERBER_Record::CGERBER_Record;
  ~CGERBER_Record_XYCoord() override;
  // By the read mode: ReadData_GERBER, ReadData_EXCELLON (excellon_records.cpp), else false.
  bool ReadData() override;
  bool IsLastChild(CGERBER_Record*) override { return true; }
  // A segment (exposure on, linear), an arc (exposure on, circular), a flash point or the
  // obround of a drilled slot; null otherwise.
  SVORN2DBaseEntity* CreateBaseEntity() override;
  // A move or a block of coordinates alone makes nothing.
  bool IsSpent() override {
    return exposure != GerberExposureOn && exposure != GerberExposureFlash;
  }
  virtual bool ReadData_GERBER();
  virtual bool ReadData_EXCELLON();
  // The reading's fast path: reads the plain coordinate block the parser has peeked
  // (CGERBER_Parser::PeekPlainBlock) and becomes the record the creator and ReadData_GERBER
  // would make of it, with the same change of the file object's state, without the line.
  // False, nothing read or changed, when a value restored by the format leaves int32_t (the
  // line reader then reads the block) or the block is no coordinate block.
  bool ReadPlainBlock_GERBER(SGERBER_PlainBlock const& block);
  // The hit of a drilled slot (excellon_records.cpp): an obround from (slotX, slotY) to the end
  // point as wide as the drill of tool slotToolId, on the record's layer; a hit at the first
  // point when the slot has no length or the tool no drill. Null without a slot or when the
  // entity cannot be made.
  SVORN2DBaseEntity* CreateBaseEntity_DrilledSlot();
  void GetCoords(int& sx, int& sy, int& ex, int& ey) const { sx = startX, sy = startY, ex = endX, ey = endY; }
  // In an arc mode: the arc's centre, first and second point, stored counterclockwise; false
  // in a linear mode or when the centre lies outside int32_t. The exposure is not looked at.
  bool GetArcPoints(int points[6]) const;

  eGERBER_INTERPOLATIONTYPE interpolationType = GerberInterpolationLinear;
  bool disable360CircularInterpolation = true;
  eGERBER_EXPOSURETYPE exposure = GerberExposureNone;
  SGERBER_CoordFormat coordFormat;
  int startX = 0, startY = 0, endX = 0, endY = 0;
  int shiftI = 0, shiftJ = 0;
  bool layerPolarity = true;
  // An Excellon drilled slot (G85): from (slotX, slotY) to the end point, with the drill of
  // tool slotToolId.
  bool drilledSlot = false;
  int slotX = 0, slotY = 0;
  int slotToolId = -1;
};

class CGERBER_Record_D03_FlashAperture : public CGERBER_Record {
 public:
  using CGERBER_Record::CGERBER_Record;
  ~CGERBER_Record_D03_FlashAperture() override;
  bool ReadData() override;
  bool IsLastChild(CGERBER_Record*) override { return true; }
  SVORN2DBaseEntity* CreateBaseEntity() override;
  void GetCoords(int& x, int& y) const { x = pointX, y = pointY; }
  // Writes an aperture entity as its shapes (gerber_draw_writers.cpp), under a guard against
  // an aperture nested in itself. An aperture with round holes and one shape that becomes a
  // region is one region with a cut-in to each hole; other holes are not written. False with
  // writeNativeShapes clear or for another entity; true for an aperture without shapes.
  bool WriteData(SVORN2DBaseEntity* entity, SDllSaveOptions* options) override;

  SGERBER_CoordFormat coordFormat;
  int pointX = 0, pointY = 0;
  bool layerPolarity = true;
};

// Dnn: selects the aperture of its D code for what follows, up to the next select, SR, M00,
// M02 or the end of the file.
class CGERBER_Record_Dnn_ApertureDefinedByAD : public CGERBER_Record {
 public:
  using CGERBER_Record::CGERBER_Record;
  // Deletes the collected entities while it owns them, and the kept records.
  ~CGERBER_Record_Dnn_ApertureDefinedByAD() override;
  bool ReadData() override;
  bool IsParentType() override { return true; }
  // Makes the entity of a drawing child at once (the child is not kept), after turning the
  // regions kept so far into their polygons; keeps regions.
  bool AddChild(CGERBER_Record* child) override;
  bool IsLastChild(CGERBER_Record* candidate) override;
  // A tool of the collected entities with the aperture entity of the code (not owned).
  SVORN2DBaseEntity* CreateBaseEntity() override;
  virtual void RemoveAllChildren() {}
  // Turns the kept child records (regions) into entities.
  virtual bool ProcessRecordsVector();

  int apertureCode = -1;
  std::vector<CGERBER_Record*> childRecords;
  bool ownsEntities = true;
  std::vector<SVORN2DBaseEntity*> entities;

 protected:
  // "D" and an integer into apertureCode; false, nothing changed, otherwise.
  bool ReadDCode();
};

// G54Dnn: the same select, leaving the file object's current D code as it is.
class CGERBER_Record_G54_ToolPrepare : public CGERBER_Record_Dnn_ApertureDefinedByAD {
 public:
  using CGERBER_Record_Dnn_ApertureDefinedByAD::CGERBER_Record_Dnn_ApertureDefinedByAD;
  ~CGERBER_Record_G54_ToolPrepare() override;
  bool ReadData() override;
};

// The coordinates of a linear interpolation block; base of the four mode records.
class CGERBER_Record_LinearInterpolation : public CGERBER_Record {
 public:
  using CGERBER_Record::CGERBER_Record;
  ~CGERBER_Record_LinearInterpolation() override;
  bool ReadData() override;
  bool IsLastChild(CGERBER_Record*) override { return true; }
  // A segment with the exposure on, a flash point after D03; null otherwise.
  SVORN2DBaseEntity* CreateBaseEntity() override;
  bool IsSpent() override {
    return exposure != GerberExposureOn && exposure != GerberExposureFlash;
  }
  void GetCoords(int& sx, int& sy, int& ex, int& ey) const { sx = startX, sy = startY, ex = endX, ey = endY; }

  // The writer of polylines (gerber_draw_writers.cpp): false with writeNativeShapes clear, for
  // another entity or fewer than two points. Zero width: a draw run (a closed one with bulges
  // is filled as a region); a width: the region of its outline.
  bool WriteData(SVORN2DBaseEntity* entity, SDllSaveOptions* options) override;
  virtual bool WriteData_NoWidth(SVORN2DBasePolyline* polyline, SDllSaveOptions* options);
  virtual bool WriteData_NoWidthWithBulges(SVORN2DBasePolyline* polyline,
                                           SDllSaveOptions* options);
  virtual bool WriteData_Outline(SVORN2DBasePolyline* polyline, SDllSaveOptions* options);

  eGERBER_EXPOSURETYPE exposure = GerberExposureNone;
  SGERBER_CoordFormat coordFormat;
  int startX = 0, startY = 0, endX = 0, endY = 0;
  bool layerPolarity = true;

 protected:
  // Consumes the G code, sets the mode, reads the coordinates.
  bool ReadMode(eGERBER_INTERPOLATIONTYPE mode);
};

#define GERBER_LINEAR_MODE_RECORD(Class)                                          \
  class Class : public CGERBER_Record_LinearInterpolation {                       \
   public:                                                                        \
    using CGERBER_Record_LinearInterpolation::CGERBER_Record_LinearInterpolation; \
    ~Class() override;                                                            \
    bool ReadData() override;                                                     \
  };
GERBER_LINEAR_MODE_RECORD(CGERBER_Record_G01_LinearInterpolation1X)
GERBER_LINEAR_MODE_RECORD(CGERBER_Record_G10_LinearInterpolation10X)
GERBER_LINEAR_MODE_RECORD(CGERBER_Record_G11_LinearInterpolation01X)
GERBER_LINEAR_MODE_RECORD(CGERBER_Record_G12_LinearInterpolation001X)
#undef GERBER_LINEAR_MODE_RECORD
