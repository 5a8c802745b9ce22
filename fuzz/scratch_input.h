#pragma once

// The reader fuzz targets' scratch input: each input is written to a file of this process
// through platform/lowio, which the codec under test then opens by name.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "lowio.h"

namespace fuzz {

// /tmp/<prefix>_<pid>_<tag>, the same for the life of the process.
inline std::string ScratchName(char const* prefix, char const* tag) {
  return std::string("/tmp/") + prefix + "_" + std::to_string(::getpid()) + "_" + tag;
}

inline bool WriteScratch(std::string const& path, uint8_t const* data, size_t size) {
  const int fd = lowio::_creat(path.c_str());
  if (fd < 0) return false;
  const bool written = size == 0 || lowio::_write(fd, data, static_cast<unsigned int>(size)) ==
                                        static_cast<int>(size);
  lowio::_close(fd);
  return written;
}

}  // namespace fuzz
