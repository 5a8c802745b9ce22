#pragma once

#include <cstdint>

#include "layer_info.h"

class CVORNBaseApplicationInterface;

// Arrays of a document's layer records made for a caller and given back through
// VORNFreeLayerInfos. No lock of their own: the main frame calls them under its layer-information
// lock. Counts are 16-bit: a document with more than 32767 layers gets no array.

// Builds count fresh records (the layer record's defaults), then lets the document fill them:
// byId orders them by file id, layer and datatype, else the document's layer order; kindMask bit 1
// keeps only layers of a non-zero kind. True with count and array set (the caller owns them);
// false with nothing allocated and count and array untouched, for a null document, no layers, more
// than 32767 layers, an allocation that fails or a failed fill.
bool VORNGetLayerInfos(CVORNBaseApplicationInterface* document, int16_t& count,
                       CVORNLayerInfo**& array, bool byId, unsigned long kindMask);

// Deletes every record of the array and the array, then sets count to 0 and array to null. A
// count below 1 touches nothing and gives false.
bool VORNFreeLayerInfos(int16_t& count, CVORNLayerInfo**& array);

// Deletes count records (null slots included) and the array itself.
void VORNDeleteLayerInfoRecords(CVORNLayerInfo** array, int count);
// An array of count null pointers, or null when it cannot be allocated.
CVORNLayerInfo** VORNNewLayerInfoArray(int count);
