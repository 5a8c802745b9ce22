#pragma once

#include "vorn_options.h"

// The two operations behind the library's entry points. See README.md in this folder.
namespace markupcodec {

// checkOnly 1: 1 when the record's file is a markup file that a load reads whole, with or
// without a document in the record. checkOnly 0: reads it into the record's document (the
// markup list), all or nothing; 0 without a document.
int MarkupLoadFile(SDllLoadOptions* o, int checkOnly);
// Writes the markup list of the record's source document into its file; 0 for a null record,
// name or source and on any failure.
int MarkupSaveFile(SDllSaveOptions* o);

}  // namespace markupcodec
