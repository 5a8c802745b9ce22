#include "gdsii_file.h"

#include <cstdio>
#include <memory>
#include <new>
#include <vector>

#include "gdsii_library_records.h"
#include "gdsii_parallel_read.h"
#include "gdsii_record.h"
#include "layer_info.h"
#include "reference.h"
#include "saturate.h"
#include "save_input.h"
#include "structure.h"

// ---- traverser

CGDSII_DecoderTraverser::CGDSII_DecoderTraverser() : CVORNDecoderTraverser(nullptr, nullptr) {}

CGDSII_DecoderTraverser::~CGDSII_DecoderTraverser() = default;

bool CGDSII_DecoderTraverser::IsNamedUnresolvedReference(SVORN2DBaseEntity* entity) {
  auto* reference = dynamic_cast<SVORN2DBaseReference*>(entity);
  return reference != nullptr && reference->referencedEntity == nullptr &&
         reference->referenceName != nullptr && reference->referenceName[0] != '\0';
}

bool CGDSII_DecoderTraverser::CountAsContent(SVORNTraversalResult& R) {
  R.numEntities += 1;
  R.found = true;
  return true;
}

bool CGDSII_DecoderTraverser::TraverseEntity_ArrayReference(SVORNTraversalResult& R,
                                                           SVORN2DBaseEntity* entity, T* t) {
  if (IsNamedUnresolvedReference(entity)) return CountAsContent(R);
  return CVORNDecoderTraverser::TraverseEntity_ArrayReference(R, entity, t);
}

bool CGDSII_DecoderTraverser::TraverseEntity_EntityReference(SVORNTraversalResult& R,
                                                            SVORN2DBaseEntity* entity, T* t) {
  if (IsNamedUnresolvedReference(entity)) return CountAsContent(R);
  return CVORNDecoderTraverser::TraverseEntity_EntityReference(R, entity, t);
}

// ---- file

CGDSII_File::CGDSII_File(std::string const& name, CVORNBaseApplicationInterface* document)
    : gdsiiFileName(name) {
  fileName = gdsiiFileName.c_str();
  applicationInterface = document;
}

CGDSII_File::~CGDSII_File() {
  CloseParser();
  CloseWriter();
}

bool CGDSII_File::OpenParser() {
  CloseParser();
  if (gdsiiFileName.empty()) return false;
  auto* opened = new (std::nothrow) CGDSII_Parser(gdsiiFileName);
  if (opened == nullptr) return false;
  parser = opened;
  if (!opened->OpenFile()) {
    CloseParser();
    return false;
  }
  return true;
}

bool CGDSII_File::OpenWriter(enumCompression compression, long long sizeGuess) {
  CloseWriter();
  if (gdsiiFileName.empty()) return false;
  const enumWriterBufferStreamType type = compression == CompressionGzip ? WriterBufferStreamGzip
                                          : compression == CompressionDiscard
                                              ? WriterBufferStreamDiscard
                                              : WriterBufferStreamFile;
  auto* opened = new (std::nothrow) CGDSII_Writer(gdsiiFileName, sizeGuess, type);
  if (opened == nullptr) return false;
  writer = opened;
  opened->SetOutputDescriptor(outputDescriptor);
  if (!opened->OpenFile()) {
    CloseWriter();
    return false;
  }
  return true;
}

bool CGDSII_File::CheckFile() {
  if (parser == nullptr && !OpenParser()) return false;
  CGDSII_Parser* p = GetParser();
  if (p == nullptr) return false;
  const unsigned short length = p->GetWORD();
  const unsigned char type = p->GetBYTE();
  const unsigned char dataType = p->GetBYTE();
  return length == 6 && type == 0 && dataType == 2;
}

namespace {

// The share of the file read before the record at the current position: the record position
// over the size, bounded by the buffer's progress, which counts compressed bytes for gzip data
// (whose positions run past the compressed size) and so stays within 0..100. Asking the buffer
// costs a system call on gzip input, so it is asked again only after a two-hundredth of the
// size has been read; between two questions the last answer bounds the share.
class CProgress {
 public:
  explicit CProgress(CGDSII_Parser& p)
      : parser(p), size(static_cast<double>(p.GetStreamSizeGuess())) {
    question = size > 200.0 ? static_cast<long long>(size / 200.0) : 1;
    look = size > 1000.0 ? static_cast<long long>(size / 1000.0) : 1;
  }

  // The share before the record at the current position; -1 when there is none to give. It
  // is worked out again only every thousandth of the size, which still gives every whole
  // percentage, at most a few records late.
  int At() { return At(parser.GetFilePosition()); }
  // The same for a position up to which everything has been read.
  int At(long long position) {
    if (position < nextLook) return share;
    nextLook = position + look;
    if (position >= nextQuestion) {
      consumed = parser.GetReadProgressPercent();
      nextQuestion = position + question;
    }
    if (consumed < 0 || !(size > 0.0)) return share = consumed;
    int32_t byPosition = 0;
    VORNTruncateToInt32(100.0 * static_cast<double>(position) / size, byPosition);
    return share = byPosition < consumed ? byPosition : consumed;
  }

 private:
  CGDSII_Parser& parser;
  double size;
  long long question;
  long long look;
  long long nextQuestion = 0;
  long long nextLook = 0;
  int consumed = -1;
  int share = -1;
};

// Whether a BGNSTR header is at the parser's position, which stays where it was.
bool IsStructureNext(CGDSII_Parser& parser) {
  const long long position = parser.GetFilePosition();
  unsigned short length = 0;
  unsigned char type = 0;
  unsigned char dataType = 0;
  parser.GetRecordHeader(length, type, dataType);
  parser.SetFilePosition(position);
  return length >= 4 && type == GDSII_BGNSTR;
}

}  // namespace

bool CGDSII_File::ReadFile() {
  if (parser == nullptr && !OpenParser()) return false;
  CGDSII_Parser* p = GetParser();
  if (p == nullptr || applicationInterface == nullptr) return false;
  int lastPercent = -1;
  p->SetFilePosition(0);
  applicationInterface->StartReadingFile(gdsiiFileName.c_str());

  // The records of this reading come from its pools, all freed before the call returns: the
  // file's thread's first, then the workers' (held by the parallel reader); both are declared
  // before the open records, which are deleted first.
  CGDSII_RecordPool pool;
  CGDSII_ParallelReader parallel(*this, pool);
  const bool parallelWorthIt = parallel.IsWorthIt();
  CGDSII_RecordCreator creator(p, nullptr, this);
  creator.pool = &pool;
  std::vector<CGDSII_Record*> open;  // the open parents; the last is the current one
  CGDSII_Record* record = nullptr;
  CProgress progress(*p);
  auto reached = [&](long long position) {
    const int percent = progress.At(position);
    if (percent > lastPercent) {
      applicationInterface->SetReadingStatus(percent);
      lastPercent = percent;
    }
  };
  // Memory that runs out ends the reading where it is, as the end of the data does: what was
  // read completely stays, the open records make nothing.
  try {
    for (;;) {
      // Between the structures of a large file, the run of structures that follows is read on
      // several threads; false when memory ran out there.
      if (parallelWorthIt && open.size() == 1 && open.back()->GetRecordType() == GDSII_BGNLIB &&
          IsStructureNext(*p) &&
          !parallel.ReadStructures(*static_cast<CGDSII_Record_BGNLIB*>(open.back()), reached)) {
        break;
      }
      const int percent = progress.At();
      if (!creator.CreateRecordAndReadRecordData(record)) break;
      if (record == nullptr) continue;
      if (percent > lastPercent) {
        applicationInterface->SetReadingStatus(percent);
        lastPercent = percent;
      }
      // From here the record belongs to the open records: forgotten here first, so that no
      // failure deletes it a second time. A closed parent with a parent of its own is turned
      // into its entity by that parent.
      CGDSII_Record* current = record;
      record = nullptr;
      const bool filed = GDSIIFileRecord(open, current, [&](CGDSII_Record* closed) {
        SVORNBaseEntity* entity = closed->CreateBaseEntity();
        if (entity != nullptr && !applicationInterface->AddEntity(entity, VORNEntityCategoryMain))
          applicationInterface->DeleteBaseEntity(entity);
        delete closed;
      });
      if (!filed) break;
    }
  } catch (...) {
  }
  delete record;
  applicationInterface->EndReadingFile(false);
  GDSIIDeleteOpenRecords(open);
  return true;
}

double CGDSII_File::GetUnit(eVORNUnitType type) {
  return applicationInterface != nullptr ? applicationInterface->GetUnit(type) : 1.0;
}

void CGDSII_File::SetCoordFormat(short digits, short decimalDigits) {
  integerDigits = digits;
  decimals = decimalDigits;
  if (applicationInterface != nullptr)
    applicationInterface->SetCoordFormat2D(digits, decimalDigits, false);
}

bool CGDSII_File::GetCoordFormat(short& digits, short& decimalDigits) const {
  digits = integerDigits;
  decimalDigits = decimals;
  return true;
}

bool CGDSII_File::IsToWriteStructure(SVORN2DBaseEntity* entity) {
  if (entity == nullptr) return false;
  if (entity->GetBaseEntityType() != BaseEntityStructure) return true;
  auto* structure = dynamic_cast<SVORN2DBaseStructure*>(entity);
  if (structure == nullptr) return true;
  return traverser.IsToWriteStructure(structure, 0);
}

bool CGDSII_File::ApplyFilter(SVORN2DBaseEntity* entity) {
  if (entity == nullptr || !traverser.filter.layerFilter) return true;
  const auto it = traverser.filter.layerVisibility.find(entity->qlnLayerId);
  return it == traverser.filter.layerVisibility.end() || it->second;
}

namespace {

bool HasActiveLayerMap(SDllSaveOptions const* options) {
  return options != nullptr && options->partialParams.layerMapActive &&
         options->partialParams.layers != nullptr && options->partialParams.targetLayers != nullptr;
}

}  // namespace

bool CGDSII_File::GenerateQLNLayerToLayerMap(SDllSaveOptions* options) {
  if (!HasActiveLayerMap(options)) return false;
  layerMap.clear();
  SSavePartiallyParams const& params = options->partialParams;
  for (int i = 0; i < params.layerCount; ++i) {
    CVORNLayerInfo const* info = params.layers[i];
    if (info == nullptr || info->index < 0 || params.targetLayers[i] < 0) continue;
    layerMap[info->index] = params.targetLayers[i];
  }
  return true;
}

short CGDSII_File::GenerateLayer(SVORN2DBaseEntity* entity, SDllSaveOptions* options) {
  if (entity == nullptr) return 0;
  if (HasActiveLayerMap(options) && entity->qlnLayerId >= 0) {
    const auto it = layerMap.find(entity->qlnLayerId);
    if (it != layerMap.end() && it->second >= 0) return it->second;
  }
  return entity->layer >= 0 ? entity->layer : 0;
}

short CGDSII_File::GetLayerDatatype(SVORN2DBaseEntity* entity) {
  if (entity == nullptr || entity->qlnLayerId < 0) return 0;
  if (!layerDatatypesCollected) {
    layerDatatypesCollected = true;
    const int n = applicationInterface != nullptr ? applicationInterface->GetNumLayers(0) : 0;
    if (n > 0) {
      std::vector<std::unique_ptr<CVORNLayerInfo>> records;
      std::vector<CVORNLayerInfo*> pointers;
      try {
        for (int i = 0; i < n; ++i) {
          records.push_back(std::make_unique<CVORNLayerInfo>());
          records.back()->index = -1;  // a record left unfilled
          pointers.push_back(records.back().get());
        }
        if (applicationInterface->GetLayerInfos(static_cast<short>(n), pointers.data(), false, 0)) {
          for (CVORNLayerInfo const* info : pointers) {
            if (info->index >= 0) layerDatatypes[info->index] = info->datatype;
          }
        }
      } catch (...) {
        layerDatatypes.clear();
      }
    }
  }
  const auto it = layerDatatypes.find(entity->qlnLayerId);
  return it != layerDatatypes.end() ? it->second : 0;
}

void CGDSII_File::CollectUsedNames() {
  usedNamesCollected = true;
  if (applicationInterface == nullptr) return;
  const int n = applicationInterface->GetNumEntities(VORNEntityCategoryMain);
  if (n <= 0) return;
  std::vector<SVORNBaseEntity*> list(static_cast<size_t>(n), nullptr);
  if (!applicationInterface->GetEntities(n, list.data(), VORNEntityCategoryMain)) return;
  auto note = [this](SVORNBaseEntity* e) {
    auto* s = dynamic_cast<SVORN2DBaseStructure*>(e);
    if (s != nullptr && s->name != nullptr) usedNames.insert(s->name);
  };
  for (SVORNBaseEntity* e : list) {
    note(e);
    auto* library = dynamic_cast<SVORN2DBaseLibrary*>(e);
    if (library == nullptr || library->numChildren <= 0 || library->children == nullptr) continue;
    for (int i = 0; i < library->numChildren; ++i) note(library->children[i]);
  }
}

std::string CGDSII_File::CreateStructureName(SVORN2DBaseStructure* structure) {
  if (structure == nullptr) return std::string();
  const auto known = structureNames.find(structure);
  if (known != structureNames.end()) return known->second;
  if (!usedNamesCollected) CollectUsedNames();
  char text[32];
  do {
    std::snprintf(text, sizeof text, "STRUCTURE_%d", nextStructureNumber++);
  } while (usedNames.count(text) != 0);
  usedNames.insert(text);
  structureNames[structure] = text;
  return text;
}

void CGDSII_File::Report(SDllSaveOptions* options, int code, SVORN2DBaseEntity* entity) {
  if (options == nullptr || options->callback == nullptr) return;
  for (auto it = temporaries.rbegin(); it != temporaries.rend(); ++it) {
    if (it->first == entity) entity = it->second;
  }
  options->callback->Report(options->reportContext, code, entity);
}

void CGDSII_File::BeginTemporary(SVORN2DBaseEntity* temporary, SVORN2DBaseEntity* source) {
  try {
    temporaries.emplace_back(temporary, source);
  } catch (...) {
    // Without the note a report names the temporary; nothing else changes.
  }
}

void CGDSII_File::EndTemporary(SVORN2DBaseEntity* temporary) {
  if (!temporaries.empty() && temporaries.back().first == temporary) temporaries.pop_back();
}

// ---- whole-file writing

bool CGDSII_File::CheckSaveInput(SDllSaveOptions* options) {
  if (options == nullptr || applicationInterface == nullptr) return false;
  std::vector<SVORNBaseEntity*> list;
  if (options->savePartially) {
    if (options->partialParams.entityCount >= 1 && options->partialParams.entities != nullptr) {
      list.assign(options->partialParams.entities,
                  options->partialParams.entities + options->partialParams.entityCount);
      return OutputFits(list, options);
    }
    return DECODERFetchMainList(applicationInterface, list) && OutputFits(list, options);
  }
  if (!DECODERFetchMainList(applicationInterface, list)) return false;
  if (DECODEROnlyLibrary(list) != nullptr) return OutputFits(list, options);
  traverser.SetReportTool(options->reportContext, options->callback);
  traverser.Traverse(static_cast<int>(list.size()), list.data(), nullptr);
  traverser.CompleteReport();
  return false;
}

bool CGDSII_File::WriteFile(SDllSaveOptions* options) {
  if (writer == nullptr || applicationInterface == nullptr) return false;
  GenerateQLNLayerToLayerMap(options);
  if (options != nullptr && options->savePartially) return WriteFilePartially(options);
  if (options != nullptr) traverser.SetReportTool(options->reportContext, options->callback);
  std::vector<SVORNBaseEntity*> list;
  if (!DECODERFetchMainList(applicationInterface, list)) return false;
  // A walk that could not reach every structure (nesting cap) fails the save: no partial file.
  if (!traverser.Traverse(static_cast<int>(list.size()), list.data(), nullptr)) {
    traverser.CompleteReport();
    return false;
  }
  SVORN2DBaseLibrary* library = DECODEROnlyLibrary(list);
  if (library == nullptr) {
    traverser.CompleteReport();
    return false;
  }
  CGDSII_RecordCreator creator(nullptr, GetWriter(), this);
  const bool header = creator.CreateRecordAndWriteRecordData(GDSII_HEADER, nullptr, nullptr);
  const bool written = creator.CreateRecordAndWriteRecordData(library, options);
  traverser.CompleteReport();
  return header && written;
}
