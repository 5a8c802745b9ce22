// The write side of the Gerber record creator: one writer record per entity, by its type, and
// the fixed records of the head and the end.

#include <memory>

#include "container_guard.h"
#include "gerber_draw_records.h"
#include "gerber_file.h"
#include "gerber_flash_cache.h"
#include "gerber_library.h"
#include "gerber_mode_records.h"
#include "gerber_parameter_records.h"
#include "gerber_arc_records.h"
#include "gerber_region_records.h"
#include "gerber_step_repeat.h"
#include "gerber_shape_writers.h"
#include "structure.h"

// Only the type differs between write infos. The position, habitat and layer hold -1 and the
// length 0, as the record comes from no block of an input file.
SGERBER_RecordInfo CGERBER_RecordCreator::WriteInfo(eGERBER_RECORDTYPE type) {
  SGERBER_RecordInfo info;
  info.filePosition = -1;
  info.blockLength = 0;
  info.recordType = type;
  info.habitatType = -1;
  info.layerId = -1;
  return info;
}

// The caller owns the record it gets. Null means the type has no writer record; that includes
// structures and tools, which the creator must take apart into their children before it comes
// here.
CGERBER_Record* CGERBER_RecordCreator::MakeWriteRecord(enumBaseEntityType entityType) {
  // The tag is a null pointer that only carries the record class into the lambda as a type. It is
  // never dereferenced; remove_pointer_t gets the class back from it.
  auto make = [this](auto* tag, eGERBER_RECORDTYPE type) -> CGERBER_Record* {
    using Record = std::remove_pointer_t<decltype(tag)>;
    return new Record(WriteInfo(type), parser, writer, file);
  };
// Each use expands to a case label with its own return, so the table needs no break and cannot
// fall through.
#define GERBER_WRITE(entity, Class, type) \
  case entity: return make(static_cast<Class*>(nullptr), type);
  switch (entityType) {
    GERBER_WRITE(BaseEntityArc, CGERBER_Record_CircularInterpolation, GerberRecordG03)
    GERBER_WRITE(BaseEntityCircle, CGERBER_Record_CircularInterpolation, GerberRecordG03)
    GERBER_WRITE(BaseEntityEllipse, CGERBER_Ellipse, GerberRecordEllipse)
    GERBER_WRITE(BaseEntityEllipticArc, CGERBER_Ellipse, GerberRecordEllipticArc)
    GERBER_WRITE(BaseEntityPoint, CGERBER_Point, GerberRecordPoint)
    GERBER_WRITE(BaseEntityPolygon, CGERBER_Record_G36_TurnOnPolygonAreaFill, GerberRecordG36)
    GERBER_WRITE(BaseEntityPolyline, CGERBER_Record_LinearInterpolation, GerberRecordG01)
    GERBER_WRITE(BaseEntityObround, CGERBER_Obround, GerberRecordObround)
    GERBER_WRITE(BaseEntityOval, CGERBER_Oval, GerberRecordOval)
    GERBER_WRITE(BaseEntityText, CGERBER_Text, GerberRecordText)
    GERBER_WRITE(BaseEntityAperture, CGERBER_Record_D03_FlashAperture, GerberRecordD03)
    GERBER_WRITE(BaseEntityArrayReference, CGERBER_Record_StepAndRepeat, GerberRecordSR)
    GERBER_WRITE(BaseEntityEntityReference, CGERBER_Record_StepAndRepeat, GerberRecordSR)
    case BaseEntityLibrary: return new CGERBER_Library(parser, writer, file);
    // The caller turns this null into a false answer before any line of the entity is written.
    default: return nullptr;
  }
#undef GERBER_WRITE
}

// The recursive entry for entities: containers are unfolded here, everything else goes to one
// writer record. False also means that the filter left the entity out, so a caller cannot tell
// that from a failed write.
bool CGERBER_RecordCreator::CreateRecordAndWriteRecordData(SVORN2DBaseEntity* entity,
                                                           SDllSaveOptions* options) {
  if (entity == nullptr || writer == nullptr) return false;
  if (file != nullptr && !file->ApplyFilter(entity)) return false;
  const enumBaseEntityType type = static_cast<enumBaseEntityType>(entity->GetBaseEntityType());
  if (type == BaseEntityStructure || type == BaseEntityTool) {
    // A structure in the content of another (the block of a step and repeat holds the tools
    // of its apertures) is written as its children.
    CVORNContainerGuard guard(entity);
    // A refused container is answered with false and none of its children are written. The guard
    // lives until the return below, so containers met among the children are opened inside this
    // one.
    if (!guard.IsOpen()) return false;
    // Must come after the guard has opened: the recorded depth is later added to the number of
    // open containers in GerberWriteFlashedAperture.
    if (file != nullptr) file->FlashCache().NoteDepth();
    auto* structure = static_cast<SVORN2DBaseStructure*>(entity);
    bool ok = true;
    for (int i = 0; structure->children != nullptr && i < structure->numChildren; ++i) {
      // The call stands left of &&, so a failed child does not stop its siblings from being
      // written. Null children are skipped, and a container without children answers true.
      if (structure->children[i] != nullptr)
        ok = CreateRecordAndWriteRecordData(structure->children[i], options) && ok;
    }
    return ok;
  }
  // The record is made first, so that an entity of an unsupported type leaves no layer name behind
  // in the output.
  std::unique_ptr<CGERBER_Record> record(MakeWriteRecord(type));
  if (record == nullptr) return false;
  CGERBER_Record_LayerName layerChange(WriteInfo(GerberRecordLN), parser, writer, file);
  // The layer name has to come out ahead of the entity it applies to. Its answer is dropped and
  // does not fail the entity; ReplayFlash repeats this step in the same way.
  layerChange.WriteData(entity, options);
  return record->WriteData(entity, options);
}

// The overload for records chosen by record type instead of by entity. The head and the end pass a
// null entity, which skips the filter and goes on to WriteData as null.
bool CGERBER_RecordCreator::CreateRecordAndWriteRecordData(eGERBER_RECORDTYPE type,
                                                           SVORN2DBaseEntity* entity,
                                                           SDllSaveOptions* options) {
  if (writer == nullptr) return false;
  if (file != nullptr && entity != nullptr && !file->ApplyFilter(entity)) return false;
  std::unique_ptr<CGERBER_Record> record;
  const SGERBER_RecordInfo info = WriteInfo(type);
  switch (type) {
    case GerberRecordFS:
      record = std::make_unique<CGERBER_Record_FormatStatement>(info, parser, writer, file);
      break;
    case GerberRecordMO:
      record = std::make_unique<CGERBER_Record_Mode>(info, parser, writer, file);
      break;
    case GerberRecordM02:
      record = std::make_unique<CGERBER_Record_M02_EndOfProgram>(info, parser, writer, file);
      break;
    case GerberRecordDefaultAperture:
      record = std::make_unique<CGERBER_Record_ApertureDefinition>(info, parser, writer, file);
      break;
    // Types outside this short list are refused here; drawing records are reached through the
    // entity overload.
    default: return false;
  }
  return record->WriteData(entity, options);
}
