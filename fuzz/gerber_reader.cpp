// Fuzz target of the Gerber reader and writer: every input is written to a scratch file, probed
// and, when the codec takes it, loaded into a real document, which is then saved as Gerber into
// the discard stream with every writer option set, and released. Built only with the fuzzing
// build (QUILLON_FUZZ, clang's libFuzzer).

#include <cstddef>
#include <cstdint>
#include <string>

#include "document.h"
#include "gerber_entry.h"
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

// Every option of the Gerber writer on; the document's own units.
void SaveDiscarded(CVORN2DApplicationInterface& document) {
  std::string output = OutputPath();
  SDllSaveOptions save;
  save.fileName = output.data();
  save.sourceInterface = &document;
  save.outputFileType = FileLoaderTypeGerber;
  save.compression = CompressionDiscard;
  save.userUnit = document.GetUnit(VORNUnitUser);
  save.metersPerUnit = document.GetUnit(VORNUnitMetersPerUnit);
  save.writeNativeShapes = true;
  save.referenceMode = true;
  save.gerberStepRepeatOption = true;
  save.writeDefaultAperture = true;
  save.defaultApertureSize = 0.01;
  GerberSaveFile(&save);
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
  if (GerberLoadFile(&load, 1) == 1 && GerberLoadFile(&load, 0) == 1) SaveDiscarded(document);
  return 0;
}
