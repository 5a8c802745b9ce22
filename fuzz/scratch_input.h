#pragma once

// The reader fuzz targets' scratch input: a file made in $TMPDIR (else /tmp) and unlinked at
// once, which the codec under test opens by its descriptor's /proc name. Nothing is left behind,
// whatever way the process ends. Written through platform/lowio.

#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "lowio.h"

namespace fuzz {

// The /proc name of a new unlinked scratch file, open for the life of the process; an empty
// name when none can be made. Call it once per file (keep the result in a static).
inline std::string ScratchName(char const* prefix, char const* tag) {
  char const* dir = std::getenv("TMPDIR");
  std::string path = std::string(dir != nullptr && *dir != 0 ? dir : "/tmp") + "/" + prefix +
                     "_" + tag + "_XXXXXX";
  const int fd = ::mkstemp(path.data());
  if (fd < 0) {
    std::perror("mkstemp");
    return std::string();
  }
  ::unlink(path.c_str());
  return "/proc/self/fd/" + std::to_string(fd);
}

inline bool WriteScratch(std::string const& path, uint8_t const* data, size_t size) {
  if (path.empty()) return false;
  const int fd = lowio::_creat(path.c_str());
  if (fd < 0) return false;
  const bool written = size == 0 || lowio::_write(fd, data, static_cast<unsigned int>(size)) ==
                                        static_cast<int>(size);
  lowio::_close(fd);
  return written;
}

}  // namespace fuzz
