/*
 * Turns draw, flash and aperture-select blocks into entities. Reading a block moves the parser on,
 * updates the file object's modal state (current point, exposure, interpolation mode) and keeps a
 * snapshot in the record, from which CreateBaseEntity later builds a segment, an arc or a flash.
 * Blocks must be read in file order, because the start of a draw is the point that earlier blocks
 * left. The aperture-select record gathers what its children draw, replaces draws under clear
 * polarity by clear polygons where it can, and finally hands the list and its ownership to one
 * tool entity.
 */
#include "gerber_draw_records.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "aperture.h"
#include "arc.h"
#include "entity.h"
#include "gerber_arc_records.h"
#include "gerber_file.h"
#include "gerber_parser.h"
#include "gerber_region_records.h"
#include "gerber_write_support.h"
#include "polygon.h"
#include "polyline.h"
#include "structure.h"

namespace {

// The range test relies on the linear modes having consecutive enum values, with
// GerberInterpolationLinear first and GerberInterpolationLinear001X last; another mode placed
// between them would be drawn straight.
bool IsLinear(eGERBER_INTERPOLATIONTYPE t) {
  return t >= GerberInterpolationLinear && t <= GerberInterpolationLinear001X;
}

// Points of an arc drawn under clear polarity: as many as a region's arc takes.
constexpr int kClearArcPoints = 33;

// The points of a draw (a segment or an arc) as the line the aperture strokes; false for
// anything else or when they cannot be had.
bool DrawPoints(SVORN2DBaseEntity& draw, std::vector<double>& points) {
  if (draw.GetBaseEntityType() == BaseEntityPolyline) {
    const int n = draw.numXYCoords / 2;
    if (n < 2) return false;
    points.resize(static_cast<size_t>(n) * 2);
    // The index counts values, not points, so point i starts at 2 * i.
    for (int i = 0; i < n; ++i) draw.GetXYCoords(2 * i, points[2 * i], points[2 * i + 1]);
    return true;
  }
  if (draw.GetBaseEntityType() != BaseEntityArc || draw.numXYCoords != 6) return false;
  points.assign(2 * kClearArcPoints, 0.0);
  if (!static_cast<SVORN2DBaseArc&>(draw).GetPolylineApproximation(2 * kClearArcPoints,
                                                                  points.data()))
    return false;
  // An arc whose ends coincide is a full circle: it closes exactly, so that its outline is
  // made as that of a closed loop.
  if (draw.GetXYCoord(2) == draw.GetXYCoord(4) && draw.GetXYCoord(3) == draw.GetXYCoord(5)) {
    // The last of the 33 points occupies values 64 and 65.
    points[2 * kClearArcPoints - 2] = points[0];
    points[2 * kClearArcPoints - 1] = points[1];
  }
  return true;
}

}  // namespace

// On success the draw is deleted, the caller's pointer becomes null and the polygons are appended
// to out. On failure out is unchanged and the draw still belongs to the caller, which can keep it
// as it is.
bool GerberClearDrawOutlines(CGERBER_Record& record, SVORN2DBaseEntity*& draw,
                             SVORN2DBaseAperture* aperture,
                             std::vector<SVORN2DBaseEntity*>& out) {
  CGERBER_File* file = record.file;
  if (file == nullptr || draw == nullptr || aperture == nullptr) return false;
  SVORNApertureStroke stroke;
  // Written as a negated comparison so that a width that is not a number is refused along with
  // zero and negative ones.
  if (!VORNApertureStroke(*aperture, *draw, stroke) || !stroke.stroked || !(stroke.width > 0.0))
    return false;
  SVORN2DBasePolyline line;
  line.SetWidth(stroke.width);
  line.SetAttribute(stroke.attribute);
  std::vector<double> points;
  std::vector<std::vector<double>> outlines;
  // All the geometry is worked out before the first entity is made, so a failure here leaves
  // nothing to undo.
  if (!DrawPoints(*draw, points) ||
      !line.SetXYCoords(static_cast<int>(points.size()), points.data()) ||
      !GerberPolylineOutlines(line, outlines))
    return false;
  std::vector<SVORN2DBaseEntity*> polygons;
  for (std::vector<double>& outline : outlines) {
    SVORN2DBaseEntity* polygon = file->CreateBaseEntity(BaseEntityPolygon);
    if (polygon == nullptr ||
        !polygon->SetXYCoords(static_cast<int>(outline.size()), outline.data())) {
      // The polygon of this pass is not yet in the list, so it is deleted on its own before those
      // of the earlier outlines.
      if (polygon != nullptr) file->DeleteBaseEntity(polygon);
      for (SVORN2DBaseEntity*& made : polygons) file->DeleteBaseEntity(made);
      return false;
    }
    // InsertEntityIntoLayer receives only the entity, so the layer id has to be on it first.
    polygon->SetLayer(record.layerId);
    file->InsertEntityIntoLayer(polygon);
    // False is the clear polarity.
    static_cast<SVORN2DBasePolygon*>(polygon)->SetPolarity(false);
    polygons.push_back(polygon);
  }
  // The draw goes only after every outline has its polygon; deleting it earlier would leave the
  // caller nothing to fall back on.
  file->DeleteBaseEntity(draw);
  draw = nullptr;
  out.insert(out.end(), polygons.begin(), polygons.end());
  return true;
}

// Returns a copy, so that a record keeps the format its block was read under even when the file
// object's format changes later.
SGERBER_CoordFormat GerberCurrentCoordFormat(CGERBER_File const& file) {
  SGERBER_CoordFormat f;
  file.GetCurCoordFormat(f.xInt, f.xDec, f.yInt, f.yDec);
  return f;
}

// ---- coordinate block

CGERBER_Record_XYCoord::~CGERBER_Record_XYCoord() = default;

bool CGERBER_Record_XYCoord::ReadData() {
  if (!CanRead()) return false;
  switch (parser->GetReadMode()) {
    case GerberReadModeGerber: return ReadData_GERBER();
    case GerberReadModeExcellon: return ReadData_EXCELLON();
    default: return false;
  }
}

bool CGERBER_Record_XYCoord::ReadData_GERBER() {
  if (!CanRead()) return false;
  file->SetCurShift(0, 0);
  interpolationType = file->GetInterpolationType();
  disable360CircularInterpolation = file->GetDisable360CircularInterpolation();
  coordFormat = GerberCurrentCoordFormat(*file);
  // The start must be fetched before ReadCoords, which moves the current point. The last argument
  // asks for the point with the work zero applied.
  file->GetCurCoord(startX, startY, true);
  endX = startX;
  endY = startY;
  if (!file->ReadCoords(-1, true)) return false;
  file->GetCurCoord(endX, endY, true);
  file->GetCurShift(shiftI, shiftJ);
  // The record keeps the flash for CreateBaseEntity, while the file object goes on with the
  // exposure off.
  exposure = file->GetExposure();
  // A flash is not modal: a later block without a D code moves.
  if (exposure == GerberExposureFlash) file->SetExposure(GerberExposureOff);
  file->SetCurShift(0, 0);
  layerPolarity = file->GetCurLayerPolarity();
  return true;
}

// Does the work of ReadData_GERBER for a block already split into words, without calling
// ReadCoords. Each false return comes before the parser or the file object has changed, so the
// block can still be read in the ordinary way.
bool CGERBER_Record_XYCoord::ReadPlainBlock_GERBER(SGERBER_PlainBlock const& block) {
  if (!CanRead() || block.count <= 0 ||
      (block.words[0].letter != 'X' && block.words[0].letter != 'Y'))
    return false;
  const int count = block.count;
  SGERBER_CoordWord const* words = block.words;
  // Declared outside the branch because words may point into it until the end of the method.
  SGERBER_CoordWord restoredWords[SGERBER_PlainBlock::kMaxWords];
  if (!file->GetOmitLeadingZeroes()) {
    // Omitted trailing zeros restored by the axis format, as ReadCoords does; a value that
    // leaves int32_t is left to it.
    SGERBER_CoordFormat const f = GerberCurrentCoordFormat(*file);
    for (int w = 0; w < count; ++w) {
      SGERBER_CoordWord& word = restoredWords[w];
      word = words[w];
      // A D word holds a code, not a coordinate, and must not be scaled.
      if (word.letter == 'D') continue;
      const bool xAxis = word.letter == 'X' || word.letter == 'I';
      const int digits = static_cast<int>(xAxis ? f.xInt + f.xDec : f.yInt + f.yDec);
      int64_t restored = word.value;
      // With 2 integer and 4 decimal places an axis has six digits: a word of value 15 written
      // with 3 digits is multiplied by ten three times and becomes 15000, that is 1.5.
      for (int k = word.digits; k < digits; ++k) {
        restored *= 10;
        // Testing after each step also keeps the 64-bit product from overflowing, since no number
        // beyond int32_t is multiplied again.
        if (restored > INT32_MAX || restored < INT32_MIN) return false;
      }
      word.value = static_cast<int>(restored);
    }
    words = restoredWords;
  }
  // The position has to be taken before the skip, which moves the parser past this block. From
  // here on the method no longer fails.
  filePosition = parser->GetNextBlockPosition();
  parser->SkipPlainBlock(block);
  blockLength = static_cast<short>(block.length);
  // This choice is why the block was required to begin with X or Y.
  recordType = words[0].letter == 'X' ? GerberRecordX : GerberRecordY;
  habitatType = -1;
  parent = nullptr;
  file->SetCurShift(0, 0);
  interpolationType = file->GetInterpolationType();
  disable360CircularInterpolation = file->GetDisable360CircularInterpolation();
  coordFormat = GerberCurrentCoordFormat(*file);
  int x = 0, y = 0, i = 0, j = 0;
  // The coordinates are fetched without the work zero because they serve as defaults for absent
  // words and go back through SetCurCoord in the same form.
  file->GetCurCoord(x, y, false);
  int zeroX = 0, zeroY = 0;
  file->GetCurWorkZero(zeroX, zeroY);
  // Without a work zero the points are the coordinates as they stand.
  const bool shifted = zeroX != 0 || zeroY != 0;
  if (shifted) {
    file->GetCurCoord(startX, startY, true);
  } else {
    startX = x, startY = y;
  }
  // An axis without a word keeps its current value: from (100, 200), Y500 with D01 gives an end of
  // (100, 500) and turns the exposure on. If a letter occurs twice, the later word wins.
  for (int w = 0; w < count; ++w) {
    SGERBER_CoordWord const& word = words[w];
    switch (word.letter) {
      case 'X': x = word.value; break;
      case 'Y': y = word.value; break;
      case 'I': i = word.value; break;
      case 'J': j = word.value; break;
      default:
        file->SetExposure(word.value == 1   ? GerberExposureOn
                          : word.value == 2 ? GerberExposureOff
                                            : GerberExposureFlash);
        break;
    }
  }
  // The file object must hold the new point before it can be asked for the end with the work zero
  // applied.
  file->SetCurCoord(x, y);
  if (shifted) {
    file->GetCurCoord(endX, endY, true);
  } else {
    endX = x, endY = y;
  }
  shiftI = i;
  shiftJ = j;
  // Without a D word this is the exposure left by an earlier block.
  exposure = file->GetExposure();
  if (exposure == GerberExposureFlash) file->SetExposure(GerberExposureOff);
  layerPolarity = file->GetCurLayerPolarity();
  layerId = file->GetCurLayerID();
  return true;
}

// A block with the exposure off gives null: it has already done its work by moving the current
// point. A flash is made whatever the interpolation mode.
SVORN2DBaseEntity* CGERBER_Record_XYCoord::CreateBaseEntity() {
  if (file == nullptr) return nullptr;
  if (exposure == GerberExposureOn && IsLinear(interpolationType)) {
    int points[4] = {startX, startY, endX, endY};
    return CreateEntityOnLayer(BaseEntityPolyline, 4, points);
  }
  if (exposure == GerberExposureOn && (interpolationType == GerberInterpolationClockwise ||
                                       interpolationType == GerberInterpolationCounterclockwise)) {
    int points[6];
    // A centre outside int32_t draws nothing.
    if (!GetArcPoints(points)) return nullptr;
    return GerberCreateArcOrSegment(*this, points);
  }
  // A drilled slot also has the flash exposure, so it is tested first; otherwise it would become a
  // plain flash point.
  if (exposure == GerberExposureFlash && drilledSlot) return CreateBaseEntity_DrilledSlot();
  if (exposure == GerberExposureFlash) return CreateFlashPoint(endX, endY, layerPolarity);
  return nullptr;
}

// Works out the centre from the ends in the order of travel and only then orders them for storage.
// On false the array is untouched.
bool CGERBER_Record_XYCoord::GetArcPoints(int points[6]) const {
  if (interpolationType != GerberInterpolationClockwise &&
      interpolationType != GerberInterpolationCounterclockwise)
    return false;
  int cx = 0, cy = 0;
  if (!GerberArcCentre(interpolationType, disable360CircularInterpolation, startX, startY, endX,
                       endY, shiftI, shiftJ, cx, cy))
    return false;
  // Arcs are stored counterclockwise from their first to their second point.
  const bool clockwise = interpolationType == GerberInterpolationClockwise;
  // A clockwise multi-quadrant arc from (0, 0) to (100, 0) with I50 J0 has its centre at (50, 0)
  // and is stored as 50, 0, 100, 0, 0, 0.
  points[0] = cx, points[1] = cy;
  points[2] = clockwise ? endX : startX, points[3] = clockwise ? endY : startY;
  points[4] = clockwise ? startX : endX, points[5] = clockwise ? startY : endY;
  return true;
}

// ---- D03 alone

CGERBER_Record_D03_FlashAperture::~CGERBER_Record_D03_FlashAperture() = default;

// The flash falls on the current point, which this block does not move. The file object's exposure
// is neither read nor changed.
bool CGERBER_Record_D03_FlashAperture::ReadData() {
  if (!CanRead()) return false;
  parser->GetRecordType(-1, true);
  coordFormat = GerberCurrentCoordFormat(*file);
  file->GetCurCoord(pointX, pointY, true);
  layerPolarity = file->GetCurLayerPolarity();
  return true;
}

SVORN2DBaseEntity* CGERBER_Record_D03_FlashAperture::CreateBaseEntity() {
  if (file == nullptr) return nullptr;
  return CreateFlashPoint(pointX, pointY, layerPolarity);
}

// ---- aperture selects

CGERBER_Record_Dnn_ApertureDefinedByAD::~CGERBER_Record_Dnn_ApertureDefinedByAD() {
  // Entities are deleted here only while the record still owns them, that is, when no tool has
  // taken them over; the kept child records are deleted in either case.
  if (ownsEntities && file != nullptr) {
    for (SVORN2DBaseEntity*& e : entities) {
      if (e != nullptr) file->DeleteBaseEntity(e);
    }
  }
  for (CGERBER_Record* r : childRecords) delete r;
}

// apertureCode changes only when both the letter and the number were read. CanRead is not tested
// here, so callers must do it first.
bool CGERBER_Record_Dnn_ApertureDefinedByAD::ReadDCode() {
  unsigned char d = 0;
  int code = 0;
  if (!parser->ReadByte(d, -1, true) || d != 'D' || !parser->ReadInt(code, -1, true)) return false;
  apertureCode = code;
  return true;
}

bool CGERBER_Record_Dnn_ApertureDefinedByAD::ReadData() {
  if (!CanRead()) return false;
  // An unreadable code does not fail the block; the file object then keeps its current aperture.
  if (ReadDCode()) file->SetCurApertureCodeNumber(apertureCode);
  return true;
}

// The result says who keeps the child record, not whether it was used. True means this record has
// taken it and will delete it; after false it stays with the caller, even though its drawing may
// already be in the list.
bool CGERBER_Record_Dnn_ApertureDefinedByAD::AddChild(CGERBER_Record* child) {
  if (child == nullptr) return false;
  switch (child->GetRecordType()) {
    case GerberRecordD03:
    case GerberRecordG01:
    case GerberRecordG02:
    case GerberRecordG03:
    case GerberRecordG10:
    case GerberRecordG11:
    case GerberRecordG12:
    case GerberRecordX:
    case GerberRecordY: {
      // A region kept before the drawing becomes its polygons first, so that it keeps its
      // place (a clear flash inside a dark pour stays clear).
      ProcessRecordsVector();
      SVORN2DBaseEntity* e = child->CreateBaseEntity();
      // A mere move makes no entity, so there is nothing to add.
      if (e == nullptr) return false;
      // A draw under clear polarity clears: it becomes the clear polygons of its outline.
      SVORN2DBaseAperture* aperture =
          apertureCode >= 0 && !file->GetCurLayerPolarity() ? file->GetBaseAperture(apertureCode)
                                                            : nullptr;
      // The draw itself is kept under dark polarity, when the code has no aperture, or when no
      // outlines could be made, as for anything but a segment or an arc. Otherwise the helper has
      // already added its polygons and deleted the draw.
      if (aperture == nullptr || !GerberClearDrawOutlines(*child, e, aperture, entities))
        entities.push_back(e);
      return false;
    }
    case GerberRecordG36:
      ProcessRecordsVector();
      // A region record is held back instead of being drawn at once; it is processed before the
      // next drawing, the next region or the making of the tool.
      childRecords.push_back(child);
      child->parent = this;
      return true;
    default: return false;
  }
}

// Another aperture select, a step-and-repeat block or the end of the program closes this record's
// list. Other records, and null, leave it open.
bool CGERBER_Record_Dnn_ApertureDefinedByAD::IsLastChild(CGERBER_Record* candidate) {
  if (candidate == nullptr) return false;
  switch (candidate->GetRecordType()) {
    case GerberRecordSR:
    case GerberRecordDnn:
    case GerberRecordG54:
    case GerberRecordM00:
    case GerberRecordM02:
    case GerberRecordEOF: return true;
    default: return false;
  }
}

bool CGERBER_Record_Dnn_ApertureDefinedByAD::ProcessRecordsVector() {
  GerberProcessRecords(childRecords, entities);
  return true;
}

// Meant to be called once, after the last child: the collected entities pass to the tool and the
// list here is left empty. With no entities the tool is still returned, without children.
SVORN2DBaseEntity* CGERBER_Record_Dnn_ApertureDefinedByAD::CreateBaseEntity() {
  if (file == nullptr) return nullptr;
  // Regions still held back must become entities before the list is counted and copied.
  ProcessRecordsVector();
  auto* tool = static_cast<SVORN2DBaseTool*>(file->CreateBaseEntity(BaseEntityTool));
  if (tool == nullptr) return nullptr;
  // The tool borrows the entity of its code; the library's static structure owns it.
  if (apertureCode >= 0) tool->aperture = file->GetBaseAperture(apertureCode);
  tool->ownsAperture = false;
  if (!entities.empty()) {
    const int n = static_cast<int>(entities.size());
    SVORN2DBaseEntity** children = file->CreateArrayOfEntityPointers(n, BaseEntityPolyline);
    if (children == nullptr) {
      // DeleteBaseEntity takes a reference to a base pointer, hence the extra variable. The
      // entities still belong to this record, whose destructor then deletes them; ownsAperture is
      // already false, so the tool has no claim on the borrowed aperture.
      SVORN2DBaseEntity* t = tool;
      file->DeleteBaseEntity(t);
      return nullptr;
    }
    for (int i = 0; i < n; ++i) children[i] = entities[static_cast<size_t>(i)];
    tool->children = children;
    tool->numChildren = n;
  }
  // The tool holds the entities now; emptying the list and clearing the flag keeps the destructor
  // from deleting them a second time.
  entities.clear();
  ownsEntities = false;
  return tool;
}

CGERBER_Record_G54_ToolPrepare::~CGERBER_Record_G54_ToolPrepare() = default;

bool CGERBER_Record_G54_ToolPrepare::ReadData() {
  if (!CanRead()) return false;
  // The G code is consumed first so that ReadDCode starts at the D. If no code can be read, the
  // block is still accepted and apertureCode stays as it was.
  parser->GetRecordType(-1, true);
  ReadDCode();
  return true;
}

// ---- linear interpolation

CGERBER_Record_LinearInterpolation::~CGERBER_Record_LinearInterpolation() = default;

bool CGERBER_Record_LinearInterpolation::ReadData() {
  if (!CanRead()) return false;
  coordFormat = GerberCurrentCoordFormat(*file);
  // As in a coordinate block, the start is taken before ReadCoords and the end after it, so an
  // axis the block omits keeps the value it had.
  file->GetCurCoord(startX, startY, true);
  endX = startX;
  endY = startY;
  // The shift is left as it is: I and J mean nothing to a straight segment.
  if (!file->ReadCoords(-1, true)) return false;
  file->GetCurCoord(endX, endY, true);
  exposure = file->GetExposure();
  if (exposure == GerberExposureFlash) file->SetExposure(GerberExposureOff);
  layerPolarity = file->GetCurLayerPolarity();
  return true;
}

// The interpolation mode is not tested, since the record type already means a straight segment.
// With the exposure off the result is null.
SVORN2DBaseEntity* CGERBER_Record_LinearInterpolation::CreateBaseEntity() {
  if (file == nullptr) return nullptr;
  if (exposure == GerberExposureOn) {
    int points[4] = {startX, startY, endX, endY};
    return CreateEntityOnLayer(BaseEntityPolyline, 4, points);
  }
  if (exposure == GerberExposureFlash) return CreateFlashPoint(endX, endY, layerPolarity);
  return nullptr;
}

bool CGERBER_Record_LinearInterpolation::ReadMode(eGERBER_INTERPOLATIONTYPE mode) {
  if (!CanRead()) return false;
  parser->GetRecordType(-1, true);
  // The mode is modal: later coordinate blocks without a G code fetch it from the file object and
  // draw by it.
  file->SetInterpolationType(mode);
  // The qualified name is essential. ReadData is virtual and the derived versions call ReadMode,
  // so a plain call would recurse without end.
  return CGERBER_Record_LinearInterpolation::ReadData();
}

CGERBER_Record_G01_LinearInterpolation1X::~CGERBER_Record_G01_LinearInterpolation1X() = default;
bool CGERBER_Record_G01_LinearInterpolation1X::ReadData() {
  return ReadMode(GerberInterpolationLinear);
}
CGERBER_Record_G10_LinearInterpolation10X::~CGERBER_Record_G10_LinearInterpolation10X() = default;
// G10, G11 and G12 are read just as G01 is; only the mode left in the file object differs, and no
// scale is applied to the coordinates here.
bool CGERBER_Record_G10_LinearInterpolation10X::ReadData() {
  return ReadMode(GerberInterpolationLinear10X);
}
CGERBER_Record_G11_LinearInterpolation01X::~CGERBER_Record_G11_LinearInterpolation01X() = default;
bool CGERBER_Record_G11_LinearInterpolation01X::ReadData() {
  return ReadMode(GerberInterpolationLinear01X);
}
CGERBER_Record_G12_LinearInterpolation001X::~CGERBER_Record_G12_LinearInterpolation001X() =
    default;
// This mode is the upper end of the range that IsLinear accepts.
bool CGERBER_Record_G12_LinearInterpolation001X::ReadData() {
  return ReadMode(GerberInterpolationLinear001X);
}
