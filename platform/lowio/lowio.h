#pragma once

// The C run-time's low-level file calls, as the codec buffers use them, over POSIX. A descriptor
// is "none" when it is -1 and a failed open is negative: descriptor 0 is a valid one here.
// File names pass through as the file system's bytes.

#include <cstdint>

namespace lowio {

// Open flags. _O_BINARY is a no-op here; _O_SEQUENTIAL is a hint that is stripped before the
// open (reading descriptors always get the sequential read-ahead hint).
constexpr int _O_RDONLY = 0x0000;
constexpr int _O_WRONLY = 0x0001;
constexpr int _O_RDWR = 0x0002;
constexpr int _O_CREAT = 0x0100;
constexpr int _O_TRUNC = 0x0200;
constexpr int _O_BINARY = 0x0000;
constexpr int _O_SEQUENTIAL = 0x4000;

// Permission argument of _open with _O_CREAT and of _creat.
constexpr int _S_IREAD = 0400;
constexpr int _S_IWRITE = 0200;

// What _open gives for a name that opened but is not a regular file (a directory, a named
// pipe, a device), when it was asked to read only.
constexpr int _E_NOTREGULAR = -2;

// Opens name (close-on-exec); -1 on failure. Files are created with mode 0666 before the umask.
// An open for reading only (no write access, no creation) never waits: it opens without
// blocking, keeps the descriptor only for a regular file and gives _E_NOTREGULAR for anything
// else, so a named pipe or a device chosen as a file is refused at once.
int _open(char const* name, int flags, int permission = _S_IREAD | _S_IWRITE);
// Creates name or empties it, write-only; -1 on failure.
int _creat(char const* name, int permission = _S_IREAD | _S_IWRITE);
// Reads up to count bytes, looping over short reads and interruptions until the full count,
// the end of the file or a real error. Returns the bytes read, or -1 when an error came before
// any byte.
int _read(int fd, void* buffer, unsigned int count);
// As _read, at the given offset of the file, whose position neither counts nor moves: several
// threads may so read one descriptor. -1 also for a negative offset.
int _pread(int fd, void* buffer, unsigned int count, int64_t offset);
// Writes count bytes, looping likewise. Returns the bytes written, or -1 when an error came
// before any byte.
int _write(int fd, void const* buffer, unsigned int count);
int _close(int fd);
// whence: SEEK_SET 0, SEEK_CUR 1, SEEK_END 2. Returns the new position, or -1.
int64_t _lseeki64(int fd, int64_t offset, int whence);
int64_t _telli64(int fd);
// Length of the open file, or -1.
int64_t _filelengthi64(int fd);
// A duplicate descriptor (close-on-exec), or -1.
int _dup(int fd);

}  // namespace lowio
