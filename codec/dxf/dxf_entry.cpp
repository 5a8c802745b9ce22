#include "dxf_entry.h"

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
    options->fileType = file.fileFormat == CDXF_File::kFormatBinary ? FileLoaderTypeDXFBinary
                                                                    : FileLoaderTypeDXFAscii;
    if (options->callback != nullptr) options->callback->SetFileType(options->fileType);
    if (checkOnly == 0) file.ReadFile();
    file.CloseParser();
    file.CloseWriter();
    return 1;
  } catch (...) {
    return 0;
  }
}

int DXFSaveFile(SDllSaveOptions* options) { return DECODERSaveFile<CDXF_File>(options); }
