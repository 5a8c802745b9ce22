#pragma once

// The work of the codec's C entry points; the shared library exports them under the names the
// document library looks up (library/gerber_library.cpp).

#include "vorn_options.h"

// Recognises a Gerber file (checkOnly non-zero) or reads it into the record's document
// (checkOnly 0). 0 for a null record, name or document, a file that cannot be opened, a given
// type other than Gerber or Excellon, or a file that is not recognised; else 1, also when the
// reading stopped early. The codec starts no thread of its own; the shared gzip-transparent
// buffer may inflate ahead on a second thread for inputs of 1 MiB or more, which it joins
// before the call returns.
int GerberLoadFile(SDllLoadOptions* options, int checkOnly);

// Saves the record's document as Gerber RS-274X (whole or partly, as the record asks). 0 for a
// null record, name or document, for an Excellon output (not written yet), for a document that
// cannot be saved as asked (nothing to write, or a whole save of not exactly one library; the
// target is then neither created nor touched), when the output cannot be opened, or when a
// byte could not be written or the last flush failed; else 1. No thread is started.
int GerberSaveFile(SDllSaveOptions* options);
