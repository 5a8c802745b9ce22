/*
 * Gives run-time style file calls over POSIX descriptors. _open translates the flags, turns away
 * files that are not regular when only reading, and sets the read-ahead hint; _creat goes through
 * it. The transfer calls loop until the count is met, the data ends or an error stops them, so a
 * short result can mean the end or an error after some progress. No state is kept here beyond what
 * the kernel holds for the descriptor.
 */
#include "lowio.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace lowio {

namespace {

int PosixFlags(int flags) {
  int posix = 0;
  // The low two bits pick the access mode, and the value 3 falls to read-only. Bits not tested
  // here, such as _O_SEQUENTIAL, are dropped.
  switch (flags & 0x3) {
    case _O_WRONLY: posix = O_WRONLY; break;
    case _O_RDWR: posix = O_RDWR; break;
    default: posix = O_RDONLY; break;
  }
  if (flags & _O_CREAT) posix |= O_CREAT;
  if (flags & _O_TRUNC) posix |= O_TRUNC;
  return posix | O_CLOEXEC;
}

mode_t PosixMode(int permission) {
  // Any write or read permission asked for gives the usual 0666 before the umask; a file that
  // may not be written is created read-only.
  return (permission & _S_IWRITE) ? 0666 : 0444;
}

}  // namespace

int _open(char const* name, int flags, int permission) {
  if (!name) return -1;
  const bool readOnly = (flags & 0x3) == _O_RDONLY && !(flags & (_O_CREAT | _O_TRUNC));
  const int posix = PosixFlags(flags) | (readOnly ? O_NONBLOCK : 0);
  int fd;
  do {
    fd = ::open(name, posix, PosixMode(permission));
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return -1;
  if (readOnly) {
    struct stat st;
    // Checking the open descriptor rather than the name means the file tested is the file
    // returned.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      ::close(fd);
      return _E_NOTREGULAR;
    }
    // Reads of a regular file never block; the flag goes so the descriptor is an ordinary one.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  }
  if ((flags & 0x3) != _O_WRONLY) ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  return fd;
}

int _creat(char const* name, int permission) {
  return _open(name, _O_WRONLY | _O_CREAT | _O_TRUNC, permission);
}

int _read(int fd, void* buffer, unsigned int count) {
  auto* p = static_cast<char*>(buffer);
  unsigned int done = 0;
  while (done < count) {
    const ssize_t n = ::read(fd, p + done, count - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      // Bytes already read are reported first; the error shows only if the next call meets it at
      // its start.
      return done > 0 ? static_cast<int>(done) : -1;
    }
    if (n == 0) break;
    done += static_cast<unsigned int>(n);
  }
  return static_cast<int>(done);
}

int _pread(int fd, void* buffer, unsigned int count, int64_t offset) {
  if (offset < 0) return -1;
  auto* p = static_cast<char*>(buffer);
  unsigned int done = 0;
  while (done < count) {
    // The offset moves on with done: after 100 of 300 bytes at offset 1000, the next request is
    // 200 bytes at 1100.
    const ssize_t n = ::pread(fd, p + done, count - done, static_cast<off_t>(offset + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return done > 0 ? static_cast<int>(done) : -1;
    }
    if (n == 0) break;
    done += static_cast<unsigned int>(n);
  }
  return static_cast<int>(done);
}

int _write(int fd, void const* buffer, unsigned int count) {
  auto const* p = static_cast<char const*>(buffer);
  unsigned int done = 0;
  while (done < count) {
    const ssize_t n = ::write(fd, p + done, count - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return done > 0 ? static_cast<int>(done) : -1;
    }
    if (n == 0) break;
    done += static_cast<unsigned int>(n);
  }
  return static_cast<int>(done);
}

int _close(int fd) { return fd < 0 ? -1 : ::close(fd); }

int64_t _lseeki64(int fd, int64_t offset, int whence) {
  return static_cast<int64_t>(::lseek(fd, static_cast<off_t>(offset), whence));
}

int64_t _telli64(int fd) { return _lseeki64(fd, 0, SEEK_CUR); }

int64_t _filelengthi64(int fd) {
  struct stat st;
  if (::fstat(fd, &st) != 0) return -1;
  return static_cast<int64_t>(st.st_size);
}

// The duplicate shares its file position with fd, so a seek or _read on one moves the other.
int _dup(int fd) { return ::fcntl(fd, F_DUPFD_CLOEXEC, 0); }

}  // namespace lowio
