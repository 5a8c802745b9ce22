#pragma once

// The save road of a codec whose file object writes the whole document: the input is checked
// before anything is opened, so a document that cannot be written leaves the target untouched;
// the save is good only when the writing and the last flush both are and no writer refused a
// part of the document (the options' refusal says which). Never throws.

#include "vorn_options.h"

template <class TFile>
int DECODERSaveFile(SDllSaveOptions* options) {
  try {
    if (options == nullptr || options->fileName == nullptr || options->sourceInterface == nullptr)
      return 0;
    options->refusal[0] = '\0';
    TFile file(options->fileName, options->sourceInterface);
    file.outputDescriptor = options->outputDescriptor;
    if (!file.CheckSaveInput(options)) return 0;
    if (!file.OpenWriter(options->compression, static_cast<long long>(options->sizeGuess)))
      return 0;
    const bool written = file.WriteFile(options);
    const bool closed = file.CloseWriter();
    file.CloseParser();
    // A writer that refused a part it cannot write fails the save, whatever it wrote.
    return written && closed && options->refusal[0] == '\0' ? 1 : 0;
  } catch (...) {
    return 0;
  }
}
