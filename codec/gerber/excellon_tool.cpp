#include "excellon_tool.h"

#include <cmath>
#include <cstdio>

#include "aperture.h"
#include "arc.h"
#include "excellon_records.h"
#include "gerber_file.h"
#include "gerber_parser.h"
#include "structure.h"

namespace {

// Tool numbers are kept as a short.
constexpr int kMaxToolNumber = 32767;

bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }

unsigned char CharAtCursor(CGERBER_Parser& p) {
  return p.At(static_cast<int>(p.GetCurOperBufPosition()));
}

// The end of the block or its line end.
bool AtLineEnd(CGERBER_Parser& p) {
  const int i = static_cast<int>(p.GetCurOperBufPosition());
  const unsigned char c = p.At(i);
  return i >= p.GetCurOperBufferSize() || c == '\r' || c == '\n' || c == 0;
}

// An integer, then optionally "." and at least one digit.
bool ReadIntWithFraction(CGERBER_Parser& p) {
  int value = 0;
  if (!p.ReadInt(value, -1, true)) return false;
  if (CharAtCursor(p) != '.') return true;
  unsigned i = p.GetCurOperBufPosition() + 1;
  const unsigned first = i;
  while (IsDigit(p.At(static_cast<int>(i)))) ++i;
  if (i == first) return false;
  p.SetCurOperBufPosition(i);
  return true;
}

bool IsHit(eGERBER_RECORDTYPE type) {
  return type == GerberRecordX || type == GerberRecordY || type == ExcellonRecordG01 ||
         type == ExcellonRecordG02 || type == ExcellonRecordG03;
}

}  // namespace

CEXCELLON_Record_Tool::~CEXCELLON_Record_Tool() {
  if (ownsEntities) ExcellonDeleteEntities(file, hitEntities);
}

bool CEXCELLON_Record_Tool::ReadData() {
  if (!CanRead()) return false;
  parser->GetRecordType(-1, true);
  const int stage = file->GetExcellonReadWriteStage();
  recordStage = stage == 0 || stage == 1 ? stage : 0;
  toolMode = file->GetExcellonToolMode();
  int value = 0;
  if (!parser->ReadInt(value, -1, true)) return false;
  // From 100 up the value is tool number and compensation index.
  const int number = value >= 100 ? value / 100 : value;
  if (number < 0 || number > kMaxToolNumber) return false;
  if (value >= 100) {
    hasCompensation = true;
    compensationIndex = value % 100;
  }
  toolNumber = number;
  file->SetCurToolID(static_cast<short>(toolNumber));
  while (!AtLineEnd(*parser)) {
    const unsigned char letter = CharAtCursor(*parser);
    parser->SetCurOperBufPosition(parser->GetCurOperBufPosition() + 1);
    if (!ReadParameter(letter)) return false;
  }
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
      if (!IsDigit(next) && next != '-') return true;
      if (!ReadIntWithFraction(*parser)) return false;
      hasDepth = true;
      return true;
    }
    default: return true;
  }
}

SVORN2DBaseEntity* CEXCELLON_Record_Tool::CreateBaseEntity_ToolDefinition() {
  if (file == nullptr || !std::isfinite(diameter) || diameter <= 0) return nullptr;
  unsigned xInt = 0, xDec = 0, yInt = 0, yDec = 0;
  file->GetCurCoordFormat(xInt, xDec, yInt, yDec);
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
  char name[16];
  std::snprintf(name, sizeof name, "T%d", toolNumber);
  aperture->CopyString(aperture->name, name);
  // The table keeps it (tool 0 is refused); the library or the file object deletes it later.
  if (!file->AddBaseAperture(toolNumber, aperture)) file->DeleteBaseEntity(a);
  return nullptr;
}

bool CEXCELLON_Record_Tool::AddChild(CGERBER_Record* child) {
  if (child == nullptr || !IsHit(child->GetRecordType())) return false;
  if (recordStage != 1) {
    recordStage = 1;
    file->SetExcellonReadWriteStage(1);
  }
  if (SVORN2DBaseEntity* e = child->CreateBaseEntity()) hitEntities.push_back(e);
  return false;
}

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
  SVORN2DBaseAperture* defined = toolNumber >= 0 ? file->GetBaseAperture(toolNumber) : nullptr;
  if (defined != nullptr) {
    // The tool owns its copy: the table's entity goes when the library is made.
    SVORN2DBaseEntity* copy = file->CopyBaseEntity(*defined, 3);
    tool->aperture = dynamic_cast<SVORN2DBaseAperture*>(copy);
    if (tool->aperture == nullptr && copy != nullptr) file->DeleteBaseEntity(copy);
    tool->ownsAperture = tool->aperture != nullptr;
  }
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
  if (!lastToolActivation || file->GetCurToolID() < 0) return;
  SGERBER_RecordInfo info;
  info.filePosition = record->filePosition;
  info.recordType = ExcellonRecordT;
  info.layerId = file->GetCurLayerID();
  auto* tool = new CEXCELLON_Record_Tool(info, record->parser, record->writer, file);
  tool->recordStage = 1;
  tool->toolMode = file->GetExcellonToolMode();
  tool->toolNumber = file->GetCurToolID();
  if (!parent->AddChild(tool)) {
    delete tool;
    return;
  }
  openParents.push_back(tool);
}
