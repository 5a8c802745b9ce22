#pragma once

#include <cstddef>

namespace lowio {

// Replaces the contents of the file name with size bytes, so that a failed write leaves the old
// file whole: the bytes go into a file reserved beside the target (the end of name's chain of
// links, as ReplacementTarget gives it), which replaces the target only once every byte was
// written and the file closed. A target that exists and is not a regular file is never
// written. False, with nothing left behind, when any step fails.
bool ReplaceFileContents(char const* name, void const* bytes, size_t size);

}  // namespace lowio
