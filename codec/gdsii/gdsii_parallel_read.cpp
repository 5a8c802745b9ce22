#include "gdsii_parallel_read.h"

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
#include "read_stream.h"
#include "reference.h"

namespace {

constexpr long long kDefaultMinimum = 4LL << 20;
constexpr int kDefaultThreads = 8;
// A structure larger than this is read by the caller: its bytes would be held twice.
constexpr long long kLargestStructure = 16LL << 20;
// The file's thread reads ahead in blocks that grow from the first to the largest size, so that
// a run that ends soon costs little.
constexpr long long kFirstReadBlock = 1LL << 12;
constexpr long long kReadBlock = 1LL << 18;

std::atomic<long long> minimumBytes{kDefaultMinimum};
std::atomic<int> threadLimit{kDefaultThreads};
std::atomic<long long> chunkLimit{0};
std::atomic<int> failEvery{0};
std::atomic<int> chunksRead{0};

int ThreadCount() {
  // Asked once: the system answers by reading a file.
  static const unsigned hardware = std::thread::hardware_concurrency();
  const int limit = threadLimit.load();
  return std::min(limit, hardware == 0 ? 1 : static_cast<int>(hardware));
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

// A run of whole structures: its bytes, and after the reading what came of them.
struct SChunk {
  long long start = 0;
  long long end = 0;
  std::vector<unsigned char> bytes;
  // Per structure of the chunk the number of its elements and of its references, so that its
  // lists are made at their size at once.
  std::vector<std::pair<int, int>> sizes;
  std::vector<CGDSII_Record_BGNSTR*> structures;
  CDECODER_StagedChanges staged;
  bool done = false;
  bool failed = false;
};

// Cuts the run of plain structures from a start position into chunks, reading the bytes
// through the file's parser. The size of the data is -1 when unknown (gzip data).
class CStructureScanner {
 public:
  CStructureScanner(CGDSII_Parser& p, long long from, long long fileSize)
      : parser(p), size(fileSize), dataStart(from), cursor(from) {}

  // The next chunk of whole plain structures, at least target bytes unless the run ends
  // first; false when the run has ended (Reached() is then its end).
  bool Next(long long target, SChunk& chunk) {
    if (ended) return false;
    const long long start = cursor;
    chunk.sizes.clear();
    while (cursor - start < target) {
      int elements = 0;
      int references = 0;
      const long long end = ScanStructure(cursor, elements, references);
      if (end < 0) {
        ended = true;
        break;
      }
      try {
        chunk.sizes.emplace_back(elements, references);
      } catch (...) {
        ended = true;
        break;
      }
      cursor = end;
    }
    if (chunk.sizes.empty()) return false;
    const size_t n = static_cast<size_t>(cursor - start);
    const size_t offset = static_cast<size_t>(start - dataStart);
    try {
      chunk.bytes.assign(data.begin() + offset, data.begin() + offset + n);
    } catch (...) {
      ended = true;
      cursor = start;
      return false;
    }
    data.erase(data.begin(), data.begin() + offset + n);
    dataStart = cursor;
    chunk.start = start;
    chunk.end = cursor;
    return true;
  }

  long long Reached() const { return cursor; }

 private:
  // The end of the plain structure at position, or -1 when none is there; its elements and
  // references are counted.
  long long ScanStructure(long long position, int& elements, int& references) {
    long long at = position;
    bool inElement = false;
    for (bool first = true;; first = false) {
      if (at - position > kLargestStructure || !Have(at, 4)) return -1;
      unsigned char const* header = data.data() + (at - dataStart);
      const long long length = (header[0] << 8) | header[1];
      const unsigned char type = header[2];
      if (length < 4 || (length & 1) != 0 || !Have(at, length)) return -1;
      if (first) {
        if (type != GDSII_BGNSTR) return -1;
      } else if (inElement) {
        if (type == GDSII_ENDEL) {
          inElement = false;
        } else if (!IsElementContent(type)) {
          return -1;
        }
      } else if (type == GDSII_ENDSTR) {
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

  // Whether the bytes [position, position + n) are held, reading on when needed; false when
  // they pass the end of the data or cannot be read. The end of gzip data is known only when a
  // read fails: a block that cannot be read whole is asked again for just what is needed.
  bool Have(long long position, long long n) {
    const long long want = position + n;
    if (size >= 0 && want > size) return false;
    const long long held = dataStart + static_cast<long long>(data.size());
    if (want <= held) return true;
    if (failedRead) return false;
    long long amount = std::max(want - held, readBlock);
    readBlock = std::min(readBlock * 2, kReadBlock);
    if (size >= 0) amount = std::min(amount, size - held);
    if (ReadAt(held, amount) || (amount > want - held && ReadAt(held, want - held))) return true;
    failedRead = true;
    return false;
  }

  // Appends the amount bytes at position (the end of the held bytes).
  bool ReadAt(long long position, long long amount) {
    CDECODER_ParserBuffer* buffer = parser.GetParserBuffer();
    const size_t old = data.size();
    try {
      data.resize(old + static_cast<size_t>(amount) + 1);
    } catch (...) {
      return false;
    }
    const bool read = buffer != nullptr && parser.SetFilePosition(position) == position &&
                      buffer->ReadBytes(static_cast<unsigned int>(amount),
                                        static_cast<unsigned int>(amount + 1), data.data() + old);
    data.resize(read ? old + static_cast<size_t>(amount) : old);
    return read;
  }

  CGDSII_Parser& parser;
  long long size;
  std::vector<unsigned char> data;  // the bytes from dataStart on
  long long dataStart;
  long long cursor;
  bool ended = false;
  bool failedRead = false;
  long long readBlock = kFirstReadBlock;
};

// Reads one chunk on a worker thread, as the single-threaded reading reads those records
// below its library; anything it cannot mirror fails the chunk, which the caller then reads
// itself.
void ReadChunk(CGDSII_File& file, CGDSII_RecordPool& pool, SChunk& chunk) {
  CVORNMemoryReadStream stream(std::move(chunk.bytes));
  chunk.bytes = std::vector<unsigned char>();
  CGDSII_Parser parser(file.GetFileName());
  if (!parser.OpenStream(&stream)) {
    chunk.failed = true;
    return;
  }
  CDECODER_StagingScope scope(&chunk.staged);
  CGDSII_RecordCreator creator(&parser, nullptr, &file);
  creator.pool = &pool;
  std::vector<CGDSII_Record*> open;
  CGDSII_Record* record = nullptr;
  bool failed = false;
  try {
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
        structure->entities.reserve(static_cast<size_t>(chunk.sizes[k].first));
        structure->references.reserve(static_cast<size_t>(chunk.sizes[k].second));
      }
      bool claimed = !open.empty() && open.back()->AddChild(record);
      while (!open.empty() && open.back()->IsLastChild(record)) {
        CGDSII_Record* closed = open.back();
        open.pop_back();
        if (closed->parent == nullptr) {
          if (open.empty()) {
            chunk.structures.push_back(static_cast<CGDSII_Record_BGNSTR*>(closed));
          } else {
            // An unclaimed record inside a structure: the single-threaded reading would turn
            // it into a top-level entity, which only the file's thread may add.
            SVORN2DBaseEntity* entity = closed->CreateBaseEntity();
            if (entity != nullptr) {
              failed = true;
              file.DeleteBaseEntity(entity);
            }
            delete closed;
          }
        }
        if (!claimed && !open.empty()) claimed = open.back()->AddChild(record);
      }
      if (record->IsParentType()) {
        open.push_back(record);
      } else if (!claimed) {
        delete record;
      }
      record = nullptr;
    }
  } catch (...) {
    failed = true;
  }
  delete record;
  if (!open.empty()) {
    failed = true;
    std::vector<CGDSII_Record*> roots;
    for (CGDSII_Record* r : open) {
      if (r->parent == nullptr) roots.push_back(r);
    }
    for (CGDSII_Record* r : roots) delete r;
  }
  if (parser.GetFilePosition() != static_cast<long long>(chunk.end - chunk.start) ||
      chunk.structures.size() != chunk.sizes.size() || chunk.staged.failed) {
    failed = true;
  }
  chunk.failed = failed;
}

// The chunk's structures and staged changes, thrown away on the file's thread.
void Discard(SChunk& chunk, CVORNBaseApplicationInterface* document) {
  for (CGDSII_Record_BGNSTR* s : chunk.structures) delete s;
  chunk.structures.clear();
  chunk.staged.DiscardInsertions(document);
}

// Makes the chunk's staged changes and hands its structures to the library, on the file's
// thread. An entity whose layer the document refused is deleted, as the single-threaded
// reading deletes it, and leaves its structure.
void HandOver(SChunk& chunk, CGDSII_File& file, CGDSII_Record_BGNLIB& library) {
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
      std::erase_if(s->entities, [&](SVORN2DBaseEntity* e) {
        if (refused.count(e) == 0) return false;
        file.DeleteBaseEntity(e);
        return true;
      });
    }
    // The list moves to this thread's heap, where the structure's child array is made from it
    // later and then takes its room; the worker's heap gets its room back for its next shapes.
    try {
      std::vector<SVORN2DBaseEntity*> here(s->entities.begin(), s->entities.end());
      s->entities.swap(here);
    } catch (...) {
    }
    // Their parser, this chunk's, is gone; they read nothing more.
    s->parser = file.GetParser();
    if (s->strnameRecord != nullptr) s->strnameRecord->parser = file.GetParser();
    if (library.AddChild(s)) continue;
    // A structure its library could not take: what the single-threaded reading does with a
    // parentless record that closes.
    SVORN2DBaseEntity* entity = s->CreateBaseEntity();
    if (entity != nullptr && !document->AddEntity(entity, VORNEntityCategoryMain))
      file.DeleteBaseEntity(entity);
    delete s;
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

// The worker threads and the chunks of the current run. The threads start with the first run
// and serve every run of one reading; each keeps a pool its records come from, which stays
// with the reader, as the structure records handed over live on.
struct CGDSII_ParallelReader::SWorkers {
  std::mutex mutex;
  std::condition_variable workAvailable;
  std::condition_variable chunkDone;
  std::vector<std::unique_ptr<SChunk>> chunks;
  size_t nextToTake = 0;
  bool stopping = false;
  std::vector<std::thread> threads;
  std::vector<std::unique_ptr<CGDSII_RecordPool>> pools;

  void Work(CGDSII_File& file, CGDSII_RecordPool* pool) {
    for (;;) {
      SChunk* chunk = nullptr;
      {
        std::unique_lock<std::mutex> lock(mutex);
        workAvailable.wait(lock, [&] { return stopping || nextToTake < chunks.size(); });
        if (stopping) return;
        chunk = chunks[nextToTake++].get();
      }
      ReadChunk(file, *pool, *chunk);
      const int every = failEvery.load();
      if (every > 0 && (chunksRead.fetch_add(1) + 1) % every == 0) chunk->failed = true;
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

CGDSII_ParallelReader::CGDSII_ParallelReader(CGDSII_File& f) : file(f) {}

CGDSII_ParallelReader::~CGDSII_ParallelReader() = default;

bool CGDSII_ParallelReader::IsWorthIt() {
  CGDSII_Parser* parser = file.GetParser();
  CDECODER_ParserBuffer* buffer = parser != nullptr ? parser->GetParserBuffer() : nullptr;
  if (buffer == nullptr || file.GetDocument() == nullptr || ThreadCount() < 2) return false;
  // On gzip input the size on disk is that of the compressed data.
  return buffer->GetStreamSize() >= minimumBytes.load();
}

void CGDSII_ParallelReader::ReadStructures(CGDSII_Record_BGNLIB& library,
                                           std::function<void(long long)> const& reached) {
  CGDSII_Parser* parser = file.GetParser();
  CDECODER_ParserBuffer* buffer = parser != nullptr ? parser->GetParserBuffer() : nullptr;
  if (buffer == nullptr) return;
  const long long start = parser->GetFilePosition();
  const bool plain = buffer->IsUncompressedFile();
  const long long size = plain ? buffer->GetStreamSize() : -1;
  if (start < 0 || start < noRetryBefore || (plain && size <= start)) return;
  const int threads = ThreadCount();
  if (workers == nullptr) {
    try {
      workers = std::make_unique<SWorkers>(file, threads);
    } catch (...) {
      return;
    }
  }
  SWorkers& w = *workers;
  if (w.threads.empty()) return;
  // Chunks of about a 32nd of what each thread gets, from 64 KiB to 256 KiB (gzip data is
  // taken as three times its size on disk).
  const long long expected = plain ? size - start : buffer->GetStreamSize() * 3;
  long long target = chunkLimit.load();
  if (target <= 0) target = std::clamp(expected / (threads * 32LL), 1LL << 16, 1LL << 18);
  const size_t inFlightLimit = static_cast<size_t>(threads) + 2;

  CStructureScanner scanner(*parser, start, size);
  bool scanEnded = false;
  size_t produced = 0;
  size_t consumed = 0;
  long long stop = -1;  // where a failed chunk begins
  for (;;) {
    while (!scanEnded && produced - consumed < inFlightLimit) {
      std::unique_ptr<SChunk> chunk;
      try {
        chunk = std::make_unique<SChunk>();
      } catch (...) {
        scanEnded = true;
        break;
      }
      if (!scanner.Next(target, *chunk)) {
        scanEnded = true;
        break;
      }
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
        stop = chunk->start;
        break;
      }
      ++produced;
      w.workAvailable.notify_one();
    }
    if (consumed == produced) break;
    SChunk* chunk = nullptr;
    {
      std::unique_lock<std::mutex> lock(w.mutex);
      w.chunkDone.wait(lock, [&] { return w.chunks[consumed]->done; });
      chunk = w.chunks[consumed].get();
    }
    if (chunk->failed) {
      // Read on the file's thread from its start; the workers are asked again only after it,
      // so that no part of the file is tried on them twice.
      stop = chunk->start;
      noRetryBefore = chunk->end;
      break;
    }
    HandOver(*chunk, file, library);
    reached(chunk->end);
    {
      std::lock_guard<std::mutex> lock(w.mutex);
      w.chunks[consumed].reset();
    }
    ++consumed;
  }
  // The run ends: chunks not yet taken are not read, those taken are waited for.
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
  for (size_t i = consumed; i < w.chunks.size(); ++i) {
    if (w.chunks[i] != nullptr) Discard(*w.chunks[i], file.GetDocument());
  }
  {
    std::lock_guard<std::mutex> lock(w.mutex);
    w.chunks.clear();
    w.nextToTake = 0;
  }
  const long long resume = stop >= 0 ? stop : scanner.Reached();
  parser->SetFilePosition(resume);
  // No run starts again where one ended. A run shorter than a chunk costs more than it saves:
  // the next one waits until the file's thread has read on, further after every short run in
  // a row, so that a file whose structures are seldom plain is read at the single thread's pace.
  if (resume - start < target) {
    shortRunPause = shortRunPause == 0 ? target * 4 : std::min(shortRunPause * 2, target * 256);
  } else {
    shortRunPause = 0;
  }
  noRetryBefore = std::max(noRetryBefore, resume + std::max(shortRunPause, 1LL));
}
