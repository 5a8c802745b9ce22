#pragma once

// The work of the codec's C entry point; the shared library exports it under the name the
// document library looks up (library/gerber_library.cpp). Saving Gerber is not there yet: the
// library has no api_save_file, so a save fails with 0 as for a missing entry point.

#include "vorn_options.h"

// Recognises a Gerber file (checkOnly non-zero) or reads it into the record's document
// (checkOnly 0). 0 for a null record, name or document, a file that cannot be opened, a given
// type other than Gerber or Excellon, or a file that is not recognised; else 1, also when the
// reading stopped early. The codec starts no thread of its own; the shared gzip-transparent
// buffer may inflate ahead on a second thread for inputs of 1 MiB or more, which it joins
// before the call returns.
int GerberLoadFile(SDllLoadOptions* options, int checkOnly);
