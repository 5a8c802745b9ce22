#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "replace_file.h"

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

// Writes all of size bytes to the descriptor; false when any piece falls short.
bool WriteAllBytes(int descriptor, void const* bytes, size_t size);

// Saves name through a file reserved beside its target (the end of its chain of links): the
// writer writes the reserved file (through its descriptor, or by its name for a writer that can
// only open names) and answers whether it succeeded. Only then does the file replace the
// target; otherwise it is removed and an existing target stays as it was. A target that exists
// and is not a regular file is refused before anything is reserved. False when any step fails.
bool SaveThroughReservedFile(char const* name, std::function<bool(SReservedFile&)> const& writer);

}  // namespace lowio
