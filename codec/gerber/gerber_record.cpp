#include "gerber_record.h"

#include <new>
#include <type_traits>

#include "entity.h"
#include "gerber_draw_records.h"
#include "gerber_file.h"
#include "gerber_mode_records.h"
#include "gerber_parameter_records.h"
#include "gerber_parser.h"
#include "point.h"

// ---- base

CGERBER_Record::CGERBER_Record() = default;

CGERBER_Record::CGERBER_Record(SGERBER_RecordInfo const& info, CGERBER_Parser* p,
                               CGERBER_Writer* w, CGERBER_File* f)
    : filePosition(info.filePosition),
      blockLength(info.blockLength),
      recordType(info.recordType),
      habitatType(info.habitatType),
      layerId(info.layerId),
      parser(p),
      writer(w),
      file(f) {}

CGERBER_Record::~CGERBER_Record() = default;

CGERBER_Record* CGERBER_Record::GetTopParent() {
  CGERBER_Record* top = this;
  while (top->parent != nullptr) top = top->parent;
  return top;
}

SVORN2DBaseEntity* CGERBER_Record::CreateEntityOnLayer(enumBaseEntityType type, int count,
                                                       int* values) {
  if (file == nullptr) return nullptr;
  SVORN2DBaseEntity* e = file->CreateBaseEntity(type);
  if (e == nullptr) return nullptr;
  if (!e->SetXYCoords(count, values)) {
    file->DeleteBaseEntity(e);
    return nullptr;
  }
  e->SetLayer(layerId);
  file->InsertEntityIntoLayer(e);
  return e;
}

SVORN2DBaseEntity* CGERBER_Record::CreateFlashPoint(int x, int y, bool dark) {
  int point[2] = {x, y};
  SVORN2DBaseEntity* e = CreateEntityOnLayer(BaseEntityPoint, 2, point);
  if (e != nullptr) static_cast<SVORN2DBasePoint*>(e)->SetAperturePolarity(dark);
  return e;
}

CGERBER_Record_EOF::~CGERBER_Record_EOF() = default;

// ---- creator

CGERBER_RecordCreator::CGERBER_RecordCreator(CGERBER_Parser* p, CGERBER_Writer* w,
                                             CGERBER_File* f)
    : parser(p), writer(w), file(f) {}

CGERBER_RecordCreator::~CGERBER_RecordCreator() = default;

bool CGERBER_RecordCreator::CreateRecordAndReadRecordData(CGERBER_Record*& record, bool& readOk) {
  record = nullptr;
  if (parser == nullptr || file == nullptr) return false;
  SGERBER_RecordInfo info;
  info.filePosition = parser->GetFilePosition();
  if (!parser->ReadLineIntoBuffer()) {
    info.recordType = GerberRecordEOF;
    info.habitatType = 3;
    record = new CGERBER_Record_EOF(info, parser, writer, file);
    return true;
  }
  if (parser->GetCurOperBufferSize() <= 0) return false;
  info.blockLength = static_cast<short>(parser->GetCurOperBufferSize());
  info.recordType = parser->GetRecordType(-1, false);
  info.habitatType = parser->GetHabitatType(info.recordType);
  switch (info.recordType) {
    case GerberRecordD01: file->SetExposure(GerberExposureOn); return true;
    case GerberRecordD02: file->SetExposure(GerberExposureOff); return true;
    default: break;
  }
  record = MakeReadRecord(info);
  if (record != nullptr) {
    readOk = record->ReadData();
    record->layerId = file->GetCurLayerID();
  }
  return true;
}

CGERBER_Record* CGERBER_RecordCreator::MakeReadRecord(SGERBER_RecordInfo const& info) {
  auto make = [&](auto* tag) -> CGERBER_Record* {
    using Record = std::remove_pointer_t<decltype(tag)>;
    return new Record(info, parser, writer, file);
  };
#define GERBER_READ(type, Class) \
  case type: return make(static_cast<Class*>(nullptr));
  switch (info.recordType) {
    GERBER_READ(GerberRecordAD, CGERBER_Record_ApertureDefinition)
    GERBER_READ(GerberRecordAM, CGERBER_Record_ApertureMacro)
    GERBER_READ(GerberRecordAS, CGERBER_Record_AxisSelect)
    GERBER_READ(GerberRecordFS, CGERBER_Record_FormatStatement)
    GERBER_READ(GerberRecordIF, CGERBER_Record_IncludeFile)
    GERBER_READ(GerberRecordIJ, CGERBER_Record_ImageJustify)
    GERBER_READ(GerberRecordIN, CGERBER_Record_ImageName)
    GERBER_READ(GerberRecordIO, CGERBER_Record_ImageOffset)
    GERBER_READ(GerberRecordIP, CGERBER_Record_ImagePolarity)
    GERBER_READ(GerberRecordIR, CGERBER_Record_ImageRotation)
    GERBER_READ(GerberRecordKO, CGERBER_Record_Knockout)
    GERBER_READ(GerberRecordLN, CGERBER_Record_LayerName)
    GERBER_READ(GerberRecordLP, CGERBER_Record_LayerPolarity)
    GERBER_READ(GerberRecordMI, CGERBER_Record_MirrorImage)
    GERBER_READ(GerberRecordMO, CGERBER_Record_Mode)
    GERBER_READ(GerberRecordOF, CGERBER_Record_Offset)
    GERBER_READ(GerberRecordPF, CGERBER_Record_PlotFilm)
    GERBER_READ(GerberRecordSF, CGERBER_Record_ScaleFactor)
    GERBER_READ(GerberRecordD03, CGERBER_Record_D03_FlashAperture)
    GERBER_READ(GerberRecordDnn, CGERBER_Record_Dnn_ApertureDefinedByAD)
    GERBER_READ(GerberRecordG00, CGERBER_Record_G00_Move)
    GERBER_READ(GerberRecordG01, CGERBER_Record_G01_LinearInterpolation1X)
    GERBER_READ(GerberRecordG04, CGERBER_Record_G04_IgnoreDataBlock)
    GERBER_READ(GerberRecordG10, CGERBER_Record_G10_LinearInterpolation10X)
    GERBER_READ(GerberRecordG11, CGERBER_Record_G11_LinearInterpolation01X)
    GERBER_READ(GerberRecordG12, CGERBER_Record_G12_LinearInterpolation001X)
    GERBER_READ(GerberRecordG54, CGERBER_Record_G54_ToolPrepare)
    GERBER_READ(GerberRecordG70, CGERBER_Record_G70_SpecifyInches)
    GERBER_READ(GerberRecordG71, CGERBER_Record_G71_SpecifyMillimeters)
    GERBER_READ(GerberRecordG74, CGERBER_Record_G74_Disable360CircularInterpolation)
    GERBER_READ(GerberRecordG75, CGERBER_Record_G75_Enable360CircularInterpolation)
    GERBER_READ(GerberRecordG90, CGERBER_Record_G90_SpecifyAbsoluteFormat)
    GERBER_READ(GerberRecordG91, CGERBER_Record_G91_SpecifyIncrementalFormat)
    GERBER_READ(GerberRecordM00, CGERBER_Record_M00_ProgramStop)
    GERBER_READ(GerberRecordM01, CGERBER_Record_M01_OptionalStop)
    GERBER_READ(GerberRecordM02, CGERBER_Record_M02_EndOfProgram)
    GERBER_READ(GerberRecordX, CGERBER_Record_XYCoord)
    GERBER_READ(GerberRecordY, CGERBER_Record_XYCoord)
    // Step and repeat (SR), circular interpolation (G02, G03) and regions (G36, G37) make no
    // record yet: such a block is dropped and the state stays as it was.
    default: return nullptr;
  }
#undef GERBER_READ
}
