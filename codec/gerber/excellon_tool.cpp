/*
 * Reads, gathers and writes Excellon T records. On reading, ReadData makes the number the file
 * object's current tool and registers a drill aperture; hits offered to AddChild then turn the
 * record into an activation, and CreateBaseEntity bundles them with a copy of that aperture.
 * CEXCELLON_HitGatherer opens a tool record again when hits go on after a closed activation. On
 * writing, the file object's stage selects the tool table or a single hit, and the shape writers
 * hand drill and position to WriteHit. Current tool and stage live in the file object, so the
 * order of records matters, and its diameter maps must be filled before writing.
 */
#include "excellon_tool.h"

#include <cmath>
#include <cstdio>

#include "aperture.h"
#include "arc.h"
#include "excellon_records.h"
#include "excellon_traverser.h"
#include "gerber_file.h"
#include "gerber_parser.h"
#include "gerber_write_support.h"
#include "gerber_writer.h"
#include "obround.h"
#include "polygon.h"
#include "structure.h"

namespace {

// Tool numbers are kept as a short.
constexpr int kMaxToolNumber = 32767;

bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }

// Peeks without moving the cursor; a caller that wants the character consumed has to step over it
// itself.
unsigned char CharAtCursor(CGERBER_Parser& p) {
  return p.At(static_cast<int>(p.GetCurOperBufPosition()));
}

// The end of the block or its line end.
bool AtLineEnd(CGERBER_Parser& p) {
  const int i = static_cast<int>(p.GetCurOperBufPosition());
  const unsigned char c = p.At(i);
  // A zero byte counts as a line end too, so the parameter loop in ReadData stops there as well as
  // at the end of the buffer.
  return i >= p.GetCurOperBufferSize() || c == '\r' || c == '\n' || c == 0;
}

// An integer, then optionally "." and at least one digit.
bool ReadIntWithFraction(CGERBER_Parser& p) {
  int value = 0;
  if (!p.ReadInt(value, -1, true)) return false;
  if (CharAtCursor(p) != '.') return true;
  // Scans ahead on a copy of the position: for "12.5" the cursor ends up behind the 5, while "12."
  // fails and leaves it on the point.
  unsigned i = p.GetCurOperBufPosition() + 1;
  const unsigned first = i;
  while (IsDigit(p.At(static_cast<int>(i)))) ++i;
  if (i == first) return false;
  p.SetCurOperBufPosition(i);
  return true;
}

// G01 to G03 are let through as well, so such a record turns a tool into an activation even when
// it makes no entity.
bool IsHit(eGERBER_RECORDTYPE type) {
  return type == GerberRecordX || type == GerberRecordY || type == ExcellonRecordG01 ||
         type == ExcellonRecordG02 || type == ExcellonRecordG03;
}

}  // namespace

CEXCELLON_Record_Tool::~CEXCELLON_Record_Tool() {
  // The flag is cleared once CreateBaseEntity_ToolActivation has handed the hits to a tool entity;
  // until then, and after a failed hand-over, they are deleted here.
  if (ownsEntities) ExcellonDeleteEntities(file, hitEntities);
}

bool CEXCELLON_Record_Tool::ReadData() {
  if (!CanRead()) return false;
  parser->GetRecordType(-1, true);
  const int stage = file->GetExcellonReadWriteStage();
  // Any other stage is read as a definition; a later hit can still turn it into an activation in
  // AddChild.
  recordStage = stage == 0 || stage == 1 ? stage : 0;
  toolMode = file->GetExcellonToolMode();
  int value = 0;
  if (!parser->ReadInt(value, -1, true)) return false;
  // From 100 up the value is tool number and compensation index.
  const int number = value >= 100 ? value / 100 : value;
  // Checked before SetCurToolID, so a refused line leaves the current tool alone and the cast to
  // short cannot overflow. T0102 reads as 102, giving tool 1 and index 2; 3276800 gives 32768 and
  // is refused.
  if (number < 0 || number > kMaxToolNumber) return false;
  if (value >= 100) {
    hasCompensation = true;
    compensationIndex = value % 100;
  }
  toolNumber = number;
  file->SetCurToolID(static_cast<short>(toolNumber));
  // The letter is consumed before it is looked at, so each pass moves on by at least one character
  // and the loop ends even on input ReadParameter does not know.
  while (!AtLineEnd(*parser)) {
    const unsigned char letter = CharAtCursor(*parser);
    parser->SetCurOperBufPosition(parser->GetCurOperBufPosition() + 1);
    if (!ReadParameter(letter)) return false;
  }
  // Runs for activations too, where a T line without C leaves the diameter at 0 and defines
  // nothing. The result is always null and is no sign of an error.
  CreateBaseEntity_ToolDefinition();
  return true;
}

bool CEXCELLON_Record_Tool::ReadParameter(unsigned char letter) {
  int value = 0;
  switch (letter) {
    case 'C':
      if (!parser->ReadDouble(diameter, -1, true)) return false;
      hasDiameter = true;
      return true;
    case 'F':
    case 'B':
      if (!parser->ReadInt(value, -1, true)) return false;
      (letter == 'F' ? hasFeed : hasRetractRate) = true;
      return true;
    case 'S':
      if (!ReadIntWithFraction(*parser)) return false;
      hasSpindleSpeed = true;
      return true;
    case 'H':
      // A letter after H reads nothing; H at the end of the line has no number.
      if (!AtLineEnd(*parser) && !IsDigit(CharAtCursor(*parser))) return true;
      if (!parser->ReadInt(value, -1, true)) return false;
      hasMaxHitCount = true;
      return true;
    case 'Z': {
      const unsigned char next = CharAtCursor(*parser);
      // Z without a digit or minus sign behind it is accepted without setting hasDepth; the next
      // character is then handled as a parameter letter of its own.
      if (!IsDigit(next) && next != '-') return true;
      if (!ReadIntWithFraction(*parser)) return false;
      hasDepth = true;
      return true;
    }
    // Unknown characters are skipped one by one, so a number behind an unknown letter is passed
    // over digit by digit: "X12" takes three passes.
    default: return true;
  }
}

SVORN2DBaseEntity* CEXCELLON_Record_Tool::CreateBaseEntity_ToolDefinition() {
  // A diameter of 0 is the normal case of a line without C.
  if (file == nullptr || !std::isfinite(diameter) || diameter <= 0) return nullptr;
  unsigned xInt = 0, xDec = 0, yInt = 0, yDec = 0;
  file->GetCurCoordFormat(xInt, xDec, yInt, yDec);
  // Half the diameter in coordinate steps, using the X decimals alone: 0.0394 with four decimals
  // gives 0.0394 * 0.5 * 10000 = 197.
  const double radius = diameter * 0.5 * std::pow(10.0, static_cast<double>(xDec));
  if (!std::isfinite(radius)) return nullptr;
  auto* aperture = static_cast<SVORN2DBaseAperture*>(file->CreateBaseEntity(BaseEntityAperture));
  auto* circle = static_cast<SVORN2DBaseCircle*>(file->CreateBaseEntity(BaseEntityCircle));
  SVORN2DBaseEntity** shapes =
      aperture != nullptr && circle != nullptr
          ? file->CreateArrayOfEntityPointers(1, BaseEntityCircle)
          : nullptr;
  int centre[2] = {0, 0};
  SVORN2DBaseEntity* a = aperture;
  SVORN2DBaseEntity* c = circle;
  // The null test on shapes comes first because it also covers a missing circle or aperture: the
  // array is asked for only when both exist.
  if (shapes == nullptr || !circle->SetXYCoords(2, centre)) {
    delete[] shapes;
    if (a != nullptr) file->DeleteBaseEntity(a);
    if (c != nullptr) file->DeleteBaseEntity(c);
    return nullptr;
  }
  circle->SetRadius(radius);
  shapes[0] = circle;
  aperture->shapes = shapes;
  aperture->numShapes = 1;
  aperture->SetSubType(Aperture2DTypeDrillTool);
  // Room for T, the longest int with its sign and the terminator, 13 characters in all.
  char name[16];
  std::snprintf(name, sizeof name, "T%d", toolNumber);
  aperture->CopyString(aperture->name, name);
  // The table keeps it (tool 0 is refused); the library or the file object deletes it later.
  if (!file->AddBaseAperture(toolNumber, aperture)) file->DeleteBaseEntity(a);
  return nullptr;
}

// Takes the hit's entity, not its record: the return is false even after success. The first hit
// also moves the file object to stage 1, so T lines read afterwards count as activations. Other
// record types are refused before the stage is touched.
bool CEXCELLON_Record_Tool::AddChild(CGERBER_Record* child) {
  if (child == nullptr || !IsHit(child->GetRecordType())) return false;
  if (recordStage != 1) {
    recordStage = 1;
    file->SetExcellonReadWriteStage(1);
  }
  if (SVORN2DBaseEntity* e = child->CreateBaseEntity()) hitEntities.push_back(e);
  return false;
}

// A definition is closed by whatever comes next. An activation stays open over record types not
// listed, and a null candidate does not close it.
bool CEXCELLON_Record_Tool::IsLastChild(CGERBER_Record* candidate) {
  if (recordStage != 1) return true;
  if (candidate == nullptr) return false;
  switch (candidate->GetRecordType()) {
    case ExcellonRecordT:
    case ExcellonRecordM95:
    case ExcellonRecordPercent:
    case ExcellonRecordM25:
    case ExcellonRecordM01M24:
    case GerberRecordEOF: return true;
    default: return false;
  }
}

SVORN2DBaseEntity* CEXCELLON_Record_Tool::CreateBaseEntity() {
  return recordStage == 1 ? CreateBaseEntity_ToolActivation() : nullptr;
}

SVORN2DBaseEntity* CEXCELLON_Record_Tool::CreateBaseEntity_ToolActivation() {
  if (file == nullptr) return nullptr;
  auto* tool = static_cast<SVORN2DBaseTool*>(file->CreateBaseEntity(BaseEntityTool));
  if (tool == nullptr) return nullptr;
  // A number without a definition still gives a tool entity with its hits, just without an
  // aperture.
  SVORN2DBaseAperture* defined = toolNumber >= 0 ? file->GetBaseAperture(toolNumber) : nullptr;
  if (defined != nullptr) {
    // The tool owns its copy: the table's entity goes when the library is made.
    SVORN2DBaseEntity* copy = file->CopyBaseEntity(*defined, 3);
    tool->aperture = dynamic_cast<SVORN2DBaseAperture*>(copy);
    // A copy that is not an aperture would be owned by nobody, so it is deleted and the tool goes
    // without.
    if (tool->aperture == nullptr && copy != nullptr) file->DeleteBaseEntity(copy);
    tool->ownsAperture = tool->aperture != nullptr;
  }
  // On failure the new tool is deleted and the hits stay in hitEntities with ownsEntities set, for
  // the destructor. On success the list is emptied and the flag cleared, so that the hits have one
  // owner; the call therefore belongs after the last hit.
  if (!ExcellonSetChildren(*file, *tool, hitEntities)) {
    SVORN2DBaseEntity* t = tool;
    file->DeleteBaseEntity(t);
    return nullptr;
  }
  hitEntities.clear();
  ownsEntities = false;
  return tool;
}

// ---- hits after a closed activation

void CEXCELLON_HitGatherer::BeforeOffer(std::deque<CGERBER_Record*>& openParents,
                                        CGERBER_Record* record) {
  if (file == nullptr || record == nullptr || file->GetFileType() != FileLoaderTypeExcellon)
    return;
  const eGERBER_RECORDTYPE type = record->GetRecordType();
  if (type == ExcellonRecordT) {
    // Remembered here because the T record may be closed by the time the next hit arrives.
    // recordStage must already be set, so a T line has to be read before it is passed in.
    lastToolActivation = static_cast<CEXCELLON_Record_Tool*>(record)->recordStage == 1;
    return;
  }
  if ((type != GerberRecordX && type != GerberRecordY) || openParents.empty()) return;
  CGERBER_Record* parent = openParents.back();
  const eGERBER_RECORDTYPE parentType = parent->GetRecordType();
  if (parentType == ExcellonRecordT) {
    // The tool takes the hit and is an activation from now on.
    lastToolActivation = true;
    return;
  }
  if (parentType != GerberRecordLibrary && parentType != ExcellonRecordM25) return;
  // Without a current tool, or after a mere definition, the hit goes to its parent as it is.
  if (!lastToolActivation || file->GetCurToolID() < 0) return;
  SGERBER_RecordInfo info;
  info.filePosition = record->filePosition;
  info.recordType = ExcellonRecordT;
  info.layerId = file->GetCurLayerID();
  auto* tool = new CEXCELLON_Record_Tool(info, record->parser, record->writer, file);
  // Set by hand because ReadData is not run for this record. The diameter stays 0; the aperture is
  // found later through toolNumber. In the sequence T01, X, M25, X the second hit thus lands in a
  // new record for tool 1.
  tool->recordStage = 1;
  tool->toolMode = file->GetExcellonToolMode();
  tool->toolNumber = file->GetCurToolID();
  // The record goes on the stack only after the parent has accepted it, and is then the innermost
  // parent for the hit; a refused one is still owned here.
  if (!parent->AddChild(tool)) {
    delete tool;
    return;
  }
  openParents.push_back(tool);
}

// ---- writing

bool CEXCELLON_Record_Tool::WriteData(SVORN2DBaseEntity* entity, SDllSaveOptions* options) {
  if (writer == nullptr || file == nullptr) return false;
  // Taken afresh from the file object on each call, so the stage has to be set before entities are
  // handed over.
  recordStage = file->GetExcellonReadWriteStage();
  switch (recordStage) {
    case 0: return WriteData_ToolDefinitions(entity, options);
    case 1: return WriteData_ToolActivation(entity, options);
    default: return false;
  }
}

bool CEXCELLON_Record_Tool::WriteData_ToolDefinitions(SVORN2DBaseEntity*, SDllSaveOptions*) {
  if (writer == nullptr || file == nullptr) return false;
  // Each line is written before ok is looked at, so one failed definition does not hold back the
  // rest but still makes the result false.
  bool ok = true;
  for (auto const& [toolDiameter, number] : file->GetMapExcellonDoubleDrillDiameterToId())
    ok = WriteData_ToolDefinition(number, toolDiameter) && ok;
  return ok;
}

bool CEXCELLON_Record_Tool::WriteToolNumber(int number) {
  // Pads to two digits: 7 becomes T07, 12 becomes T12.
  bool ok = writer->WriteString(number < 10 ? "T0" : "T", -1);
  return writer->WriteInt(number, false, 0) && ok;
}

bool CEXCELLON_Record_Tool::WriteData_ToolDefinition(int number, double toolDiameter) {
  if (writer == nullptr || file == nullptr || number <= 0 || !std::isfinite(toolDiameter))
    return false;
  unsigned xInt = 0, xDec = 0, yInt = 0, yDec = 0;
  file->GetCurCoordFormat(xInt, xDec, yInt, yDec);
  bool ok = WriteToolNumber(number);
  ok = writer->WriteString("C", -1) && ok;
  // The added tenth of a step is too little to reach the next one: with four decimals 0.0394 goes
  // in as 0.03941 and still stands for 394 steps.
  ok = writer->WriteDouble(toolDiameter + 0.1 * ExcellonStep(xDec), true, xInt, xDec) && ok;
  return writer->WriteString("\r\n", 2) && ok;
}

bool CEXCELLON_Record_Tool::WriteData_ToolActivation(SVORN2DBaseEntity* entity,
                                                     SDllSaveOptions* options) {
  if (writer == nullptr || file == nullptr || entity == nullptr) return false;
  switch (entity->GetBaseEntityType()) {
    case BaseEntityCircle: return WriteData_ToolActivation_Circle(entity, options);
    case BaseEntityPolygon: return WriteData_ToolActivation_Polygon(entity, options);
    case BaseEntityObround: return WriteData_ToolActivation_Obround(entity, options);
    default: return true;
  }
}

bool CEXCELLON_Record_Tool::WriteData_ToolActivation_Circle(SVORN2DBaseEntity* entity,
                                                            SDllSaveOptions* options) {
  if (writer == nullptr || file == nullptr || entity == nullptr ||
      entity->GetBaseEntityType() != BaseEntityCircle)
    return false;
  auto* circle = static_cast<SVORN2DBaseCircle*>(entity);
  unsigned xInt = 0, xDec = 0, yInt = 0, yDec = 0;
  file->GetCurCoordFormat(xInt, xDec, yInt, yDec);
  // Turns coordinate steps into file units: with four decimals and a unit factor of 1, a radius of
  // 197 gives a drill of 0.0001 * 2 * 197 = 0.0394.
  const double scale = ExcellonStep(xDec) * ExcellonOutputUnits(options).factor;
  const double drill = ExcellonCircleDrill(*circle, scale, GerberTransformationInForce(options));
  double x = 0.0, y = 0.0;
  // The centre is read untransformed, hence the true passed to WriteHit, whereas the drill already
  // contains the scale of the transformation.
  if (!circle->GetXYCoords(0, x, y)) return false;
  return WriteHit(drill, x, y, true, options);
}

bool CEXCELLON_Record_Tool::WriteData_ToolActivation_Polygon(SVORN2DBaseEntity* entity,
                                                             SDllSaveOptions* options) {
  if (writer == nullptr || file == nullptr || entity == nullptr ||
      entity->GetBaseEntityType() != BaseEntityPolygon)
    return false;
  // Without the option a polygon is skipped with success, so it does not fail the save.
  if (options == nullptr || !options->squaresToDrills) return true;
  unsigned xInt = 0, xDec = 0, yInt = 0, yDec = 0;
  file->GetCurCoordFormat(xInt, xDec, yInt, yDec);
  const double scale = ExcellonStep(xDec) * ExcellonOutputUnits(options).factor;
  // A closed outline that is no square comes back with a drill of -1, which WriteHit passes over
  // with true.
  double drill = 0.0, cx = 0.0, cy = 0.0;
  if (!ExcellonSquareDrill(*static_cast<SVORN2DBasePolygon*>(entity), scale,
                           GerberTransformationInForce(options), drill, cx, cy))
    return false;
  // The box centre is already under the save transformation.
  return WriteHit(drill, cx, cy, false, options);
}

bool CEXCELLON_Record_Tool::WriteData_ToolActivation_Obround(SVORN2DBaseEntity* entity,
                                                             SDllSaveOptions* options) {
  if (writer == nullptr || file == nullptr || entity == nullptr ||
      entity->GetBaseEntityType() != BaseEntityObround)
    return false;
  unsigned xInt = 0, xDec = 0, yInt = 0, yDec = 0;
  file->GetCurCoordFormat(xInt, xDec, yInt, yDec);
  const double scale = ExcellonStep(xDec) * ExcellonOutputUnits(options).factor;
  double drill = 0.0, ends[4] = {};
  if (!ExcellonSlotDrill(*static_cast<SVORN2DBaseObround*>(entity), scale,
                         GerberTransformationInForce(options), drill, ends))
    return false;
  // Equal half axes give a reach of 0 in ExcellonSlotDrill, so both ends are the same point and an
  // exact compare is enough.
  if (ends[0] == ends[2] && ends[1] == ends[3]) return WriteHit(drill, ends[0], ends[1], true, options);
  return WriteHit(drill, ends[0], ends[1], true, options, ends + 2);
}

bool CEXCELLON_Record_Tool::WriteHit(double drill, double x, double y, bool transformed,
                                     SDllSaveOptions* options, double const* slotEnd) {
  // Zero and negative drills succeed without output; NaN and infinity fall through and are refused
  // by the quantising below. Lookup and conversion come before the first write, so a failure in
  // them leaves no stray tool change.
  if (!(drill > 0.0) && std::isfinite(drill)) return true;
  unsigned xInt = 0, xDec = 0, yInt = 0, yDec = 0;
  file->GetCurCoordFormat(xInt, xDec, yInt, yDec);
  double key = 0.0;
  int steps = 0;
  // Quantised in the same way as in the traverser's Collect, so the key can be looked up exactly,
  // provided the traverser's precision matches the file's X decimals. The step count is the second
  // try for a key that differs in its last bits.
  if (!ExcellonQuantiseDrill(drill, ExcellonStep(xDec), key, steps)) return false;
  auto const& byDiameter = file->GetMapExcellonDoubleDrillDiameterToId();
  auto const& bySteps = file->GetMapExcellonIntDrillDiameterToId();
  int number = 0;
  if (const auto it = byDiameter.find(key); it != byDiameter.end()) {
    number = it->second;
  } else if (const auto is = bySteps.find(steps); is != bySteps.end()) {
    number = is->second;
  } else {
    return false;
  }
  int out[4] = {};
  bool converted = false;
  {
    // The inner block ends the scope object straight after the conversions, before anything is
    // written. Both ends of a slot must convert, or neither is written.
    CGERBER_SaveTransformationScope scope(options);
    if (!transformed && options != nullptr) options->useTransformation = false;
    converted = file->ConvertOutputPoint(x, y, options, out[0], out[1]) &&
                (slotEnd == nullptr ||
                 file->ConvertOutputPoint(slotEnd[0], slotEnd[1], options, out[2], out[3]));
  }
  if (!converted) return false;
  bool ok = true;
  // The tool stays selected from hit to hit, so a T line is written only when the number changes;
  // the file object must be told, or the next hit would repeat it.
  if (number != file->GetCurToolID()) {
    ok = WriteToolNumber(number);
    ok = writer->WriteString("\r\n", 2) && ok;
    file->SetCurToolID(static_cast<short>(number));
  }
  if (slotEnd == nullptr)
    return writer->WriteCoords(out[0], out[1], GerberRecordCoordinates, true, 6, false, true) && ok;
  // The last argument is false here because G85 and the end point follow on the same line.
  ok = writer->WriteCoords(out[0], out[1], GerberRecordCoordinates, true, 6, false, false) && ok;
  ok = writer->WriteString("G85", 3) && ok;
  return writer->WriteCoords(out[2], out[3], GerberRecordCoordinates, true, 6, false, true) && ok;
}
