#pragma once

// The work of the codec's C entry points; the shared library exports them under the names the
// document library looks up (library/dxf_library.cpp).

#include "vorn_options.h"

// Recognises an ASCII DXF file (fileType 4) or a binary one by its sentinel (fileType 5) and,
// with checkOnly 0, reads it into the record's document (a binary file gives no content). 0 for
// a null record, name or document, a file that cannot be opened or is no DXF, with fileType
// untouched and no call of the callback; else 1, also when the reading stopped early.
int DXFLoadFile(SDllLoadOptions* options, int checkOnly);

// Writes the record's document (or, with savePartially, a selection of it) as DXF R12 ASCII,
// plain, gzip or into nothing (compression 3: the file is made and stays empty), whatever DXF
// type outputFileType asks for. 0 for a null record, name or document; 0 without creating or
// touching the file when there is nothing to write (no top entities, a whole save without
// exactly one library, a partial save with nothing to walk); 0 when the output cannot be made,
// when anything could not be written, or when closing the output fails. Else 1.
int DXFSaveFile(SDllSaveOptions* options);
