#include "gzip_descriptor.h"

#include "lowio.h"

gzFile VORNOpenGzipOnDuplicate(int descriptor, char const* mode) {
  if (descriptor < 0 || mode == nullptr) return nullptr;
  const int duplicate = lowio::_dup(descriptor);
  if (duplicate < 0) return nullptr;
  gzFile gz = gzdopen(duplicate, mode);
  if (gz == nullptr) {
    lowio::_close(duplicate);
    return nullptr;
  }
  // Only fails once a transfer has begun or for a size below zlib's minimum; neither applies.
  gzbuffer(gz, kVORNGzipBufferSize);
  return gz;
}
