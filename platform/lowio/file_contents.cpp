/*
 * Reads and writes whole files through descriptors. ReplaceFileContents passes a small writer to
 * SaveThroughReservedFile, which resolves the target, reserves a file beside it, runs the writer
 * and then commits or discards the result. ReadRegularFile checks type and size on the open
 * descriptor before it makes room for the bytes. ReplaceFileContents and WriteAllBytes share one
 * loop that cuts large buffers into pieces.
 */
#include "file_contents.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <string>

#include "lowio.h"
#include "replace_file.h"

namespace lowio {

namespace {

// Writes all of size bytes to fd in pieces the low-level write can count.
bool WriteAll(int fd, char const* bytes, size_t size) {
  // The piece must fit the int that _write returns; 3 GiB goes out as three pieces of 1 GiB.
  constexpr size_t kPiece = 1u << 30;
  while (size > 0) {
    const unsigned piece = static_cast<unsigned>(size < kPiece ? size : kPiece);
    if (_write(fd, bytes, piece) != static_cast<int>(piece)) return false;
    bytes += piece;
    size -= piece;
  }
  return true;
}

}  // namespace

bool ReplaceFileContents(char const* name, void const* bytes, size_t size) {
  // Null with size 0 is allowed and leaves an empty file.
  if (bytes == nullptr && size > 0) return false;
  return SaveThroughReservedFile(name, [&](SReservedFile& file) {
    return WriteAll(file.descriptor, static_cast<char const*>(bytes), size);
  });
}

bool WriteAllBytes(int descriptor, void const* bytes, size_t size) {
  if (bytes == nullptr && size > 0) return false;
  return WriteAll(descriptor, static_cast<char const*>(bytes), size);
}

bool SaveThroughReservedFile(char const* name,
                             std::function<bool(SReservedFile&)> const& writer) {
  const std::string target = ReplacementTarget(name);
  if (target.empty() || !IsReplaceable(target) || !writer) return false;
  SReservedFile file;
  if (!ReserveOutputBeside(target, file)) return false;
  bool written = false;
  try {
    // The writer must leave the descriptor open, because the commit checks and closes it.
    written = writer(file);
  } catch (...) {  // a writer that could not allocate: nothing of it stays
    written = false;
  }
  if (!written) {
    DiscardReservedFile(file);
    return false;
  }
  return CommitReservedFile(target, file);
}

bool ReadRegularFile(char const* name, size_t maxSize, std::string& bytes) {
  bytes.clear();
  if (name == nullptr || name[0] == '\0') return false;
  const int fd = ::open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= 0 &&
            static_cast<uint64_t>(st.st_size) <= maxSize;
  if (ok) {
    // The file may grow while it is read: never more than maxSize bytes are taken.
    bytes.resize(static_cast<size_t>(st.st_size));
    size_t done = 0;
    for (;;) {
      if (done == bytes.size()) {
        if (bytes.size() >= maxSize) break;
        // The size from fstat can be out of date, so reading goes on past it until read answers 0:
        // with 10 bytes and a limit of 100 the buffer grows to 100, not 4106.
        bytes.resize(std::min(maxSize, bytes.size() + 4096));
      }
      const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        ok = false;
        break;
      }
      if (n == 0) break;
      done += static_cast<size_t>(n);
    }
    if (ok) {
      // A file that kept growing past the limit is refused.
      char extra;
      if (done == maxSize && ::read(fd, &extra, 1) > 0) ok = false;
    }
    // Cuts off the unread tail left by the last growth.
    bytes.resize(ok ? done : 0);
  }
  ::close(fd);
  if (!ok) bytes.clear();
  return ok;
}

}  // namespace lowio
