/*
 * Loads a DXF through one local CDXF_File, which is opened, recognised, optionally read and closed
 * in that order; saving is left to the DECODERSaveFile template.
 */
#include "dxf_entry.h"

#include <new>

#include "application_callback.h"
#include "decoder_save.h"
#include "dxf_file.h"

int DXFLoadFile(SDllLoadOptions* options, int checkOnly) {
  try {
    if (options == nullptr || options->fileName == nullptr ||
        options->applicationInterface == nullptr)
      return 0;
    CDXF_File file(options->fileName, options->applicationInterface);
    if (!file.OpenParser() || !file.CheckFile()) return 0;
    // CheckFile has just set fileFormat, so the type is valid only from here on.
    options->fileType = file.fileFormat == CDXF_File::kFormatBinary ? FileLoaderTypeDXFBinary
                                                                    : FileLoaderTypeDXFAscii;
    if (options->callback != nullptr) options->callback->SetFileType(options->fileType);
    if (checkOnly == 0) {
      // Caught here, not by the outer handler, so that the out-of-memory message below still
      // reaches the options.
      try {
        file.ReadFile();
      } catch (std::bad_alloc const&) {
        file.NoteOutOfMemory();
      }
    }
    file.CloseParser();
    file.CloseWriter();
    // A document that could not take every entity is not the file.
    if (file.OutOfMemory()) {
      file.SetOutOfMemoryMessage(options);
      return 0;
    }
    return 1;
  } catch (...) {
    // Unwinding has already run the file's destructor, which closes parser and writer.
    return 0;
  }
}

int DXFSaveFile(SDllSaveOptions* options) { return DECODERSaveFile<CDXF_File>(options); }
