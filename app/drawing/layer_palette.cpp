/*
 * Finds colours by name and picks a layer's default colour name and fill from two fixed tables.
 * Both picks use the C++ remainder, which keeps the sign of the dividend, and both tables end with
 * one extra entry that negative remainders select. A layer's colour is handed out as a name, which
 * VORNFindColour turns into a value.
 */
#include "layer_palette.h"

#include <cstring>

namespace {

struct SNamedColour {
  char const* name;
  SVORNColour colour;
};

// By remainder 0 to 15, then black.
constexpr SNamedColour kColours[17] = {
    {"FOREST GREEN", {35, 142, 35, true}},   {"BLUE", {0, 0, 255, true}},
    {"CYAN", {0, 255, 255, true}},           {"GOLD", {204, 127, 50, true}},
    {"KHAKI", {159, 159, 95, true}},         {"ORANGE", {204, 50, 50, true}},
    {"PLUM", {234, 173, 234, true}},         {"WHEAT", {216, 216, 191, true}},
    {"RED", {255, 0, 0, true}},              {"GREEN", {0, 255, 0, true}},
    {"MAGENTA", {255, 0, 255, true}},        {"DARK OLIVE GREEN", {79, 79, 47, true}},
    {"YELLOW GREEN", {153, 204, 50, true}},  {"PURPLE", {176, 0, 255, true}},
    {"LIME GREEN", {50, 204, 50, true}},     {"MIDNIGHT BLUE", {47, 47, 79, true}},
    {"BLACK", {0, 0, 0, true}},
};

constexpr uint8_t kPatterns[11][8] = {
    {0x00, 0x22, 0x55, 0x22, 0x00, 0x22, 0x55, 0x22},
    {0xE0, 0xA0, 0xE0, 0x00, 0x0E, 0x0A, 0x0E, 0x00},
    {0x00, 0x3C, 0x42, 0x42, 0x42, 0x42, 0x3C, 0x00},
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},
    {0x00, 0x55, 0x00, 0x55, 0x00, 0x55, 0x00, 0x55},
    {0x88, 0x88, 0x44, 0x44, 0x22, 0x22, 0x11, 0x11},
    {0x88, 0x44, 0x22, 0x11, 0x11, 0x22, 0x44, 0x88},
    {0xC0, 0x30, 0x0C, 0x03, 0xC0, 0x30, 0x0C, 0x03},
    {0x88, 0x44, 0x22, 0x11, 0x88, 0x44, 0x22, 0x11},
    {0x11, 0x22, 0x44, 0x88, 0x11, 0x22, 0x44, 0x88},
    {0x00, 0x3C, 0x46, 0x4A, 0x52, 0x62, 0x3C, 0x00},  // negative remainders
};

}  // namespace

bool VORNFindColour(std::string const& name, SVORNColour& colour) {
  for (auto const& c : kColours)
    if (name == c.name) {
      colour = c.colour;
      return true;
    }
  return false;
}

char const* VORNLayerColourName(int32_t layer) {
  // Layer 18 gives 2 and so CYAN; layer -1 gives -1 and so BLACK, while layer -16 gives 0 and so
  // FOREST GREEN.
  const int32_t r = layer % 16;
  return r < 0 ? kColours[16].name : kColours[r].name;
}

void VORNLayerPattern(int32_t key, uint8_t (&rows)[8]) {
  VORNStandardPattern(key % 10, rows);
}

void VORNStandardPattern(int32_t k, uint8_t (&rows)[8]) {
  // A k outside 0 to 9 reads row 10, which keeps the index inside the table: key -3 arrives as -3
  // and takes row 10, key -20 arrives as 0.
  std::memcpy(rows, kPatterns[k >= 0 && k < 10 ? k : 10], 8);
}
