#pragma once

// The work of the codec's two C entry points; the shared library exports them under the names
// the document library looks up (library/gdsii_library.cpp).

#include "vorn_options.h"

// Recognises a GDSII stream and, with checkOnly 0, reads it into the record's document. 0 for
// a null record, name or document, a file that cannot be opened or that is no GDSII stream;
// else 1, also when the reading stopped early.
int GDSIILoadFile(SDllLoadOptions* options, int checkOnly);
// Writes the record's source document. 0 for a null record, name or document, when the
// document cannot be written (checked before the output is opened, so no file is made), when
// the output cannot be opened, when the write fails or its final flush does; else 1.
int GDSIISaveFile(SDllSaveOptions* options);
