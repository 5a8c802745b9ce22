// The two C entry points of libmarkupcodec.so, the only names the library exports besides the
// classes that cross libraries.

#include "markup_entry.h"
#include "vorn_export.h"

extern "C" {

VORN_EXPORT int api_load_file(SDllLoadOptions* options, int checkOnly) {
  try {
    return markupcodec::MarkupLoadFile(options, checkOnly);
  } catch (...) {
    return 0;
  }
}

VORN_EXPORT int api_save_file(SDllSaveOptions* options) {
  try {
    return markupcodec::MarkupSaveFile(options);
  } catch (...) {
    return 0;
  }
}
}
