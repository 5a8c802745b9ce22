// Fuzz target of the Excellon reader: every input is written to a scratch file, probed once by
// the Gerber codec (detection and the format question, refused) and then loaded with the type
// given as Excellon, so that the Excellon records read every input, into a real document that
// is then released. Built only with the fuzzing build (QUILLON_FUZZ, clang's libFuzzer).

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "document.h"
#include "gerber_entry.h"
#include "lowio.h"

namespace {

std::string const& ScratchPath() {
  static std::string const path = "/tmp/excellon_fuzz_" + std::to_string(::getpid()) + ".drl";
  return path;
}

bool WriteScratch(std::string const& path, uint8_t const* data, size_t size) {
  const int fd = lowio::_creat(path.c_str());
  if (fd < 0) return false;
  const bool written =
      size == 0 || lowio::_write(fd, data, static_cast<unsigned int>(size)) == static_cast<int>(size);
  lowio::_close(fd);
  return written;
}

// Answers no question, as while several files are opened at once.
class CRefusingCallback : public CVORNBaseApplicationCallback {
 public:
  void SetReadingStatus(int) override {}
  bool AskForFileFormat(int&, enumLengthUnit&, enumCoordsZeroFormat&, int, enumFileLoaderType*,
                        bool, bool) override {
    return false;
  }
  bool SetFileType(int) override { return true; }
  bool Report(void*, int, SVORNBaseEntity*) override { return true; }
};

// One call of the entry point into a new document, which is then released.
void LoadOnce(std::string& path, int checkOnly, bool giveExcellon) {
  CRefusingCallback callback;
  CVORN2DApplicationInterface document;
  document.SetBaseApplicationCallback(&callback);
  SDllLoadOptions options;
  options.fileName = path.data();
  options.applicationInterface = &document;
  options.callback = &callback;
  options.fileTypeGiven = giveExcellon;
  options.givenFileType = giveExcellon ? FileLoaderTypeExcellon : 0;
  GerberLoadFile(&options, checkOnly);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
  std::string path = ScratchPath();
  if (!WriteScratch(path, data, size)) return 0;
  LoadOnce(path, 1, false);
  LoadOnce(path, 0, true);
  return 0;
}
