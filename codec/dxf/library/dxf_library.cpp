// The C entry point of libdxfcodec.so, the only name the library exports besides the classes
// that cross libraries. Without api_save_file a DXF save fails with 0, as for a missing entry
// point.

#include "dxf_entry.h"
#include "vorn_export.h"

extern "C" {

VORN_EXPORT int api_load_file(SDllLoadOptions* options, int checkOnly) {
  try {
    return DXFLoadFile(options, checkOnly);
  } catch (...) {
    return 0;
  }
}
}
