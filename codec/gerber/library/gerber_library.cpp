// The C entry point of libgerbercodec.so, the only C name the library exports besides the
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
}
