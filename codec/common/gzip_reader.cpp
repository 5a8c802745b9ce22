/*
 * Reads a gzip handle directly through zlib or, once StartReadAhead has succeeded, from a buffer
 * that a worker thread refills while the caller uses the bytes it got. The busy flag hands buffer
 * and handle to the worker: FillBehind sets it, Run clears it, and WaitIdle waits for that. The
 * bytes from begin to end are inflated but unread, and handleAt is zlib's position at end, so the
 * caller's position is handleAt less the unread bytes.
 */
#include "gzip_reader.h"

#include <cstring>
#include <new>

CVORNGzipReader::CVORNGzipReader(gzFile file) : handle(file) {}

CVORNGzipReader::~CVORNGzipReader() {
  if (worker.joinable()) {
    {
      std::unique_lock<std::mutex> lock(mutex);
      WaitIdle(lock);
      stopping = true;
    }
    wake.notify_all();
    worker.join();
  }
  // Closed after the join, since the worker reads through this handle.
  if (handle != nullptr) gzclose(handle);
}

bool CVORNGzipReader::IsCompressed() {
  if (handle == nullptr) return false;
  std::unique_lock<std::mutex> lock(mutex);
  // gzdirect may itself read the file to look for a gzip header, so the worker must be off the
  // handle.
  WaitIdle(lock);
  return gzdirect(handle) == 0;
}

bool CVORNGzipReader::StartReadAhead(unsigned size) {
  if (handle == nullptr || size == 0 || worker.joinable()) return false;
  if (size > kMaxReadAhead) size = kMaxReadAhead;
  ahead.reset(new (std::nothrow) unsigned char[size]);
  if (ahead == nullptr) return false;
  capacity = size;
  begin = end = 0;
  atEnd = failed = busy = stopping = false;
  // Bytes may have been read directly before this call, so the position starts from zlib's, not
  // from 0. The first fill waits for the first Read.
  handleAt = gztell(handle);
  offset = gzoffset(handle);
  try {
    worker = std::thread([this] { Run(); });
  } catch (...) {
    ahead.reset();
    capacity = 0;
    return false;
  }
  return true;
}

void CVORNGzipReader::Run() {
  std::unique_lock<std::mutex> lock(mutex);
  for (;;) {
    wake.wait(lock, [this] { return busy || stopping; });
    if (!busy) return;  // stopping
    // The caller waits for busy to clear before it touches the buffer or the handle, so both
    // are this thread's until then.
    const unsigned room = capacity - end;
    unsigned char* target = ahead.get() + end;
    lock.unlock();
    const int got = room > 0 ? gzread(handle, target, room) : 0;
    const int64_t read = gzoffset(handle);
    const int64_t told = gztell(handle);
    lock.lock();
    handleAt = told;
    if (got < 0) {
      failed = true;
    } else {
      end += static_cast<unsigned>(got);
      if (static_cast<unsigned>(got) < room) atEnd = true;
    }
    offset = read;
    busy = false;
    idle.notify_all();
  }
}

void CVORNGzipReader::WaitIdle(std::unique_lock<std::mutex>& lock) {
  idle.wait(lock, [this] { return !busy; });
}

void CVORNGzipReader::FillBehind(std::unique_lock<std::mutex>&) {
  if (atEnd || failed) return;
  if (begin > 0) {
    // With capacity 100, begin 60 and end 100, the 40 unread bytes move to the front and the
    // worker gets room for 60.
    std::memmove(ahead.get(), ahead.get() + begin, end - begin);
    end -= begin;
    begin = 0;
  }
  if (end == capacity) return;
  busy = true;
  wake.notify_one();
}

// A read of 150 through a buffer of 100 finds it empty, then takes 100, then 50, and leaves a
// refill running.
int CVORNGzipReader::Read(unsigned char* out, unsigned count) {
  if (handle == nullptr) return -1;
  if (!worker.joinable()) return gzread(handle, out, count);
  if (count > static_cast<unsigned>(INT32_MAX)) return -1;
  std::unique_lock<std::mutex> lock(mutex);
  unsigned delivered = 0;
  for (;;) {
    WaitIdle(lock);
    const unsigned take = end - begin < count - delivered ? end - begin : count - delivered;
    if (take > 0) {
      std::memcpy(out + delivered, ahead.get() + begin, take);
      begin += take;
      delivered += take;
    }
    const bool done = delivered == count || (begin == end && (atEnd || failed));
    // The next piece is inflated while the caller works on this one.
    FillBehind(lock);
    if (done) break;
  }
  // As zlib: an error with nothing delivered is -1; bytes delivered before it are counted.
  if (delivered == 0 && failed) return -1;
  return static_cast<int>(delivered);
}

int64_t CVORNGzipReader::Seek(int64_t target) {
  if (handle == nullptr) return -1;
  if (!worker.joinable()) return gzseek(handle, static_cast<z_off_t>(target), SEEK_SET);
  std::unique_lock<std::mutex> lock(mutex);
  WaitIdle(lock);
  // Forward within the bytes read ahead: nothing to ask of zlib.
  const int64_t position = handleAt - (end - begin);
  if (target >= position && target - position <= static_cast<int64_t>(end - begin)) {
    begin += static_cast<unsigned>(target - position);
    return target;
  }
  begin = end = 0;
  atEnd = failed = false;
  const int64_t result = gzseek(handle, static_cast<z_off_t>(target), SEEK_SET);
  handleAt = gztell(handle);
  offset = gzoffset(handle);
  return result;
}

int64_t CVORNGzipReader::Tell() {
  if (handle == nullptr) return -1;
  if (!worker.joinable()) return gztell(handle);
  // The worker moves end and handleAt together, so this holds also while it reads.
  std::lock_guard<std::mutex> lock(mutex);
  return handleAt - (end - begin);
}

int64_t CVORNGzipReader::Offset() {
  if (handle == nullptr) return -1;
  if (!worker.joinable()) return gzoffset(handle);
  std::lock_guard<std::mutex> lock(mutex);
  // Recorded after the last fill or seek, so it can be ahead of the bytes the caller has taken.
  return offset;
}
