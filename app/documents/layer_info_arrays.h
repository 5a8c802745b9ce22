#pragma once

#include <cstdint>

#include <wx/thread.h>

#include "layer_info.h"

class CVORNBaseApplicationInterface;

// Arrays of layer records made for a caller (the drawing threads, the layer lists, the
// conversion window), given back through FreeLayerInfos: the drawing library's VORNGetLayerInfos
// and VORNFreeLayerInfos (layer_infos.h) under the caller's lock (the main frame's
// layer-information lock). Counts are 16-bit: a document with more than 32767 layers gets no
// array.

// Builds count fresh records (the layer record's defaults), then lets the document fill them:
// byId orders them by file id, layer and datatype, else the document's layer order; kindMask bit 1
// keeps only layers of a non-zero kind. True with count and array set (the caller owns them);
// false with nothing allocated and count and array untouched, for a null document, no layers, more
// than 32767 layers, an allocation that fails or a failed fill.
bool GetLayerInfos(wxCriticalSection& lock, CVORNBaseApplicationInterface* document,
                   int16_t& count, CVORNLayerInfo**& array, bool byId, unsigned long kindMask);

// Deletes every record of the array and the array, then sets count to 0 and array to null. A
// count below 1 touches nothing and gives false.
bool FreeLayerInfos(wxCriticalSection& lock, int16_t& count, CVORNLayerInfo**& array);

// A deep copy of sourceCount records (null slots stay null) into count and array. False for a
// count below 1, a null source or an allocation that fails (nothing is then left allocated).
bool CopyLayerInfos(int16_t& count, CVORNLayerInfo**& array, int16_t sourceCount,
                    CVORNLayerInfo* const* source);

// How the layer lists of a view ask for their records: GDSII and the DXF types (file types 1,
// 3, 4 and 5) by composite id and without the per-file layers, every other type in the
// document's order with them. True for the first.
bool VORNListsLayersById(int fileType);
