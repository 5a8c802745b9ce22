#pragma once

#include <zlib.h>

// zlib's own buffer for every gzip handle the codec buffers open.
constexpr unsigned kVORNGzipBufferSize = 131072;

// A zlib gzip handle (mode "rb" or "wb", default level and strategy) on a duplicate of
// descriptor, with its buffer set to kVORNGzipBufferSize before any transfer. The handle owns the
// duplicate: gzclose closes it. Null for a negative descriptor or when the duplicate or zlib
// fails; a duplicate that zlib did not take is closed here.
gzFile VORNOpenGzipOnDuplicate(int descriptor, char const* mode);
