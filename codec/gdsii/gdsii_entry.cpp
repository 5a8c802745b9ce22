#include "gdsii_entry.h"

#include <string>

#include "application_callback.h"
#include "gdsii_file.h"

int GDSIILoadFile(SDllLoadOptions* options, int checkOnly) {
  try {
    if (options == nullptr || options->fileName == nullptr ||
        options->applicationInterface == nullptr)
      return 0;
    CGDSII_File file(options->fileName, options->applicationInterface);
    if (!file.OpenParser() || !file.CheckFile()) return 0;
    if (options->callback != nullptr) options->callback->SetFileType(FileLoaderTypeGDSIIBinary);
    if (checkOnly == 0) file.ReadFile();
    file.CloseParser();
    file.CloseWriter();
    return 1;
  } catch (...) {
    return 0;
  }
}

int GDSIISaveFile(SDllSaveOptions* options) {
  try {
    if (options == nullptr || options->fileName == nullptr || options->sourceInterface == nullptr)
      return 0;
    CGDSII_File file(options->fileName, options->sourceInterface);
    // A document that cannot be written leaves the target untouched: nothing is opened.
    if (!file.CheckSaveInput(options)) return 0;
    if (!file.OpenWriter(options->compression, static_cast<long long>(options->sizeGuess)))
      return 0;
    const bool written = file.WriteFile(options);
    const bool closed = file.CloseWriter();
    file.CloseParser();
    return written && closed ? 1 : 0;
  } catch (...) {
    return 0;
  }
}
