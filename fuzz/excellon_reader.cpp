// Fuzz target of the Excellon reader: every input is written to a scratch file, probed once by
// the Gerber codec (detection and the format question, refused: QuietCallback answers no
// question, as while several files are opened at once) and then loaded with the type
// given as Excellon, so that the Excellon records read every input, into a real document that
// is then saved as Excellon into the discard stream with every writer option set, and
// released. Built only with the fuzzing build (QUILLON_FUZZ, clang's libFuzzer).

#include <cstddef>
#include <cstdint>
#include <string>

#include "document.h"
#include "gerber_entry.h"
#include "quiet_callback.h"
#include "save_discarded.h"
#include "scratch_input.h"

namespace {

std::string const& ScratchPath() {
  static std::string const path = fuzz::ScratchName("excellon_fuzz", "in.drl");
  return path;
}

// One call of the entry point into a new document, which is then released.
void LoadOnce(std::string& path, int checkOnly, bool giveExcellon) {
  QuietCallback callback;
  CVORN2DApplicationInterface document;
  document.SetBaseApplicationCallback(&callback);
  SDllLoadOptions options;
  options.fileName = path.data();
  options.applicationInterface = &document;
  options.callback = &callback;
  options.fileTypeGiven = giveExcellon;
  options.givenFileType = giveExcellon ? FileLoaderTypeExcellon : 0;
  if (GerberLoadFile(&options, checkOnly) == 1 && checkOnly == 0) {
    static std::string const output = fuzz::ScratchName("excellon_fuzz", "out.drl");
    fuzz::SaveDiscarded(document, output, FileLoaderTypeExcellon);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
  std::string path = ScratchPath();
  if (!fuzz::WriteScratch(path, data, size)) return 0;
  LoadOnce(path, 1, false);
  LoadOnce(path, 0, true);
  return 0;
}
