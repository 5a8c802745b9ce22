#pragma once

#include <cstdint>
#include <string>

#include "draw_surface.h"

// The colour database's values by name ("FOREST GREEN", "BLACK", ...); false for an unknown
// name.
bool VORNFindColour(std::string const& name, SVORNColour& colour);
// The name of a layer's default colour: the sixteen names by remainder of the index divided by
// 16 (with the index's sign); a negative remainder gives "BLACK".
char const* VORNLayerColourName(int32_t layer);
// The default fill of a key: the ten 8 x 8 patterns by remainder of the key divided by 10 (with
// the key's sign), and one more for a negative remainder. Rows top to bottom, bit 7 leftmost.
void VORNLayerPattern(int32_t key, uint8_t (&rows)[8]);
// The drawing engine's default pattern k, 0 to 9 (the one for a negative remainder outside that
// range), rows as above. The one table behind the default fills and the standard patterns of the
// fill-pattern editor.
void VORNStandardPattern(int32_t k, uint8_t (&rows)[8]);
