#pragma once

#include <charconv>
#include <cstdint>
#include <limits>
#include <string>
#include <system_error>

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

  // Whether the record is by number and its key is an optional sign followed by decimal digits
  // (a sign alone included, which reads as 0).
  bool HasNumberKey() const {
    if (keyType != kByNumber || layerKey.empty()) return false;
    const size_t first = layerKey[0] == '+' || layerKey[0] == '-' ? 1 : 0;
    return layerKey.find_first_not_of("0123456789", first) == std::string::npos;
  }

  // The layer number of a record by number: -1 unless HasNumberKey; otherwise the number,
  // saturated at the 32-bit limits, taken as its low 16 bits (32768 gives -32768, 65536 gives 0).
  int16_t GetLayerNumber() const {
    if (!HasNumberKey()) return -1;
    char const* begin = layerKey.data();
    char const* const end = begin + layerKey.size();
    const bool negative = *begin == '-';
    if (*begin == '+' || *begin == '-') ++begin;
    if (begin == end) return 0;  // a sign alone reads as 0
    // Digits beyond 64 bits saturate like the 32-bit reading does.
    int64_t value = 0;
    if (std::from_chars(begin, end, value).ec == std::errc::result_out_of_range) {
      value = std::numeric_limits<int64_t>::max();
    }
    if (negative) value = -value;
    if (value > std::numeric_limits<int32_t>::max()) value = std::numeric_limits<int32_t>::max();
    if (value < std::numeric_limits<int32_t>::min()) value = std::numeric_limits<int32_t>::min();
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(value) & 0xFFFFu));
  }
};

// Whether two records denote the same layer: the same key type, the same key byte for byte, the
// same file id and the same data type. Colour, fill, visibility, display name and the document
// index play no part.
inline bool SameLayer(CVORNLayerDisplaySettings const& a, CVORNLayerDisplaySettings const& b) {
  return a.keyType == b.keyType && a.layerKey == b.layerKey && a.fileId == b.fileId &&
         a.dataType == b.dataType;
}
