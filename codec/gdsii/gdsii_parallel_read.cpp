#include "gdsii_parallel_read.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <unordered_set>
#include <utility>

#include "codec_skeleton.h"
#include "gdsii_file.h"
#include "gdsii_library_records.h"
#include "gdsii_stream.h"
#include "lowio.h"
#include "pages.h"
#include "read_stream.h"
#include "reference.h"

namespace {

constexpr long long kDefaultMinimum = 4LL << 20;
constexpr int kDefaultThreads = 8;

std::atomic<long long> minimumBytes{kDefaultMinimum};
std::atomic<int> threadLimit{kDefaultThreads};
std::atomic<long long> chunkLimit{0};
std::atomic<int> failEvery{0};
std::atomic<int> chunksRead{0};

// The processors this process may run on (its affinity mask, which taskset and the container
// set), at least 1; asked by each reading.
int ProcessorCount() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) == 0) return std::max(CPU_COUNT(&set), 1);
  const unsigned hardware = std::thread::hardware_concurrency();
  return hardware == 0 ? 1 : static_cast<int>(hardware);
}

// Records a plain element may hold.
bool IsElementContent(unsigned char type) {
  switch (type) {
    case GDSII_LAYER:
    case GDSII_DATATYPE:
    case GDSII_WIDTH:
    case GDSII_XY:
    case GDSII_SNAME:
    case GDSII_COLROW:
    case GDSII_TEXTTYPE:
    case GDSII_PRESENTATION:
    case GDSII_STRING:
    case GDSII_STRANS:
    case GDSII_MAG:
    case GDSII_ANGLE:
    case GDSII_PATHTYPE:
    case GDSII_ELFLAGS:
    case GDSII_NODETYPE:
    case GDSII_PROPATTR:
    case GDSII_PROPVALUE:
    case GDSII_BOXTYPE:
    case GDSII_PLEX:
    case GDSII_BGNEXTN:
    case GDSII_ENDEXTN:
      return true;
    default:
      return false;
  }
}

// A chunk's copy of its bytes, in pages of its own: they go back to the system with the chunk,
// so that the copies of a run never stay resident in a heap of the C library, which keeps a
// freed block of this size for later use (its threshold for mapping rises with each one freed).
class CChunkBytes {
 public:
  CChunkBytes() = default;
  ~CChunkBytes() { VORNUnmapPages(memory, capacity); }
  CChunkBytes(CChunkBytes const&) = delete;
  CChunkBytes& operator=(CChunkBytes const&) = delete;
  CChunkBytes(CChunkBytes&& other) noexcept { Swap(other); }
  CChunkBytes& operator=(CChunkBytes&& other) noexcept {
    Swap(other);
    return *this;
  }
  void Swap(CChunkBytes& other) noexcept {
    std::swap(memory, other.memory);
    std::swap(capacity, other.capacity);
    std::swap(used, other.used);
  }

  unsigned char const* data() const { return memory; }
  size_t size() const { return used; }
  void clear() { used = 0; }
  // Gives the pages back; the bytes are gone.
  void Release() {
    VORNUnmapPages(memory, capacity);
    memory = nullptr;
    capacity = 0;
    used = 0;
  }
  // Appends n bytes, growing the pages at least to least bytes; false when memory ran out
  // (nothing appended).
  bool Append(unsigned char const* bytes, size_t n, size_t least) {
    if (n > capacity - used) {
      const size_t wanted = std::max({used + n, least, capacity * 2});
      auto* grown = static_cast<unsigned char*>(VORNMapPages(wanted));
      if (grown == nullptr) return false;
      if (used > 0) std::memcpy(grown, memory, used);
      VORNUnmapPages(memory, capacity);
      memory = grown;
      capacity = wanted;
    }
    std::memcpy(memory + used, bytes, n);
    used += n;
    return true;
  }

 private:
  unsigned char* memory = nullptr;
  size_t capacity = 0;
  size_t used = 0;
};

// A run of whole structures: its bytes, and after the reading what came of them. Of a plain file
// the bytes are read again from the file at their offsets by whoever reads the chunk (inFile),
// so that the chunks waiting hold no copy. Of a gzip stream they are a copy, kept until a
// worker has read the chunk, so that a chunk the workers could not read is read on the file's
// thread from them, without the file's parser going back; a chunk read whole waits for its
// hand-over without them.
struct SChunk {
  long long start = 0;
  long long end = 0;
  bool inFile = false;
  CChunkBytes bytes;
  // Per structure of the chunk the number of its elements and of its references, so that its
  // lists are made at their size at once.
  std::vector<std::pair<int, int>> sizes;
  std::vector<CGDSII_Record_BGNSTR*> structures;
  // Records a worker made that the file's thread no longer needs while the run goes on: they
  // go back to the worker's pool, which only the worker may touch until the run ends.
  std::vector<CGDSII_Record_BGNSTR*> retired;
  // Per structure the list its entities go to, made at its size by the file's thread (see
  // PrepareLists).
  std::vector<std::vector<SVORN2DBaseEntity*>> lists;
  CDECODER_StagedChanges staged;
  bool done = false;
  bool failed = false;
};

// A read stream over bytes it does not own.
class CByteViewStream : public CVORNReadStream {
 public:
  CByteViewStream(unsigned char const* bytes, size_t n) : data(bytes), size(n) {}
  bool Seek(int64_t to) override {
    if (to < 0 || static_cast<size_t>(to) > size) return false;
    position = static_cast<size_t>(to);
    return true;
  }
  bool Read(void* destination, uint32_t n, uint32_t* got) override {
    const size_t count = std::min<size_t>(n, size - position);
    if (count > 0) std::memcpy(destination, data + position, count);
    position += count;
    if (got != nullptr) *got = static_cast<uint32_t>(count);
    return true;
  }
  bool Stat(int64_t* n) override {
    if (n != nullptr) *n = static_cast<int64_t>(size);
    return true;
  }

 private:
  unsigned char const* data;
  size_t size;
  size_t position = 0;
};

// A read stream over the bytes [start, start + size) of a file, read at their offsets: the
// descriptor's position is neither used nor moved, so that workers and the file's parser read
// one descriptor at once. A read the file cannot give in full gives what it has.
class CFileWindowStream : public CVORNReadStream {
 public:
  CFileWindowStream(int fd, long long from, long long n) : descriptor(fd), start(from), size(n) {}
  bool Seek(int64_t to) override {
    if (to < 0 || to > size) return false;
    position = to;
    return true;
  }
  bool Read(void* destination, uint32_t n, uint32_t* got) override {
    const long long count = std::min<long long>(n, size - position);
    const int read = count > 0 ? lowio::_pread(descriptor, destination,
                                               static_cast<unsigned int>(count), start + position)
                               : 0;
    if (read < 0) return false;
    position += read;
    if (got != nullptr) *got = static_cast<uint32_t>(read);
    return true;
  }
  bool Stat(int64_t* n) override {
    if (n != nullptr) *n = size;
    return true;
  }

 private:
  int descriptor;
  long long start;
  long long size;
  long long position = 0;
};

// Cuts the run of plain structures at the file parser's position into chunks. Of a gzip stream
// it looks at each structure whole in the parser's buffer (which brings in more by reading on,
// and grows for a structure larger than it, never going back), copies it into the chunk and
// moves the parser past it, so that when the run ends the parser is at the first byte not
// taken, inside its buffer: a gzip stream is never inflated again; a structure that the buffer
// cannot hold, grown to its largest, ends the run. Of a plain file (inFile) it needs only each
// record's header: the parser moves on from record to record, its buffer at its size, and goes
// back to the structure's start (a read of the file there) when the structure is not plain.
class CStructureScanner {
 public:
  CStructureScanner(CGDSII_Parser& p, bool file)
      : parser(p), buffer(p.GetParserBuffer()), inFile(file) {}

  // The next chunk of whole plain structures, at least target bytes unless the run ends
  // first, its bytes copied unless the chunks are read from the file; false when the run has
  // ended (or memory ran out) with nothing taken.
  bool Next(long long target, SChunk& chunk) {
    if (ended || buffer == nullptr) return false;
    const long long start = parser.GetFilePosition();
    if (start < 0) return false;
    chunk.sizes.clear();
    chunk.bytes.clear();
    long long taken = 0;
    while (taken < target) {
      int elements = 0;
      int references = 0;
      structureStart = start + taken;
      moved = 0;
      const long long length = ScanStructure(elements, references);
      unsigned char const* bytes = nullptr;
      if (length > 0 && !inFile) bytes = buffer->PeekAhead(0, static_cast<unsigned int>(length));
      if (length <= 0 || (!inFile && bytes == nullptr)) {
        ended = true;
        // Back to the structure's start for the caller's reading (only a plain file's parser
        // has moved).
        if (moved != 0 && parser.SetFilePosition(structureStart) != structureStart) lost = true;
        break;
      }
      try {
        chunk.sizes.emplace_back(elements, references);
      } catch (...) {
        ended = true;
        if (moved != 0 && parser.SetFilePosition(structureStart) != structureStart) lost = true;
        break;
      }
      // Room for the whole chunk from its first structure on, most often in one mapping.
      if (!inFile && !chunk.bytes.Append(bytes, static_cast<size_t>(length),
                                         static_cast<size_t>(target) +
                                             static_cast<size_t>(length))) {
        chunk.sizes.pop_back();
        ended = true;
        break;
      }
      const long long next = structureStart + length;
      if (parser.SetFilePosition(next) != next) {
        // Inside the buffer this cannot happen; after a plain file's failed read there, the
        // structure is taken all the same and the place is lost.
        ended = true;
        if (inFile) lost = true;
        taken += length;
        break;
      }
      taken += length;
    }
    if (chunk.sizes.empty()) return false;
    chunk.start = start;
    chunk.end = start + taken;
    chunk.inFile = inFile;
    return true;
  }

  // Whether a plain file's parser could not be put back where the run ended (a read of the
  // file failed): the reading must then end, as at a truncated file.
  bool LostPlace() const { return lost; }

 private:
  // The count bytes offset bytes into the structure being scanned; null when they cannot be
  // had. On a plain file the parser moves on to them when its buffer does not hold them.
  unsigned char const* Peek(long long offset, unsigned int count) {
    if (!inFile) return buffer->PeekAhead(static_cast<unsigned int>(offset), count);
    const long long ahead = offset - moved;
    if (ahead + count < static_cast<long long>(buffer->GetCapacity())) {
      if (unsigned char const* bytes = buffer->PeekAhead(static_cast<unsigned int>(ahead), count))
        return bytes;
    }
    const long long to = structureStart + offset;
    if (parser.SetFilePosition(to) != to) return nullptr;
    moved = offset;
    return buffer->PeekAhead(0, count);
  }

  // The length of the plain structure at structureStart, or -1 when none is there; its
  // elements and references are counted.
  long long ScanStructure(int& elements, int& references) {
    long long at = 0;
    bool inElement = false;
    for (bool first = true;; first = false) {
      if (at + 4 > kMaxSpan) return -1;
      unsigned char const* header = Peek(at, 4);
      if (header == nullptr) return -1;
      const long long length = (header[0] << 8) | header[1];
      const unsigned char type = header[2];
      if (length < 4 || (length & 1) != 0 || at + length > kMaxSpan) return -1;
      if (first) {
        if (type != GDSII_BGNSTR) return -1;
      } else if (inElement) {
        if (type == GDSII_ENDEL) {
          inElement = false;
        } else if (!IsElementContent(type)) {
          return -1;
        }
      } else if (type == GDSII_ENDSTR) {
        if (Peek(at, static_cast<unsigned int>(length)) == nullptr) return -1;
        return at + length;
      } else if (GDSIIIsElementType(type)) {
        inElement = true;
        ++elements;
        if (type == GDSII_SREF || type == GDSII_AREF) ++references;
      } else if (type != GDSII_STRNAME && type != GDSII_STRCLASS) {
        return -1;
      }
      at += length;
    }
  }

  // Offsets within one structure stay below this; the buffer's capacity bounds them further.
  static constexpr long long kMaxSpan = 1LL << 30;

  CGDSII_Parser& parser;
  CDECODER_ParserBuffer* buffer;
  const bool inFile;
  bool ended = false;
  bool lost = false;
  // The structure being scanned, and how far into it the parser has moved (plain files).
  long long structureStart = 0;
  long long moved = 0;
};

// Reads one chunk as the single-threaded reading reads those records below its library. On a
// worker thread (here false) its document changes are staged and anything it cannot mirror
// fails the chunk, which the file's thread then reads again from the same bytes; there (here
// true) the changes go to the document, and only memory that runs out fails it. Never throws.
void ReadChunk(CGDSII_File& file, CGDSII_RecordPool& pool, SChunk& chunk, bool here) noexcept {
  bool failed = false;
  std::vector<CGDSII_Record*> open;
  CGDSII_Record* record = nullptr;
  try {
    CByteViewStream copy(chunk.bytes.data(), chunk.bytes.size());
    CGDSII_Parser* fileParser = file.GetParser();
    CFileWindowStream window(fileParser != nullptr ? fileParser->GetFileDescriptor() : -1,
                             chunk.start, chunk.end - chunk.start);
    CVORNReadStream* stream = chunk.inFile ? static_cast<CVORNReadStream*>(&window) : &copy;
    CGDSII_Parser parser(file.GetFileName());
    if (!parser.OpenChunkStream(stream)) {
      chunk.failed = true;
      return;
    }
    chunk.structures.reserve(chunk.sizes.size());
    if (!here) {
      // Nearly every element stages its layer change: the list is made at that size at once
      // rather than doubled up to it (by PrepareLists, so this makes it only when that failed).
      size_t elements = 0;
      for (auto const& counts : chunk.sizes) elements += static_cast<size_t>(counts.first);
      chunk.staged.changes.reserve(elements);
    }
    CDECODER_StagingScope scope(here ? nullptr : &chunk.staged);
    CGDSII_RecordCreator creator(&parser, nullptr, &file);
    creator.pool = &pool;
    while (!failed && creator.CreateRecordAndReadRecordData(record)) {
      if (record == nullptr) continue;
      if (open.empty()) {
        const size_t k = chunk.structures.size();
        if (record->GetRecordType() != GDSII_BGNSTR || k >= chunk.sizes.size()) {
          delete record;
          record = nullptr;
          failed = true;
          break;
        }
        auto* structure = static_cast<CGDSII_Record_BGNSTR*>(record);
        const auto elements = static_cast<size_t>(chunk.sizes[k].first);
        if (k < chunk.lists.size() && chunk.lists[k].capacity() >= elements) {
          structure->entities.swap(chunk.lists[k]);
        } else {
          structure->entities.reserve(elements);
        }
        structure->references.reserve(static_cast<size_t>(chunk.sizes[k].second));
      }
      // The record belongs to the open records from here: forgotten here first, so that no
      // failure deletes it a second time.
      CGDSII_Record* current = record;
      record = nullptr;
      const bool filed = GDSIIFileRecord(open, current, [&](CGDSII_Record* closed) {
        if (open.empty()) {
          // Room for it was made before the reading.
          chunk.structures.push_back(static_cast<CGDSII_Record_BGNSTR*>(closed));
          return;
        }
        // An unclaimed record inside a structure: the single-threaded reading turns it into a
        // top-level entity, which only the file's thread may add.
        SVORN2DBaseEntity* entity = closed->CreateBaseEntity();
        if (entity != nullptr && !here) {
          failed = true;
          file.DeleteBaseEntity(entity);
        } else if (entity != nullptr) {
          CVORNBaseApplicationInterface* document = file.GetDocument();
          SVORNBaseEntity* base = entity;
          if (!document->AddEntity(base, VORNEntityCategoryMain)) document->DeleteBaseEntity(base);
        }
        delete closed;
      });
      if (!filed) failed = true;
    }
    if (parser.GetFilePosition() != static_cast<long long>(chunk.end - chunk.start)) failed = true;
  } catch (...) {
    failed = true;
  }
  delete record;
  if (!open.empty()) failed = true;
  GDSIIDeleteOpenRecords(open);
  if (chunk.structures.size() != chunk.sizes.size() || chunk.staged.failed) failed = true;
  chunk.failed = failed;
}

// Makes, on the file's thread, the lists a worker fills while it reads the chunk: the entity
// list of each structure and the staged changes, at their sizes. They so live in the heap of
// the file's thread, which takes their room again for the chunks after, and not in the
// workers' heaps, where what each worker once held at a time would stay resident in each.
// What cannot be made here is made by the worker.
void PrepareLists(SChunk& chunk) noexcept {
  try {
    chunk.structures.reserve(chunk.sizes.size());
    chunk.lists.resize(chunk.sizes.size());
    size_t elements = 0;
    for (size_t k = 0; k < chunk.sizes.size(); ++k) {
      const auto n = static_cast<size_t>(chunk.sizes[k].first);
      chunk.lists[k].reserve(n);
      elements += n;
    }
    chunk.staged.changes.reserve(elements);
  } catch (...) {
  }
}

// The chunk's structures and staged changes, thrown away on the file's thread (once the
// workers are idle: the records go back to their pools).
void Discard(SChunk& chunk, CVORNBaseApplicationInterface* document) {
  for (CGDSII_Record_BGNSTR* s : chunk.structures) delete s;
  chunk.structures.clear();
  for (CGDSII_Record_BGNSTR* r : chunk.retired) delete r;
  chunk.retired.clear();
  chunk.staged.DiscardInsertions(document);
}

// Keeps a record a worker made for deletion at the end of the run; deleted at once when
// there is no room to keep it.
void Retire(SChunk& chunk, CGDSII_Record_BGNSTR* record) {
  try {
    chunk.retired.push_back(record);
  } catch (...) {
    delete record;
  }
}

// Makes the chunk's staged changes and hands its structures to the library, on the file's
// thread. An entity whose layer the document refused is deleted, as the single-threaded
// reading deletes it, and leaves its structure.
void HandOver(SChunk& chunk, CGDSII_File& file, CGDSII_Record_BGNLIB& library, bool fromWorker) {
  CVORNBaseApplicationInterface* document = file.GetDocument();
  std::unordered_set<SVORN2DBaseEntity*> refused;
  chunk.staged.Apply(document, [&](SVORN2DBaseEntity* entity) {
    try {
      refused.insert(entity);
    } catch (...) {
      // Kept without a layer rather than deleted while a structure still holds it.
    }
  });
  for (CGDSII_Record_BGNSTR* s : chunk.structures) {
    if (!refused.empty()) {
      std::erase_if(s->references,
                    [&](SVORN2DBaseReference* r) { return refused.count(r) != 0; });
      s->RemoveEntitiesIf([&](SVORN2DBaseEntity* e) {
        if (refused.count(e) == 0) return false;
        file.DeleteBaseEntity(e);
        return true;
      });
    }
    // The list moves to this thread's heap, into the array the structure will hold; the
    // worker's heap gets its room back for its next shapes. (What failed for want of memory
    // is tried again when the library closes.)
    if (fromWorker) s->SealEntities();
    // Their parser, this chunk's, is gone; they read nothing more.
    s->parser = file.GetParser();
    if (s->strnameRecord != nullptr) s->strnameRecord->parser = file.GetParser();
    if (library.AddChild(s)) continue;
    // A structure its library could not take: what the single-threaded reading does with a
    // parentless record that closes.
    SVORN2DBaseEntity* entity = s->CreateBaseEntity();
    if (entity != nullptr && !document->AddEntity(entity, VORNEntityCategoryMain))
      file.DeleteBaseEntity(entity);
    if (fromWorker) {
      Retire(chunk, s);
    } else {
      delete s;
    }
  }
  chunk.structures.clear();
}

}  // namespace

void CGDSII_ParallelReader::SetLimits(long long minimum, int threads, long long chunkBytes) {
  minimumBytes = minimum;
  threadLimit = threads;
  chunkLimit = chunkBytes;
}

void CGDSII_ParallelReader::ResetLimits() {
  SetLimits(kDefaultMinimum, kDefaultThreads, 0);
  FailChunksForTests(0);
}

void CGDSII_ParallelReader::FailChunksForTests(int every) {
  failEvery = every;
  chunksRead = 0;
}

// The worker threads and the chunks of the current run. The threads are started by the first
// run of a reading and serve every run of it; the reader's destructor joins them, so none
// outlives CGDSII_File::ReadFile. Each keeps a pool its records come from, which stays with the
// reader, as the structure records handed over live on until the reading ends.
struct CGDSII_ParallelReader::SWorkers {
  std::mutex mutex;
  std::condition_variable workAvailable;
  std::condition_variable chunkDone;
  std::vector<std::unique_ptr<SChunk>> chunks;
  size_t nextToTake = 0;
  bool stopping = false;
  std::vector<std::thread> threads;
  std::vector<std::unique_ptr<CGDSII_RecordPool>> pools;
  // Pages of chunks read whole, for the chunks taken next; its capacity (two) is made before
  // the workers start, so adding one never allocates.
  std::vector<CChunkBytes> spare;

  // A worker's loop. Nothing in it throws: ReadChunk does not, the lock and the waits on a
  // mutex that lives as long as the threads do not fail in practice, and a failure of either
  // would end the program rather than leave the reading waiting.
  void Work(CGDSII_File& file, CGDSII_RecordPool* pool) noexcept {
    for (;;) {
      SChunk* chunk = nullptr;
      {
        std::unique_lock<std::mutex> lock(mutex);
        workAvailable.wait(lock, [&] { return stopping || nextToTake < chunks.size(); });
        if (stopping) return;
        chunk = chunks[nextToTake++].get();
      }
      ReadChunk(file, *pool, *chunk, false);
      const int every = failEvery.load();
      if (every > 0 && (chunksRead.fetch_add(1) + 1) % every == 0) chunk->failed = true;
      // Only a chunk to be read again needs its bytes; their pages serve a later chunk
      // (mapping and zeroing fresh ones for each chunk costs the file's thread more than its
      // copying), up to two spares: the file's thread takes one for each chunk it cuts.
      if (!chunk->failed && !chunk->inFile) {
        bool kept = false;
        {
          std::lock_guard<std::mutex> lock(mutex);
          if (spare.size() < spare.capacity()) {
            spare.push_back(std::move(chunk->bytes));
            kept = true;
          }
        }
        if (!kept) chunk->bytes.Release();
      }
      {
        std::lock_guard<std::mutex> lock(mutex);
        chunk->done = true;
      }
      chunkDone.notify_all();
    }
  }

  // Starts up to count threads; as many as could be had run.
  SWorkers(CGDSII_File& file, int count) {
    try {
      pools.reserve(static_cast<size_t>(count));
      threads.reserve(static_cast<size_t>(count));
      spare.reserve(2);
      for (int i = 0; i < count; ++i) {
        pools.push_back(std::make_unique<CGDSII_RecordPool>());
        threads.emplace_back(&SWorkers::Work, this, std::ref(file), pools.back().get());
      }
    } catch (...) {
    }
  }

  ~SWorkers() {
    {
      std::lock_guard<std::mutex> lock(mutex);
      stopping = true;
    }
    workAvailable.notify_all();
    for (std::thread& t : threads) t.join();
  }
};

CGDSII_ParallelReader::CGDSII_ParallelReader(CGDSII_File& f, CGDSII_RecordPool& filePool)
    : file(f), pool(filePool) {}

CGDSII_ParallelReader::~CGDSII_ParallelReader() = default;

bool CGDSII_ParallelReader::IsWorthIt() {
  CGDSII_Parser* parser = file.GetParser();
  CDECODER_ParserBuffer* buffer = parser != nullptr ? parser->GetParserBuffer() : nullptr;
  if (buffer == nullptr || file.GetDocument() == nullptr) return false;
  threadCount = std::min(threadLimit.load(), ProcessorCount());
  if (threadCount < 2) return false;
  // On gzip input the size on disk is that of the compressed data.
  return buffer->GetStreamSize() >= minimumBytes.load();
}

namespace {

// Reads on the file's thread a chunk that the workers could not read, and hands over what it
// gave; false when memory ran out.
bool ReadHere(CGDSII_File& file, CGDSII_RecordPool& pool, SChunk& chunk,
              CGDSII_Record_BGNLIB& library) {
  // What the workers made of it waits for the end of the run; their staged changes are void.
  if (chunk.retired.empty()) {
    chunk.retired.swap(chunk.structures);
  } else {
    for (CGDSII_Record_BGNSTR* s : chunk.structures) Retire(chunk, s);
    chunk.structures.clear();
  }
  chunk.staged.DiscardInsertions(file.GetDocument());
  chunk.staged.failed = false;
  ReadChunk(file, pool, chunk, true);
  // What was read whole is kept; after memory ran out the reading ends here.
  const bool read = !chunk.failed;
  HandOver(chunk, file, library, false);
  return read;
}

}  // namespace

bool CGDSII_ParallelReader::ReadStructures(CGDSII_Record_BGNLIB& library,
                                           std::function<void(long long)> const& reached) {
  CGDSII_Parser* parser = file.GetParser();
  CDECODER_ParserBuffer* buffer = parser != nullptr ? parser->GetParserBuffer() : nullptr;
  if (buffer == nullptr) return true;
  const long long start = parser->GetFilePosition();
  const bool plain = buffer->IsUncompressedFile();
  // Chunks of a plain file are read again at their offsets rather than copied.
  const bool inFile = plain && parser->GetFileDescriptor() >= 0;
  const long long size = plain ? buffer->GetStreamSize() : -1;
  if (start < 0 || start < noRetryBefore || (plain && size <= start)) return true;
  const int threads = threadCount;
  if (threads < 2) return true;
  if (workers == nullptr) {
    try {
      workers = std::make_unique<SWorkers>(file, threads);
    } catch (...) {
      return true;
    }
  }
  SWorkers& w = *workers;
  if (w.threads.empty()) return true;
  // Chunks of about a 32nd of what each thread gets, from 64 KiB to 256 KiB (gzip data is
  // taken as three times its size on disk).
  const long long expected = plain ? size - start : buffer->GetStreamSize() * 3;
  long long target = chunkLimit.load();
  if (target <= 0) target = std::clamp(expected / (threads * 32LL), 1LL << 16, 1LL << 18);
  const size_t inFlightLimit = static_cast<size_t>(threads) + 2;

  CStructureScanner scanner(*parser, inFile);
  bool scanEnded = false;
  bool read = true;  // false once memory ran out on the file's thread
  // A chunk taken from the file that could not be queued: read here after those before it.
  std::unique_ptr<SChunk> unqueued;
  size_t produced = 0;
  size_t consumed = 0;
  for (;;) {
    while (read && !scanEnded && produced - consumed < inFlightLimit) {
      std::unique_ptr<SChunk> chunk;
      try {
        chunk = std::make_unique<SChunk>();
      } catch (...) {
        scanEnded = true;
        break;
      }
      {
        std::lock_guard<std::mutex> lock(w.mutex);
        if (!w.spare.empty()) {
          chunk->bytes = std::move(w.spare.back());
          w.spare.pop_back();
        }
      }
      if (!scanner.Next(target, *chunk)) {
        scanEnded = true;
        break;
      }
      PrepareLists(*chunk);
      SChunk* published = chunk.get();
      {
        std::lock_guard<std::mutex> lock(w.mutex);
        try {
          if (w.chunks.size() == w.chunks.capacity()) w.chunks.reserve(w.chunks.size() * 2 + 16);
          w.chunks.push_back(std::move(chunk));
        } catch (...) {
          published = nullptr;
        }
      }
      if (published == nullptr) {
        scanEnded = true;
        unqueued = std::move(chunk);
        break;
      }
      ++produced;
      w.workAvailable.notify_one();
    }
    if (consumed == produced || !read) break;
    SChunk* chunk = nullptr;
    {
      std::unique_lock<std::mutex> lock(w.mutex);
      w.chunkDone.wait(lock, [&] { return w.chunks[consumed]->done; });
      chunk = w.chunks[consumed].get();
    }
    // A chunk the workers could not read is read on this thread again, from the file or from
    // its copy: the parser is already past it.
    if (chunk->failed) {
      read = ReadHere(file, pool, *chunk, library);
    } else {
      HandOver(*chunk, file, library, true);
    }
    reached(chunk->end);
    // A chunk with records to delete is kept until the run ends.
    if (chunk->retired.empty()) {
      std::lock_guard<std::mutex> lock(w.mutex);
      w.chunks[consumed].reset();
    }
    ++consumed;
  }
  if (read && unqueued != nullptr) {
    read = ReadHere(file, pool, *unqueued, library);
    reached(unqueued->end);
  }
  unqueued.reset();
  // The run ends: after memory ran out, chunks not yet taken are not read and those taken are
  // waited for.
  {
    std::unique_lock<std::mutex> lock(w.mutex);
    const size_t taken = w.nextToTake;
    w.nextToTake = w.chunks.size();
    w.chunkDone.wait(lock, [&] {
      for (size_t i = consumed; i < taken; ++i) {
        if (w.chunks[i] != nullptr && !w.chunks[i]->done) return false;
      }
      return true;
    });
  }
  // The workers are idle now: what they made that is not kept goes back to their pools.
  for (size_t i = 0; i < w.chunks.size(); ++i) {
    if (w.chunks[i] != nullptr) Discard(*w.chunks[i], file.GetDocument());
  }
  {
    std::lock_guard<std::mutex> lock(w.mutex);
    w.chunks.clear();
    w.nextToTake = 0;
  }
  if (!read || scanner.LostPlace()) return false;
  // The parser is where the scan stopped, inside its buffer. No run starts again where one
  // ended. A run shorter than a chunk costs more than it saves: the next one waits until the
  // file's thread has read on, further after every short run in a row, so that a file whose
  // structures are seldom plain is read at the single thread's pace.
  const long long resume = parser->GetFilePosition();
  if (resume - start < target) {
    shortRunPause = shortRunPause == 0 ? target * 4 : std::min(shortRunPause * 2, target * 256);
  } else {
    shortRunPause = 0;
  }
  noRetryBefore = std::max(noRetryBefore, resume + std::max(shortRunPause, 1LL));
  return true;
}
