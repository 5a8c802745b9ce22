/*
 * Keeps the files of a codec open and closed in a fixed order and passes entity changes from the
 * codec to the document. Parser and writer each pair a stream buffer with a descriptor, and their
 * close functions reset both, so closing again from a destructor or before a new open does
 * nothing. The file object owns one of each and forwards creations, insertions and deletions to
 * the document. When a staging scope is open on the calling thread, insertions and deletions go to
 * that scope's list instead, to be applied or discarded later.
 */
#include "codec_skeleton.h"

#include <cstring>

#include "vorn_options.h"

namespace {

// Replaces target with a private copy of name; null or empty leaves it null.
bool ReplacePath(char*& target, char const* name) {
  // The old copy is freed before name is read, so name must not point into target.
  delete[] target;
  target = nullptr;
  if (name == nullptr || name[0] == '\0') return true;
  // The count includes the terminating zero: "abc" takes and copies 4 bytes.
  const size_t n = std::strlen(name) + 1;
  target = new (std::nothrow) char[n];
  if (target == nullptr) return false;
  std::memcpy(target, name, n);
  return true;
}

}  // namespace

// ---- parser

CDECODER_Parser::CDECODER_Parser() { InitializeVariables(); }

CDECODER_Parser::~CDECODER_Parser() { DeleteVariables(); }

// The members have no initializers of their own, so the constructor must run this before anything
// can call CloseFile. The descriptor starts at -1 because 0 is a valid one.
void CDECODER_Parser::InitializeVariables() {
  path = nullptr;
  fileDescriptor = -1;
  parserBuffer = nullptr;
}

void CDECODER_Parser::DeleteVariables() {
  CloseFile();
  delete[] path;
  InitializeVariables();
}

bool CDECODER_Parser::SetPath(char const* name) { return ReplacePath(path, name); }

// The buffer is asked first because a parser reading from a stream has no descriptor at all.
int64_t CDECODER_Parser::GetFileSize() {
  if (parserBuffer != nullptr) return parserBuffer->GetStreamSize();
  if (fileDescriptor >= 0) return lowio::_filelengthi64(fileDescriptor);
  return -1;
}

int64_t CDECODER_Parser::GetStreamSizeGuess() {
  if (parserBuffer != nullptr) return parserBuffer->GetStreamSizeGuess();
  return GetFileSize();
}

int CDECODER_Parser::GetReadProgressPercent() {
  return parserBuffer != nullptr ? parserBuffer->GetReadProgressPercent() : -1;
}

bool CDECODER_Parser::CloseFile() {
  // The buffer ends first (its gzip reader closes its own duplicate), then the descriptor.
  if (parserBuffer != nullptr) {
    parserBuffer->EndReadingStream();
    delete parserBuffer;
    parserBuffer = nullptr;
  }
  // A parser on a stream ends here with true, since it had only a buffer to release.
  if (fileDescriptor < 0) return true;
  const bool closed = lowio::_close(fileDescriptor) == 0;
  fileDescriptor = -1;
  return closed;
}

// ---- text parser

CDECODER_TextParser::CDECODER_TextParser() : lineLength(0), linePosition(0) { line[0] = 0; }

CDECODER_TextParser::~CDECODER_TextParser() = default;

// At most 4095 is kept, so the zero still fits in the last byte: 5000 becomes 4095 with the zero
// at line[4095]. A position of 30 in a line cut to 12 moves to 12.
void CDECODER_TextParser::SetLineLength(int n) {
  if (n < 0) n = 0;
  if (n > kLineCapacity - 1) n = kLineCapacity - 1;
  lineLength = n;
  line[n] = 0;
  if (linePosition > static_cast<uint32_t>(n)) linePosition = static_cast<uint32_t>(n);
}

void CDECODER_TextParser::SetCurOperBufPosition(unsigned int position) {
  const unsigned int length = static_cast<unsigned int>(GetCurOperBufferSize());
  linePosition = position < length ? position : length;
}

// ---- writer

CDECODER_Writer::CDECODER_Writer() { InitializeVariables(); }

CDECODER_Writer::~CDECODER_Writer() { DeleteVariables(); }

// This also resets the compression and the output descriptor, which CloseFile leaves alone, so
// those settings survive a reopening of the same writer.
void CDECODER_Writer::InitializeVariables() {
  path = nullptr;
  sizeGuess = 0;
  fileDescriptor = -1;
  compression = CompressionPlain;
  writerBuffer = nullptr;
  outputDescriptor = -1;
}

void CDECODER_Writer::DeleteVariables() {
  CloseFile();
  delete[] path;
  InitializeVariables();
}

bool CDECODER_Writer::SetPath(char const* name) { return ReplacePath(path, name); }

bool CDECODER_Writer::CloseFile() {
  // The buffer ends first (last flush, gzip trailer, gzip duplicate closed), then the
  // descriptor. A failure of either is the close's failure: the file is not complete.
  bool ok = true;
  if (writerBuffer != nullptr) {
    ok = writerBuffer->EndWritingFile();
    delete writerBuffer;
    writerBuffer = nullptr;
  }
  if (fileDescriptor >= 0) {
    // The descriptor is closed even when ending the buffer failed, and a success here does not
    // hide that earlier failure.
    if (lowio::_close(fileDescriptor) != 0) ok = false;
    fileDescriptor = -1;
  }
  return ok;
}

// ---- file class

CDECODER_File::CDECODER_File() = default;

CDECODER_File::~CDECODER_File() {
  CloseParser();
  CloseWriter();
}

bool CDECODER_File::SetUnit(eVORNUnitType kind, double value) {
  if (applicationInterface == nullptr) return false;
  return applicationInterface->SetUnit(kind, value, false);
}

// entitiesMade is a plain integer, so threads that stage must not touch it, while the
// out-of-memory mark is atomic and may be set from any thread.
SVORN2DBaseEntity* CDECODER_File::CreateBaseEntity(enumBaseEntityType type) {
  if (applicationInterface == nullptr) return nullptr;
  SVORN2DBaseEntity* made = applicationInterface->Create2DEntity(type);
  if (made == nullptr) {
    NoteOutOfMemory();
  } else if (CDECODER_StagingScope::Current() == nullptr) {
    ++entitiesMade;  // worker threads of a parallel read stage their changes and are not counted
  }
  return made;
}

SVORN2DBaseEntity** CDECODER_File::CreateArrayOfEntityPointers(int n, enumBaseEntityType type) {
  if (applicationInterface == nullptr) return nullptr;
  SVORN2DBaseEntity** made = applicationInterface->CreateArrayOf2DEntityPointers(n, type);
  if (made == nullptr && n > 0) NoteOutOfMemory();
  return made;
}

void CDECODER_File::SetOutOfMemoryMessage(SDllLoadOptions* options) const {
  // The cast matches %lld on platforms where int64_t is not long long.
  if (options != nullptr)
    options->SetMessage("out of memory after %lld entities", static_cast<long long>(entitiesMade));
}

bool CDECODER_File::DeleteBaseEntity(SVORN2DBaseEntity*& entity) {
  if (applicationInterface == nullptr) return false;
  if (CDECODER_StagedChanges* staged = CDECODER_StagingScope::Current()) {
    if (entity == nullptr) return false;
    if (!staged->Stage({entity, 0, 0, CDECODER_StagedChanges::StagedDelete, false})) delete entity;
    entity = nullptr;
    return true;
  }
  // The document takes a base-class pointer by reference, which the derived pointer cannot bind
  // to, so a local stands in and its null is carried back.
  SVORNBaseEntity* base = entity;
  const bool deleted = applicationInterface->DeleteBaseEntity(base);
  if (base == nullptr) entity = nullptr;
  return deleted;
}

bool CDECODER_File::InsertEntityIntoLayer(SVORN2DBaseEntity* entity) {
  if (entity == nullptr || applicationInterface == nullptr) return false;
  if (CDECODER_StagedChanges* staged = CDECODER_StagingScope::Current()) {
    // Layer and datatype 0 are fixed now, so a later change to entity->layer does not alter where
    // the staged insertion goes.
    return staged->Stage({entity, entity->layer, 0, CDECODER_StagedChanges::StagedLayer, true});
  }
  return applicationInterface->InsertEntityIntoLayer(entity->layer, entity, -1, 0);
}

bool CDECODER_File::InsertEntityIntoLayer(short layer, bool flag, SVORN2DBaseEntity* entity) {
  return InsertEntityIntoLayer(layer, 0, flag, entity);
}

bool CDECODER_File::InsertEntityIntoLayer(short layer, short datatype, bool visible,
                                          SVORN2DBaseEntity* entity) {
  if (entity == nullptr || applicationInterface == nullptr) return false;
  if (CDECODER_StagedChanges* staged = CDECODER_StagingScope::Current()) {
    return staged->Stage(
        {entity, layer, datatype, CDECODER_StagedChanges::StagedLayerWithVisibility, visible});
  }
  return applicationInterface->InsertEntityIntoLayer(layer, visible, nullptr, entity, -1,
                                                     datatype);
}

// ---- staged changes

static_assert(sizeof(CDECODER_StagedChanges::SChange) == 16);

namespace {
// One list pointer per thread, so staging on a worker never diverts the changes of another thread.
thread_local CDECODER_StagedChanges* currentStaging = nullptr;
}  // namespace

// The outer list is remembered, so scopes can nest but must close in reverse order on the thread
// that opened them. A null opened inside another scope suspends staging until it closes.
CDECODER_StagingScope::CDECODER_StagingScope(CDECODER_StagedChanges* staged)
    : previous(currentStaging) {
  currentStaging = staged;
}

CDECODER_StagingScope::~CDECODER_StagingScope() { currentStaging = previous; }

CDECODER_StagedChanges* CDECODER_StagingScope::Current() { return currentStaging; }

bool CDECODER_StagedChanges::Stage(SChange const& change) noexcept {
  // Growing the list can throw; the catch turns that into false, and the changes already kept stay
  // intact.
  try {
    changes.push_back(change);
    return true;
  } catch (...) {
    failed = true;
    return false;
  }
}

void CDECODER_StagedChanges::DiscardInsertions(CVORNBaseApplicationInterface* document) {
  for (SChange const& c : changes) {
    if (c.kind != StagedDelete || c.entity == nullptr || document == nullptr) continue;
    SVORNBaseEntity* base = c.entity;
    document->DeleteBaseEntity(base);
  }
  // The document could null only the local base, so the list still holds pointers to deleted
  // entities and must be emptied.
  changes.clear();
}

bool CDECODER_File::CloseParser() {
  if (parser != nullptr) {
    parser->CloseFile();
    delete parser;
    parser = nullptr;
  }
  return true;
}

bool CDECODER_File::CloseWriter() {
  if (writer == nullptr) return true;
  // The result is taken before the delete, because the destructor closes too but has no way to
  // report a failed flush.
  const bool closed = writer->CloseFile();
  delete writer;
  writer = nullptr;
  return closed;
}
