#pragma once

// The work of the codec's C entry point; the shared library exports it under the name the
// document library looks up (library/dxf_library.cpp).

#include "vorn_options.h"

// Recognises an ASCII DXF file (fileType 4) or a binary one by its sentinel (fileType 5) and,
// with checkOnly 0, reads it into the record's document (a binary file gives no content). 0 for
// a null record, name or document, a file that cannot be opened or is no DXF, with fileType
// untouched and no call of the callback; else 1, also when the reading stopped early.
int DXFLoadFile(SDllLoadOptions* options, int checkOnly);
