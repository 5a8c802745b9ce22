// The C entry points of libgerbercodec.so, the only C names the library exports besides the
// classes that cross libraries.

#include "gerber_entry.h"
#include "vorn_export.h"

extern "C" {

VORN_EXPORT int api_load_file(SDllLoadOptions* options, int checkOnly) {
  try {
    return GerberLoadFile(options, checkOnly);
  } catch (...) {
    return 0;
  }
}

VORN_EXPORT int api_save_file(SDllSaveOptions* options) {
  try {
    return GerberSaveFile(options);
  } catch (...) {
    return 0;
  }
}
}
