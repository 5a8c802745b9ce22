#pragma once

#include <zlib.h>

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include "vorn_export.h"

// zlib's gzip reader (which passes plain data through unchanged) behind the operations the
// parser buffer uses, with zlib's results. With read-ahead started, a second thread inflates
// the next piece of the stream while the caller works on the last one: a large compressed file
// then costs little more than a plain one.
//
// The read-ahead thread: started by StartReadAhead (the parser buffer asks for it on large
// compressed files), joined by the destructor, so it never outlives the reading that started
// it. It touches only the zlib handle and the read-ahead buffer (at most kMaxReadAhead bytes),
// both under the mutex's rules below, and never the document or the codec. The handle is only
// ever used by one thread at a time: the caller's operations wait until the read-ahead is idle.
class VORN_EXPORT CVORNGzipReader {
 public:
  // The largest read-ahead buffer: a larger size asked for is cut to it.
  static constexpr unsigned kMaxReadAhead = 8u << 20;

  // Takes over the handle; null makes a reader on which everything fails.
  explicit CVORNGzipReader(gzFile handle);
  // Stops the read-ahead and closes the handle.
  ~CVORNGzipReader();
  CVORNGzipReader(CVORNGzipReader const&) = delete;
  CVORNGzipReader& operator=(CVORNGzipReader const&) = delete;

  bool IsOpen() const { return handle != nullptr; }
  // Whether the data is gzip-compressed (zlib looks at the start when asked first); false for
  // plain data and without a handle.
  bool IsCompressed();
  // Reads ahead in pieces of up to size bytes (at most kMaxReadAhead) from now on. False (reading stays direct) when
  // it is running already, for a size of 0, without a handle, or when no memory or thread can
  // be had.
  bool StartReadAhead(unsigned size);

  // As gzread: count bytes into out, fewer only at the end of the data; -1 on an error with
  // nothing read.
  int Read(unsigned char* out, unsigned count);
  // As gzseek with SEEK_SET: the new position, or -1.
  int64_t Seek(int64_t position);
  // As gztell: the position of the next byte Read gives.
  int64_t Tell();
  // As gzoffset: how far zlib has read the file (with read-ahead, up to one piece ahead).
  int64_t Offset();

 private:
  void Run();
  // Waits until the read-ahead thread is idle; the lock is held on return.
  void WaitIdle(std::unique_lock<std::mutex>& lock);
  // Asks the thread to fill the free room behind the unread bytes (moved to the front first).
  void FillBehind(std::unique_lock<std::mutex>& lock);

  gzFile handle;
  // Read-ahead state, guarded by mutex. Unread bytes are ahead[begin, end); handleAt is zlib's
  // position behind them, so the next byte handed out is at handleAt - (end - begin).
  std::unique_ptr<unsigned char[]> ahead;
  unsigned capacity = 0;
  unsigned begin = 0;
  unsigned end = 0;
  bool atEnd = false;
  bool failed = false;
  bool busy = false;
  bool stopping = false;
  int64_t handleAt = 0;
  int64_t offset = 0;
  std::mutex mutex;
  std::condition_variable wake;
  std::condition_variable idle;
  std::thread worker;
};
