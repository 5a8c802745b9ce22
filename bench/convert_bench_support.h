#pragma once

// What the convert window hands the record filler for a save of a loaded document: the format,
// the source's file type, the document, the target and the present local time.

#include <ctime>
#include <string>

#include "convert_rules.h"

namespace bench {

inline SVORNFillInput ConvertInput(CVORNBaseApplicationInterface* document, int format,
                                   int sourceType, std::string const& target) {
  SVORNFillInput input;
  input.choices.format = format;
  input.sourceType = sourceType;
  input.document = document;
  input.fileName = target;
  const std::time_t now = std::time(nullptr);
  localtime_r(&now, &input.now);
  return input;
}

}  // namespace bench
