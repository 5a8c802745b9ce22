// Fuzz target of the GDSII reader: every input is written to a scratch file, loaded by the
// codec into a real document and, when the codec takes it, saved again with the discarding
// writer. Built only with the fuzzing build (QUILLON_FUZZ, clang's libFuzzer).

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "document.h"
#include "gdsii_entry.h"
#include "lowio.h"

namespace {

std::string const& ScratchPath(char const* tag) {
  static std::string const input = "/tmp/gdsii_fuzz_" + std::to_string(::getpid()) + "_in.gds";
  static std::string const output = "/tmp/gdsii_fuzz_" + std::to_string(::getpid()) + "_out.gds";
  return tag[0] == 'i' ? input : output;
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
  std::string input = ScratchPath("in");
  if (!WriteScratch(input, data, size)) return 0;
  CVORN2DApplicationInterface document;
  SDllLoadOptions load;
  load.fileName = input.data();
  load.applicationInterface = &document;
  if (GDSIILoadFile(&load, 0) != 1) return 0;
  std::string output = ScratchPath("out");
  SDllSaveOptions save;
  save.fileName = output.data();
  save.sourceInterface = &document;
  save.outputFileType = FileLoaderTypeGDSIIBinary;
  save.compression = CompressionDiscard;
  save.userUnit = document.GetUnit(VORNUnitUser);
  save.metersPerUnit = document.GetUnit(VORNUnitMetersPerUnit);
  save.year = 2009;
  save.month = 1;
  save.day = 2;
  GDSIISaveFile(&save);
  return 0;
}
