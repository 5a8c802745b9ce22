#include "gerber_library.h"

#include <cmath>
#include <deque>
#include <memory>

#include "aperture.h"
#include "excellon_records.h"
#include "excellon_tool.h"
#include "gerber_draw_records.h"
#include "gerber_file.h"
#include "gerber_parser.h"
#include "gerber_region_records.h"
#include "structure.h"

namespace {

SGERBER_RecordInfo RootInfo() {
  SGERBER_RecordInfo info;
  info.recordType = GerberRecordLibrary;
  info.habitatType = 3;
  return info;
}

// Gives a container its children; false (nothing changed) when the array cannot be made.
template <class Container>
bool SetChildren(CGERBER_File& file, Container& container,
                 std::vector<SVORN2DBaseEntity*> const& children) {
  if (children.empty()) return true;
  const int n = static_cast<int>(children.size());
  SVORN2DBaseEntity** array = file.CreateArrayOfEntityPointers(n, BaseEntityStructure);
  if (array == nullptr) return false;
  for (int i = 0; i < n; ++i) array[i] = children[static_cast<size_t>(i)];
  container.children = array;
  container.numChildren = n;
  return true;
}

}  // namespace

CGERBER_Library::CGERBER_Library(CGERBER_Parser* p, CGERBER_Writer* w, CGERBER_File* f)
    : CGERBER_Record(RootInfo(), p, w, f) {}

CGERBER_Library::~CGERBER_Library() { RemoveAllChildren(); }

void CGERBER_Library::RemoveAllChildren() {
  for (CGERBER_Record* r : childRecords) delete r;
  childRecords.clear();
  for (SMadeTool& made : madeTools) {
    SVORN2DBaseEntity* e = made.tool;
    if (file != nullptr && e != nullptr) file->DeleteBaseEntity(e);
  }
  madeTools.clear();
  for (CGERBER_Record* r : polygonRecords) delete r;
  polygonRecords.clear();
  for (SVORN2DBaseEntity*& e : polygonEntities) {
    if (file != nullptr && e != nullptr) file->DeleteBaseEntity(e);
  }
  polygonEntities.clear();
  for (SVORN2DBaseStructure* s : structures) {
    SVORN2DBaseEntity* e = s;
    if (file != nullptr && e != nullptr) file->DeleteBaseEntity(e);
  }
  structures.clear();
}

void CGERBER_Library::MakeToolOfClosedSelect() {
  if (childRecords.empty() || childRecords.back() == nullptr || file == nullptr) return;
  CGERBER_Record* last = childRecords.back();
  const eGERBER_RECORDTYPE type = last->GetRecordType();
  if (type != GerberRecordDnn && type != GerberRecordG54) return;
  auto* select = static_cast<CGERBER_Record_Dnn_ApertureDefinedByAD*>(last);
  // The place comes first, so that a tool is never made without one.
  madeTools.push_back({nullptr, select->apertureCode});
  // The tool gets its aperture entity when the library is made: it is not looked up now.
  select->apertureCode = -1;
  auto* tool = static_cast<SVORN2DBaseTool*>(select->CreateBaseEntity());
  if (tool != nullptr) tool->aperture = nullptr;  // given when the library is made
  madeTools.back().tool = tool;
  if (select->entities.empty()) spareEntities.swap(select->entities);
  delete select;
  childRecords.back() = nullptr;
}

bool CGERBER_Library::AddChild(CGERBER_Record* child) {
  if (child == nullptr) return false;
  // The library is the innermost open record again, so a select kept last has been closed.
  MakeToolOfClosedSelect();
  switch (child->GetRecordType()) {
    case GerberRecordFS:
      // A format read after an aperture definition lets the definition make its entity.
      ProcessApertureDefinitions();
      return false;
    case GerberRecordG36:
      ProcessPolygonsVector();
      polygonRecords.push_back(child);
      child->parent = this;
      return true;
    case GerberRecordG37:
    case GerberRecordEOF: return false;
    case GerberRecordAD:
    case GerberRecordAM: child->CreateBaseEntity(); break;
    case GerberRecordDnn:
    case GerberRecordG54: {
      auto* select = static_cast<CGERBER_Record_Dnn_ApertureDefinedByAD*>(child);
      if (select->entities.empty()) select->entities.swap(spareEntities);
      break;
    }
    default: break;
  }
  // The region polygons met since the last other record keep their place before it.
  CreatePolygonSet();
  childRecords.push_back(child);
  child->parent = this;
  return true;
}

bool CGERBER_Library::ReleaseSpentChild(CGERBER_Record* child) {
  if (child == nullptr || childRecords.empty() || childRecords.back() != child || !child->IsSpent())
    return false;
  childRecords.pop_back();
  delete child;
  return true;
}

bool CGERBER_Library::IsLastChild(CGERBER_Record* candidate) {
  return candidate != nullptr && candidate->GetRecordType() == GerberRecordEOF;
}

bool CGERBER_Library::AddStructure(SVORN2DBaseStructure* structure) {
  if (structure == nullptr) return false;
  structures.push_back(structure);
  return true;
}

SVORN2DBaseStructure* CGERBER_Library::GetLastStructure() {
  return structures.empty() ? nullptr : structures.back();
}

bool CGERBER_Library::ProcessApertureDefinitions() {
  for (CGERBER_Record* r : childRecords) {
    if (r == nullptr) continue;
    const eGERBER_RECORDTYPE type = r->GetRecordType();
    if (type == GerberRecordAD || type == GerberRecordAM) r->CreateBaseEntity();
  }
  return true;
}

bool CGERBER_Library::ProcessPolygonsVector() {
  GerberProcessRecords(polygonRecords, polygonEntities);
  return true;
}

bool CGERBER_Library::CreatePolygonSet() {
  ProcessPolygonsVector();
  if (polygonEntities.empty()) return false;
  SGERBER_RecordInfo info;
  info.recordType = GerberRecordPolygonSet;
  info.habitatType = 3;
  auto* set = new CGERBER_PolygonSet(info, parser, writer, file);
  for (SVORN2DBaseEntity* e : polygonEntities) set->AddPolygon(e);
  polygonEntities.clear();
  childRecords.push_back(set);
  return true;
}

SVORN2DBaseEntity* CGERBER_Library::WrapInTool(SVORN2DBaseEntity* entity) {
  SVORN2DBaseEntity* tool = file->CreateBaseEntity(BaseEntityTool);
  if (tool == nullptr || !SetChildren(*file, *static_cast<SVORN2DBaseTool*>(tool), {entity})) {
    if (tool != nullptr) file->DeleteBaseEntity(tool);
    file->DeleteBaseEntity(entity);
    return nullptr;
  }
  return tool;
}

SVORN2DBaseEntity* CGERBER_Library::ApertureStructure(SVORN2DBaseEntity* aperture) {
  auto* structure = static_cast<SVORN2DBaseStructure*>(file->CreateBaseEntity(BaseEntityStructure));
  if (structure == nullptr || !SetChildren(*file, *structure, {aperture})) {
    SVORN2DBaseEntity* s = structure;
    if (s != nullptr) file->DeleteBaseEntity(s);
    file->DeleteBaseEntity(aperture);
    return nullptr;
  }
  structure->referenced = true;
  structure->CopyString(structure->name, static_cast<SVORN2DBaseAperture*>(aperture)->name);
  return structure;
}

SVORN2DBaseEntity* CGERBER_Library::CreateBaseEntity() {
  // A file of nothing but regions still gives their polygons.
  if (file == nullptr || (childRecords.empty() && polygonRecords.empty() && polygonEntities.empty()))
    return nullptr;
  std::vector<SVORN2DBaseEntity*> collected;
  collected.reserve(childRecords.size());
  size_t nextMade = 0;
  // The aperture entities of the codes met since the last record made its entity (which may
  // register an aperture): a board selects a handful of codes hundreds of thousands of times.
  struct SApertureOfCode {
    int code = -1;
    long long round = -1;
    SVORN2DBaseAperture* entity = nullptr;
  };
  SApertureOfCode apertureOfCode[64];
  long long round = 0;
  auto apertureOf = [&](int code) {
    SApertureOfCode& slot = apertureOfCode[static_cast<unsigned>(code) % 64];
    if (slot.code != code || slot.round != round) {
      slot.code = code;
      slot.round = round;
      slot.entity = file->GetBaseAperture(code);
    }
    return slot.entity;
  };
  for (CGERBER_Record* r : childRecords) {
    SVORN2DBaseEntity* e = nullptr;
    if (r != nullptr) {
      e = r->CreateBaseEntity();
      ++round;
    } else if (nextMade < madeTools.size()) {
      SMadeTool& made = madeTools[nextMade++];
      if (made.tool != nullptr && made.apertureCode >= 0)
        made.tool->aperture = apertureOf(made.apertureCode);
      e = made.tool;
      made.tool = nullptr;
    }
    if (e == nullptr) continue;
    const enumBaseEntityType type = e->GetBaseEntityType();
    if (type != BaseEntityStructure && type != BaseEntityTool) e = WrapInTool(e);
    if (e != nullptr) collected.push_back(e);
  }
  for (SVORN2DBaseStructure* s : structures) collected.push_back(s);
  structures.clear();
  // Regions still kept at the end: one tool of their polygons.
  ProcessPolygonsVector();
  if (!polygonEntities.empty()) {
    SVORN2DBaseEntity* tool = file->CreateBaseEntity(BaseEntityTool);
    if (tool != nullptr && SetChildren(*file, *static_cast<SVORN2DBaseTool*>(tool), polygonEntities)) {
      collected.push_back(tool);
      polygonEntities.clear();
    } else if (tool != nullptr) {
      file->DeleteBaseEntity(tool);
    }
  }
  // Every aperture entity, current ones in code order and then the retired ones, becomes a
  // static structure; the library takes them out of the tables. An Excellon file keeps none.
  const bool excellon = file->GetFileType() == FileLoaderTypeExcellon;
  std::vector<SVORN2DBaseEntity*> apertureEntities;
  for (auto& [code, entity] : file->GetBaseApertures()) {
    if (entity != nullptr) apertureEntities.push_back(entity);
  }
  file->GetBaseApertures().clear();
  for (SVORN2DBaseAperture* entity : file->GetRetiredBaseApertures()) {
    if (entity != nullptr) apertureEntities.push_back(entity);
  }
  file->GetRetiredBaseApertures().clear();
  for (SVORN2DBaseEntity* aperture : apertureEntities) {
    if (excellon) {
      file->DeleteBaseEntity(aperture);
      continue;
    }
    if (SVORN2DBaseEntity* s = ApertureStructure(aperture)) collected.push_back(s);
  }
  if (collected.empty()) return nullptr;
  auto* library = static_cast<SVORN2DBaseLibrary*>(file->CreateBaseEntity(BaseEntityLibrary));
  if (library == nullptr || !SetChildren(*file, *library, collected)) {
    SVORN2DBaseEntity* l = library;
    if (l != nullptr) file->DeleteBaseEntity(l);
    for (SVORN2DBaseEntity* e : collected) file->DeleteBaseEntity(e);
    return nullptr;
  }
  library->CopyString(library->name, file->GetFullFileName().c_str());
  unsigned xInt = 0, xDec = 0, yInt = 0, yDec = 0;
  file->GetCurCoordFormat(xInt, xDec, yInt, yDec);
  const double step = std::pow(10.0, -static_cast<double>(xDec));
  library->userUnit = step;
  library->metersPerUnit = step * (file->GetUnitInch() ? 0.0254 : 0.001);
  file->InsertEntityIntoLayer(library);
  return library;
}

// ---- the read driver

bool CGERBER_File::ReadFile() {
  isReading = true;
  if (parser == nullptr && !OpenParser()) return false;
  CGERBER_Parser* p = GetParser();
  std::deque<CGERBER_Record*> stack;
  auto* root = new CGERBER_Library(p, GetWriter(), this);
  stack.push_back(root);
  int lastPercent = -1;
  const int64_t size = p->GetStreamSizeGuess();
  const int64_t questionStep = size > 200 ? size / 200 : 1;
  int64_t nextQuestion = 0;
  p->SetFilePosition(0);
  if (applicationInterface != nullptr) applicationInterface->StartReadingFile(fullFileName.c_str());
  // A later file of the same document keeps the units the first one gave.
  const bool firstFile = applicationInterface == nullptr || applicationInterface->GetNumFiles() <= 1;
  std::unique_ptr<CGERBER_RecordCreator> creator;
  if (fileType == FileLoaderTypeGerber) {
    creator = std::make_unique<CGERBER_RecordCreator>(p, GetWriter(), this);
    p->SetReadMode(GerberReadModeGerber);
    SetDefaults_GERBER();
  } else if (fileType == FileLoaderTypeExcellon) {
    creator = std::make_unique<CEXCELLON_RecordCreator>(p, GetWriter(), this);
    p->SetReadMode(GerberReadModeExcellon);
    SetDefaults_EXCELLON();
  } else {
    p->SetReadMode(GerberReadModeNone);
    delete stack.back();
    return false;
  }
  CEXCELLON_HitGatherer hits(this);
  // The buffer's share of the input stays within 0..100 also for gzip and empty files. On
  // gzip input asking it costs a system call, so it is asked again only after another
  // two-hundredth of the size has been read.
  auto progress = [&](int64_t position) {
    if (position < nextQuestion) return;
    nextQuestion = position + questionStep;
    const int percent = p->GetReadProgressPercent();
    if (percent > lastPercent && applicationInterface != nullptr) {
      applicationInterface->SetReadingStatus(percent);
      lastPercent = percent;
    }
  };
  // Most blocks of a Gerber file are plain blocks (coordinates, D codes): they are read
  // straight from the buffer. A coordinate block drawing with the selected aperture makes its
  // entity at once and leaves nothing kept, so one record serves all of them.
  std::unique_ptr<CGERBER_Record_XYCoord> selectDraw;
  SGERBER_PlainBlock plain;
  if (fileType == FileLoaderTypeGerber) {
    SGERBER_RecordInfo info;
    info.recordType = GerberRecordX;
    selectDraw = std::make_unique<CGERBER_Record_XYCoord>(info, p, GetWriter(), this);
  }
  // The reading stops at the first allocation that fails.
  while (!OutOfMemory()) {
    CGERBER_Record* record = nullptr;
    bool madePlain = false;
    if (selectDraw != nullptr && !stack.empty() && p->PeekPlainBlock(plain)) {
      CGERBER_Record* top = stack.back();
      const eGERBER_RECORDTYPE topType = top->GetRecordType();
      const unsigned char first = plain.words[0].letter;
      if ((topType == GerberRecordDnn || topType == GerberRecordG54) &&
          (first == 'X' || first == 'Y')) {
        if (selectDraw->ReadPlainBlock_GERBER(plain)) {
          progress(selectDraw->filePosition);
          top->AddChild(selectDraw.get());
          continue;
        }
      } else if (creator->CreateRecordOfPlainBlock(plain, record)) {
        if (record == nullptr) continue;
        madePlain = true;
      }
    }
    if (!madePlain) {
      bool readOk = false;
      if (!creator->CreateRecordAndReadRecordData(record, readOk)) {
        delete record;
        break;
      }
      if (record == nullptr) continue;
    }
    progress(record->filePosition);
    hits.BeforeOffer(stack, record);
    bool taken = !stack.empty() && stack.back()->AddChild(record);
    while (!stack.empty() && stack.back()->IsLastChild(record)) {
      CGERBER_Record* closing = stack.back();
      stack.pop_back();
      if (closing->parent == nullptr) {
        // A region that no parent kept gives each of its polygons to the document.
        std::vector<SVORN2DBaseEntity*> made;
        GerberAppendEntities(closing, made);
        for (SVORN2DBaseEntity* entity : made) {
          if (applicationInterface == nullptr ||
              !applicationInterface->AddEntity(entity, VORNEntityCategoryMain))
            DeleteBaseEntity(entity);
        }
        delete closing;
      }
      if (!stack.empty() && stack.back()->AddChild(record)) taken = true;
    }
    if (record->IsParentType()) {
      stack.push_back(record);
    } else if (record->GetRecordType() == GerberRecordEOF) {
      if (!taken) delete record;
      break;
    } else if (!taken) {
      delete record;
    } else if (record->parent == root && fileType == FileLoaderTypeGerber) {
      root->ReleaseSpentChild(record);
    }
  }
  creator.reset();
  if (applicationInterface != nullptr) {
    if (firstFile) {
      const double factor = GetUnitInch() ? 0.0254 : 0.001;
      applicationInterface->SetUnit(VORNUnitMetersPerUnit,
                                    applicationInterface->GetUnit(VORNUnitUser) * factor, true);
    }
    applicationInterface->EndReadingFile(false);
  }
  // Records still open were not closed by the end of the file; a record with a parent belongs
  // to that parent. Children lie above their parents, so each is looked at before its parent
  // may free it.
  for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
    if ((*it)->parent == nullptr) delete *it;
  }
  return true;
}
