/*
 * Each entry point turns the caller's record into one CGDSII_File: loading opens the parser, tests
 * the header and reads unless checkOnly is set, with exceptions turned into 0, while saving passes
 * the same class to a shared template.
 */
#include "gdsii_entry.h"

#include <string>

#include "application_callback.h"
#include "decoder_save.h"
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

int GDSIISaveFile(SDllSaveOptions* options) { return DECODERSaveFile<CGDSII_File>(options); }
