/*
 * Serves reads from a byte vector through a position that Seek sets and Read advances.
 */
#include "read_stream.h"

#include <algorithm>
#include <cstring>

bool CVORNMemoryReadStream::Seek(int64_t to) {
  // Refused seeks count too.
  ++seekCount;
  if (to < 0 || to > static_cast<int64_t>(data.size())) return false;
  position = to;
  return true;
}

bool CVORNMemoryReadStream::Read(void* destination, uint32_t n, uint32_t* got) {
  if (!destination && n > 0) return false;
  const int64_t left = static_cast<int64_t>(data.size()) - position;
  // With 10 bytes, position 8 and n 4, count is 2. At the end it is 0 and Read still succeeds.
  int64_t count = std::min<int64_t>(n, std::max<int64_t>(left, 0));
  if (maxReadSize > 0) count = std::min<int64_t>(count, maxReadSize);
  if (count > 0) std::memcpy(destination, data.data() + position, static_cast<size_t>(count));
  position += count;
  if (got) *got = static_cast<uint32_t>(count);
  return true;
}

bool CVORNMemoryReadStream::Stat(int64_t* size) {
  if (!size) return false;
  *size = static_cast<int64_t>(data.size());
  return true;
}
