#include "file_contents.h"

#include <climits>
#include <string>

#include "lowio.h"
#include "replace_file.h"

namespace lowio {

namespace {

// Writes all of size bytes to fd in pieces the low-level write can count.
bool WriteAll(int fd, char const* bytes, size_t size) {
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
  if (bytes == nullptr && size > 0) return false;
  const std::string target = ReplacementTarget(name);
  if (target.empty() || !IsReplaceable(target)) return false;
  const std::string temporary = ReserveFileBeside(target);
  if (temporary.empty()) return false;
  const int fd = _open(temporary.c_str(), _O_WRONLY | _O_TRUNC | _O_BINARY);
  bool written = fd >= 0 && WriteAll(fd, static_cast<char const*>(bytes), size);
  if (fd >= 0 && _close(fd) != 0) written = false;
  if (written && ReplaceFile(target, temporary)) return true;
  RemoveFile(temporary);
  return false;
}

}  // namespace lowio
