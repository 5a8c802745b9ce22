#pragma once

#include <cstddef>
#include <string>

namespace lowio {

// Replaces the contents of the file name with size bytes, so that a failed write leaves the old
// file whole: the bytes go into a file reserved beside the target (the end of name's chain of
// links, as ReplacementTarget gives it), which replaces the target only once every byte was
// written and the file closed. A target that exists and is not a regular file is never
// written. False, with nothing left behind, when any step fails.
bool ReplaceFileContents(char const* name, void const* bytes, size_t size);

// Reads the whole file name into bytes when it is a regular file (after following links) of at
// most maxSize bytes. It is opened without blocking, so a FIFO or a device is refused at once,
// never waited on. False, with bytes empty, otherwise.
bool ReadRegularFile(char const* name, size_t maxSize, std::string& bytes);

}  // namespace lowio
