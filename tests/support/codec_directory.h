#pragma once

// The codec libraries as the document library's loader finds them from a test executable that
// holds the loader itself: by default beside the executable (build/bin), or in a directory set
// for as long as a CodecDirectory lives. A save test asserts CodecFound first, so that a save
// answering 0 failed for its own reason and not because no codec library was loaded.

#include <string>

#include "dynlib.h"

namespace test_support {

// True when the loader opens the codec library of the name ("gdsiicodec.dll"); it is closed
// again at once.
inline bool CodecFound(char const* codecName) {
  dynlib::Handle library = dynlib::Load(codecName);
  dynlib::Free(library);
  return library != nullptr;
}

// While it lives, the loader takes the codec libraries from the directory.
class CodecDirectory {
 public:
  explicit CodecDirectory(std::string const& directory) { dynlib::SetLibraryDirectory(directory); }
  ~CodecDirectory() { dynlib::SetLibraryDirectory(""); }
  CodecDirectory(CodecDirectory const&) = delete;
  CodecDirectory& operator=(CodecDirectory const&) = delete;
};

}  // namespace test_support
