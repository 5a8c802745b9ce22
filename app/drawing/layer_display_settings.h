#pragma once

#include <cstdint>
#include <string>

#include "draw_surface.h"

// How one layer of a document is to be shown: which layer (by its number or by its name), its
// colour, its fill, its visibility and its shown name. A plain value.
struct CVORNLayerDisplaySettings {
  // Key types.
  static constexpr int32_t kByNumber = 0;
  static constexpr int32_t kByName = 1;

  int32_t qlnLayerId = -1;  // the document's index of the layer it was taken from; -1 none
  int16_t fileId = 0;
  int16_t dataType = 0;
  std::string layerKey;        // by number: the layer number in decimal; by name: the name
  int32_t keyType = kByNumber;  // 0 by number, 1 by name
  bool hasColour = false;
  SVORNColour colour{0, 0, 0, true};
  bool hasBrush = false;
  // An 8 x 8 stipple whose set pixels take the layer colour; all 64 set by default.
  SVORNBrush brush = SVORNBrush::Stipple({255, 255, 255, true},
                                         {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
  bool visible = true;
  std::string displayName;
};
