/*
 * Turns one step-and-repeat block of a Gerber file into an array reference to a structure holding
 * the block's drawing. ReadData takes the counts and steps, AddChild then sorts the following
 * records into finished entities, records kept for later and drawing under the inherited aperture,
 * and CreateBaseEntity gathers all three into the structure. The entities vector carries the
 * drawing order, so earlier kept work is flushed into it before later drawing is appended. Steps
 * stay in file units until CreateBaseEntity scales them with the coordinate format current at that
 * time.
 */
#include "gerber_step_repeat.h"

#include <cmath>

#include "excellon_records.h"
#include "gerber_file.h"
#include "gerber_library.h"
#include "gerber_parser.h"
#include "gerber_region_records.h"
#include "reference.h"
#include "structure.h"

namespace {

// The library root at the top of the record's tree, or null (also for a record at the top).
CGERBER_Library* RootOf(CGERBER_Record& record) {
  CGERBER_Record* top = record.GetTopParent();
  if (top == &record || top->GetRecordType() != GerberRecordLibrary) return nullptr;
  return static_cast<CGERBER_Library*>(top);
}

// The length of count steps in coordinate steps of 10^-decimals file units; 0 when that is
// not finite.
double RunLength(int count, double step, unsigned decimals) {
  // Three columns at a step of 2.5 with four decimals give 3 * 2.5 * 10000 = 75000.
  const double run = count * step * std::pow(10.0, static_cast<double>(decimals));
  return std::isfinite(run) ? run : 0.0;
}

// These types are turned into entities on arrival and are not kept in childRecords.
bool IsDrawing(eGERBER_RECORDTYPE type) {
  switch (type) {
    case GerberRecordD03:
    case GerberRecordG01:
    case GerberRecordG02:
    case GerberRecordG03:
    case GerberRecordG10:
    case GerberRecordG11:
    case GerberRecordG12:
    case GerberRecordX:
    case GerberRecordY: return true;
    default: return false;
  }
}

}  // namespace

CGERBER_Record_StepAndRepeat::~CGERBER_Record_StepAndRepeat() {
  // The flag is cleared once the structure has taken the entities, so they are not deleted twice.
  if (ownsEntities) ExcellonDeleteEntities(file, entities);
  for (CGERBER_Record* r : childRecords) delete r;
}

bool CGERBER_Record_StepAndRepeat::ReadData() {
  if (!CanRead()) return false;
  parser->GetRecordType(-1, true);
  const int size = parser->GetCurOperBufferSize();
  // Letters may come in any order, and a repeated letter overwrites the earlier value.
  // X3Y2I5.0J4.0 gives 3 columns, 2 rows and steps of 5 and 4.
  for (int at = static_cast<int>(parser->GetCurOperBufPosition()); at < size;) {
    const unsigned char letter = parser->At(at);
    bool read = false;
    if (letter == 'X' || letter == 'Y') {
      int value = 0;
      read = parser->ReadInt(value, at + 1, true);
      if (read) (letter == 'X' ? repeatX : repeatY) = value;
    } else if (letter == 'I' || letter == 'J') {
      double value = 0.0;
      read = parser->ReadDouble(value, at + 1, true);
      // A step that is not finite (hundreds of digits) counts as 0.
      if (read) (letter == 'I' ? stepI : stepJ) = std::isfinite(value) ? value : 0.0;
    }
    // After a failed number the scan moves one character on, so the loop still ends.
    at = read ? static_cast<int>(parser->GetCurOperBufPosition()) : at + 1;
  }
  parser->SetCurOperBufPosition(static_cast<unsigned>(size));
  // Explicit zeros close a block just as a bare SR does, while X1Y1 without steps opens one.
  if (repeatX == 0 && repeatY == 0 && stepI == 0.0 && stepJ == 0.0) isClosing = 1;
  return true;
}

// True means childRecords now holds the child and the destructor will delete it; false means the
// child was not kept here.
bool CGERBER_Record_StepAndRepeat::AddChild(CGERBER_Record* child) {
  if (child == nullptr) return false;
  const eGERBER_RECORDTYPE type = child->GetRecordType();
  if (IsDrawing(type)) {
    // What was drawn before keeps its place: a region kept earlier becomes its polygons first.
    ProcessRecordsVector();
    // Only a code that names a defined aperture was selected (the file starts with none).
    if (!ownSelectSeen && file != nullptr &&
        file->GetBaseAperture(file->GetCurApertureCodeNumber()) != nullptr) {
      // Created only at the first drawing that needs it, so a block that starts with its own
      // select gets no extra tool.
      if (!inheritedAperture) {
        SGERBER_RecordInfo info;
        info.filePosition = filePosition;
        info.recordType = GerberRecordDnn;
        info.layerId = layerId;
        inheritedAperture =
            std::make_unique<CGERBER_Record_Dnn_ApertureDefinedByAD>(info, parser, writer, file);
        // Set directly, since this record has no text of its own to read.
        inheritedAperture->apertureCode = file->GetCurApertureCodeNumber();
      }
      inheritedAperture->AddChild(child);
      return false;
    }
    SVORN2DBaseEntity* e = child->CreateBaseEntity();
    if (e != nullptr) entities.push_back(e);
    return false;
  }
  switch (type) {
    case GerberRecordAD:
    // Called for its registering effect; the result is not drawing and is dropped.
    case GerberRecordAM: child->CreateBaseEntity(); break;
    case GerberRecordFS:
      if (CGERBER_Library* library = RootOf(*this)) library->ProcessApertureDefinitions();
      return false;
    case GerberRecordDnn:
    case GerberRecordG54:
      // From here on drawing goes straight to entities, even if the block selects the same code
      // again.
      ownSelectSeen = true;
      // The inherited drawing came before this record, so its tool must enter entities before the
      // record is kept.
      EndInheritedAperture();
      ProcessRecordsVector();
      break;
    case GerberRecordG36:
      EndInheritedAperture();
      ProcessRecordsVector();
      break;
    default: return false;
  }
  childRecords.push_back(child);
  child->parent = this;
  return true;
}

bool CGERBER_Record_StepAndRepeat::IsLastChild(CGERBER_Record* candidate) {
  if (candidate == nullptr) return false;
  switch (candidate->GetRecordType()) {
    case GerberRecordSR:
    case GerberRecordM00:
    case GerberRecordM02:
    case GerberRecordEOF: return true;
    default: return false;
  }
}

void CGERBER_Record_StepAndRepeat::EndInheritedAperture() {
  if (!inheritedAperture) return;
  SVORN2DBaseEntity* tool = inheritedAperture->CreateBaseEntity();
  if (tool != nullptr) entities.push_back(tool);
  // Dropping the record lets drawing after a region start a fresh one, which keeps the region
  // between the two tools.
  inheritedAperture.reset();
}

bool CGERBER_Record_StepAndRepeat::ProcessRecordsVector() {
  GerberProcessRecords(childRecords, entities);
  return true;
}

SVORN2DBaseEntity* CGERBER_Record_StepAndRepeat::CreateBaseEntity() {
  // Tested before the counts are raised to 1, after which a closing SR would no longer be
  // recognisable.
  if (repeatX == 0 && repeatY == 0 && stepI == 0.0 && stepJ == 0.0) return nullptr;
  if (file == nullptr) return nullptr;
  CGERBER_Library* library = RootOf(*this);
  if (library == nullptr) return nullptr;
  // A negative count would make an array that no walk draws.
  if (repeatX < 1) repeatX = 1;
  if (repeatY < 1) repeatY = 1;
  unsigned xInt = 0, xDec = 0, yInt = 0, yDec = 0;
  file->GetCurCoordFormat(xInt, xDec, yInt, yDec);
  // A step whose run is not finite counts as 0, before a missing step is taken from the other.
  if (RunLength(repeatX, stepI, xDec) == 0.0) stepI = 0.0;
  if (RunLength(repeatY, stepJ, yDec) == 0.0) stepJ = 0.0;
  // A missing step is borrowed from the other axis: I5 without J gives 5 in both directions. With
  // both at 0 all copies coincide.
  if (stepI != 0.0 && stepJ == 0.0) stepJ = stepI;
  if (stepI == 0.0) stepI = stepJ;
  EndInheritedAperture();
  ProcessRecordsVector();
  auto* structure = static_cast<SVORN2DBaseStructure*>(file->CreateBaseEntity(BaseEntityStructure));
  if (structure == nullptr) return nullptr;
  SVORN2DBaseEntity* s = structure;
  structure->referenced = true;
  structure->CopyString(structure->name, file->CreateUniqueNameForStepAndRepeat().c_str());
  // On failure ownsEntities is still true, so the entities remain the destructor's to delete.
  if (!ExcellonSetChildren(*file, *structure, entities)) {
    file->DeleteBaseEntity(s);
    return nullptr;
  }
  entities.clear();
  ownsEntities = false;
  if (!library->AddStructure(structure)) {
    file->DeleteBaseEntity(s);
    return nullptr;
  }
  auto* array =
      static_cast<SVORN2DBaseArrayReference*>(file->CreateBaseEntity(BaseEntityArrayReference));
  // The library already has the structure by now, so a failure from here on loses only the
  // reference.
  if (array == nullptr) return nullptr;
  array->referencedEntity = structure;
  array->CopyString(array->referenceName, structure->name);
  array->SetNumCols(repeatX);
  array->SetNumRows(repeatY);
  // Origin, end of the column run and end of the row run. Each run spans count steps, not count -
  // 1, because the write half divides by the count: 75000 over 3 columns gives back 25000.
  double points[6] = {0.0, 0.0, RunLength(repeatX, stepI, xDec), 0.0,
                      0.0, RunLength(repeatY, stepJ, yDec)};
  if (!array->SetXYCoords(6, points)) {
    SVORN2DBaseEntity* a = array;
    file->DeleteBaseEntity(a);
    return nullptr;
  }
  return array;
}
