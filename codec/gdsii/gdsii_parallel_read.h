#pragma once

// Reading the structures of a large GDSII file (plain or gzip-compressed) on several threads. The
// file's thread cuts the run of structures that follows into chunks of whole structures, moving
// its parser past them. A chunk of a plain file is read again from the file at its offsets (the
// parser goes back only to the start of a structure that ends the run); one of a gzip stream is
// a copy of its bytes out of the parser's buffer (the parser never goes back: a gzip stream is
// never inflated twice). Worker threads read each chunk exactly as the
// single-threaded reading would (their layer changes staged); the file's thread then makes the
// staged changes and hands the structures to their library in file order, and reads itself,
// again from the file or from the copy, any chunk the workers could not read. The result is the
// single-threaded reading's.
//
// The worker threads: one per processor this process may run on (at most 8, and none on one
// processor), started by the first run of a reading and joined by the reader's destructor at
// the end of CGDSII_File::ReadFile, before the load returns. A worker touches its chunk, its
// record pool, the file object's read-only state (name, document pointer), and of the document
// only Create2DEntity and GetUnit, which the document promises to allow from several threads
// while a file is read into it (document.h); every other document change it would make is
// staged for the file's thread. What a worker makes lives in memory that goes back to the
// system with its owner, not in the worker's heap of the C library: its records in its record
// pool's pages, its entities and their coordinate stores in the document's entity pool. Memory
// that runs out on a worker fails its chunk only.
//
// Only structures of the plain form go to the workers: BGNSTR, optional STRNAME and STRCLASS,
// elements that each end with ENDEL before the next begins and hold only element records, and
// ENDSTR, every record of an even length of at least 4 that ends inside the file. The run
// stops before anything else, which the caller then reads itself.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "gdsii_record.h"

class CGDSII_File;
class CGDSII_Record_BGNLIB;

class VORN_EXPORT CGDSII_ParallelReader {
 public:
  // Files from minimumBytes on (on disk) are read on up to threads threads (at least 2 for any to be
  // used), in chunks of about chunkBytes (0: chosen from the file's size). Tests lower them.
  static void SetLimits(long long minimumBytes, int threads, long long chunkBytes);
  // The limits above and no failures.
  static void ResetLimits();
  // Tests: every n-th chunk the workers read counts as not readable (0: none), so that the
  // file's thread reads it again.
  static void FailChunksForTests(int every);

  // filePool: the pool of the file's thread, for the chunks it reads itself.
  CGDSII_ParallelReader(CGDSII_File& file, CGDSII_RecordPool& filePool);
  ~CGDSII_ParallelReader();
  CGDSII_ParallelReader(CGDSII_ParallelReader const&) = delete;
  CGDSII_ParallelReader& operator=(CGDSII_ParallelReader const&) = delete;

  // Whether the file's parser reads a file large enough for the workers, with at least two
  // processors to run them.
  bool IsWorthIt();
  // Reads the run of plain structures that begins at the parser's position (a BGNSTR header
  // while library is the only open record) and hands the structures to library in file order,
  // the parser then left after the last one read (where it was when nothing could be read).
  // reached is told each position up to which everything has been read. A run is not tried
  // again where one ended, nor soon after a short one. The structure records handed over come
  // from pools this reader keeps, so it must outlive them. False when memory ran out on the
  // file's thread: the reading then ends, as at a truncated file (what was handed over stays).
  bool ReadStructures(CGDSII_Record_BGNLIB& library,
                      std::function<void(long long)> const& reached);

 private:
  struct SWorkers;

  CGDSII_File& file;
  CGDSII_RecordPool& pool;
  int threadCount = 0;
  std::unique_ptr<SWorkers> workers;
  // No run starts before this position: past the end of the last run, or of a pause after
  // short runs.
  long long noRetryBefore = -1;
  long long shortRunPause = 0;
};
