#include "dxf_file.h"

#include <cstring>
#include <new>
#include <vector>

#include "dxf_record.h"
#include "dxf_section_records.h"

CDXF_File::CDXF_File(std::string const& name, CVORNBaseApplicationInterface* document)
    : dxfFileName(name), traverser(nullptr, nullptr) {
  fileName = dxfFileName.c_str();
  applicationInterface = document;
}

CDXF_File::~CDXF_File() {
  CloseParser();
  CloseWriter();
}

bool CDXF_File::OpenParser() {
  CloseParser();
  if (dxfFileName.empty()) return false;
  auto* reader = new (std::nothrow) CDXF_Parser(dxfFileName);
  if (reader == nullptr) return false;
  parser = reader;
  if (!reader->OpenFile()) {
    CloseParser();
    return false;
  }
  return true;
}

bool CDXF_File::CheckFile() {
  if (parser == nullptr && !OpenParser()) return false;
  // No DXF file begins with a long run of blank bytes: such a file is refused before the
  // line reader skips it whole.
  CDECODER_ParserBuffer* bytes = GetParser() != nullptr ? GetParser()->GetParserBuffer() : nullptr;
  if (bytes != nullptr && GetParser()->SetFilePosition(0) == 0 &&
      bytes->OnlyBlanksAhead(CDECODER_ParserBuffer::kProbeBlankLimit))
    return false;
  return CheckFileASCII() || CheckFileBinary();
}

bool CDXF_File::CheckFileASCII() {
  CDXF_Parser* reader = GetParser();
  if (reader == nullptr) return false;
  // The quick test: a zero group code, then SECTION.
  const std::string first = reader->GetLine();
  if (first == "  0" || reader->IsZeroByAtoi()) {
    if (reader->GetLine() == "SECTION") {
      fileFormat = kFormatASCII;
      return true;
    }
  }
  // The record test: up to 20 pairs, each read one scoring 1, each end of the input after the
  // third pair costing 1; an end within the first three pairs, or a pair without an integer
  // code, fails.
  if (reader->SetFilePosition(0) < 0) return false;
  CDXF_RecordCreator creator(reader, nullptr, this);
  if (!creator.CreateNondeletableEntities()) return false;
  int score = 0;
  bool failed = false;
  for (int pair = 0; pair < 20 && !failed; ++pair) {
    CDXF_Record* record = nullptr;
    bool ok = false;
    if (!creator.CreateRecordAndReadRecordData(record, ok)) {
      failed = true;
      break;
    }
    if (record == nullptr) continue;
    if (record->recordType == eDXF_EOF && record->kind == eDXF_KIND_END) {
      score -= 1;
      if (pair < 3) failed = true;
    }
    if (ok) score += 1;
    if (record->IsDeletableRecord()) delete record;
  }
  creator.DestroyNondeletableEntities();
  if (failed || score < 1) return false;
  fileFormat = kFormatASCII;
  return true;
}

bool CDXF_File::CheckFileBinary() {
  CDXF_Parser* reader = GetParser();
  if (reader == nullptr) return false;
  static constexpr char kSentinel[] = "AutoCAD Binary DXF\r\n\x1a";
  if (reader->SetFilePosition(0) < 0) return false;
  unsigned char bytes[32] = {};
  if (!reader->GetBytes(22, sizeof bytes, bytes)) return false;
  if (std::strcmp(reinterpret_cast<char const*>(bytes), kSentinel) != 0) return false;
  fileFormat = kFormatBinary;
  return true;
}

namespace {

// The records still open when the reading stops; each is deleted once, by its owner: the
// stack drops only records that no parent has taken.
void DropStack(std::vector<CDXF_Record*>& stack) {
  // Children lie above their parents: each is looked at before its parent may free it.
  for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
    CDXF_Record* r = *it;
    if (r != nullptr && r->parent == nullptr && r->IsDeletableRecord()) delete r;
  }
  stack.clear();
}

}  // namespace

bool CDXF_File::ReadFile() {
  isReading = true;
  if (parser == nullptr && !OpenParser()) return false;
  CDXF_Parser* reader = GetParser();
  SDXF_RecordInfo rootInfo;
  rootInfo.filePosition = 0;
  rootInfo.groupCode = -999;
  rootInfo.recordType = eDXF_LIBRARY;
  auto* root = new (std::nothrow) CDXF_Record_Library(rootInfo, reader, nullptr, this);
  if (root == nullptr) {
    NoteOutOfMemory();
    return false;
  }
  std::vector<CDXF_Record*> stack;
  stack.push_back(root);
  int lastPercent = -1;
  constexpr unsigned kProgressEvery = 4095;
  unsigned pairs = 0;
  reader->SetFilePosition(0);
  if (applicationInterface != nullptr) applicationInterface->StartReadingFile(fileName);
  CDXF_RecordCreator creator(reader, nullptr, this);
  creator.SetUnknownNamesAsUnsupported(true);
  if (creator.CreateNondeletableEntities()) {
    // The reading stops at the first allocation that fails.
    while (!OutOfMemory()) {
      CDXF_Record* record = nullptr;
      bool ok = false;
      if (!creator.CreateRecordAndReadRecordData(record, ok)) break;
      if (record == nullptr) continue;
      // The progress is asked every few thousand pairs: for gzip data each question is a
      // system call.
      if ((++pairs & kProgressEvery) == 0) {
        const int percent = reader->GetReadProgressPercent();
        if (percent > lastPercent) {
          lastPercent = percent;
          if (applicationInterface != nullptr) applicationInterface->SetReadingStatus(percent);
        }
      }
      CDXF_Record* top = stack.empty() ? nullptr : stack.back();
      bool release = top == nullptr || !top->AddChild(record);
      while (top != nullptr && top->IsLastChild(record)) {
        if (top->parent == nullptr) {
          SVORN2DBaseEntity* entity = top->CreateBaseEntity();
          if (entity != nullptr) {
            if (applicationInterface == nullptr ||
                !applicationInterface->AddEntity(entity, VORNEntityCategoryMain))
              DeleteBaseEntity(entity);
          }
          if (top->IsDeletableRecord()) delete top;
        }
        stack.pop_back();
        top = stack.empty() ? nullptr : stack.back();
        if (top != nullptr && top->AddChild(record)) release = false;
      }
      if (record->IsParentType()) {
        try {
          stack.push_back(record);
        } catch (...) {
          if (record->parent == nullptr && record->IsDeletableRecord()) delete record;
          NoteOutOfMemory();
          break;
        }
      } else if (record->recordType == eDXF_EOF) {
        break;
      } else if (release && record->IsDeletableRecord()) {
        delete record;
      }
    }
  } else {
    NoteOutOfMemory();
  }
  creator.DestroyNondeletableEntities();
  DropStack(stack);
  if (applicationInterface != nullptr) applicationInterface->EndReadingFile(false);
  SetUnit(VORNUnitUser, 1.0);
  SetUnit(VORNUnitMetersPerUnit, 1.0);
  return true;
}

bool CDXF_File::CreateLayer(std::string const& name) {
  if (name.empty() || mapLayerNamesToIds.count(name) != 0) return false;
  if (mapLayerNamesToIds.size() >= static_cast<size_t>(kMaxLayers)) return false;
  const auto id = static_cast<short>(mapLayerNamesToIds.size());
  mapLayerNamesToIds[name] = id;
  mapLayerIdsToNames[id] = name;
  if (applicationInterface != nullptr && isReading) {
    return applicationInterface->CreateLayer(
               id, true, name.c_str(), nullptr,
               static_cast<short>(applicationInterface->GetCurrentFileId()), 0,
               LayerInfoCodec) >= 0;
  }
  return true;
}

short CDXF_File::GetLayerID(std::string const& name) {
  if (name.empty()) return -1;
  auto it = mapLayerNamesToIds.find(name);
  if (it == mapLayerNamesToIds.end()) {
    if (!CreateLayer(name)) return -1;
    it = mapLayerNamesToIds.find(name);
    if (it == mapLayerNamesToIds.end()) return -1;
  }
  return it->second;
}
