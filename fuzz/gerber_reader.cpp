// Fuzz target of the Gerber reader: every input is written to a scratch file, probed and, when
// the codec takes it, loaded into a real document, which is then released. Built only with the
// fuzzing build (QUILLON_FUZZ, clang's libFuzzer).

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "document.h"
#include "gerber_entry.h"
#include "lowio.h"

namespace {

std::string const& ScratchPath() {
  static std::string const input = "/tmp/gerber_fuzz_" + std::to_string(::getpid()) + "_in.gbr";
  return input;
}

bool WriteScratch(std::string const& path, uint8_t const* data, size_t size) {
  const int fd = lowio::_creat(path.c_str());
  if (fd < 0) return false;
  const bool written =
      size == 0 || lowio::_write(fd, data, static_cast<unsigned int>(size)) == static_cast<int>(size);
  lowio::_close(fd);
  return written;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
  std::string input = ScratchPath();
  if (!WriteScratch(input, data, size)) return 0;
  CVORN2DApplicationInterface document;
  SDllLoadOptions load;
  load.fileName = input.data();
  load.applicationInterface = &document;
  // The oval shape follows the first byte, so that every oval builder is reached.
  load.ovalApertureType =
      static_cast<enumGerberOvalApertureType>(size > 0 ? data[0] % 4 : 0);
  if (GerberLoadFile(&load, 1) == 1) GerberLoadFile(&load, 0);
  return 0;
}
