// Fuzz target of the Gerber reader and writer: every input is written to a scratch file, probed
// and, when the codec takes it, loaded into a real document, which is then saved as Gerber
// and as Excellon into the discard stream with every writer option set, and released. Built
// only with the fuzzing build (QUILLON_FUZZ, clang's libFuzzer).

#include <cstddef>
#include <cstdint>
#include <string>

#include "document.h"
#include "gerber_entry.h"
#include "save_discarded.h"
#include "scratch_input.h"

namespace {

std::string const& ScratchPath() {
  static std::string const input = fuzz::ScratchName("gerber_fuzz", "in.gbr");
  return input;
}

std::string const& OutputPath() {
  static std::string const output = fuzz::ScratchName("gerber_fuzz", "out.gbr");
  return output;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
  std::string input = ScratchPath();
  if (!fuzz::WriteScratch(input, data, size)) return 0;
  CVORN2DApplicationInterface document;
  SDllLoadOptions load;
  load.fileName = input.data();
  load.applicationInterface = &document;
  // The oval shape follows the first byte, so that every oval builder is reached.
  load.ovalApertureType =
      static_cast<enumGerberOvalApertureType>(size > 0 ? data[0] % 4 : 0);
  if (GerberLoadFile(&load, 1) == 1 && GerberLoadFile(&load, 0) == 1) {
    fuzz::SaveDiscarded(document, OutputPath(), FileLoaderTypeGerber);
    fuzz::SaveDiscarded(document, OutputPath(), FileLoaderTypeExcellon);
  }
  return 0;
}
