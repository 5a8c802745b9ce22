/*
 * Makes and frees arrays of layer records that a document fills. An array starts with null slots
 * and gets its records one by one, so one cleanup routine serves a half-built array, a failed fill
 * and the final release alike. The caller's count and array are assigned last, after the fill has
 * succeeded.
 */
#include "layer_infos.h"

#include <algorithm>
#include <limits>
#include <new>

#include "application_interface.h"

void VORNDeleteLayerInfoRecords(CVORNLayerInfo** array, int count) {
  for (int i = 0; i < count; ++i) delete array[i];
  delete[] array;
}

CVORNLayerInfo** VORNNewLayerInfoArray(int count) {
  CVORNLayerInfo** array = new (std::nothrow) CVORNLayerInfo*[count];
  // Deleting a null pointer does nothing, so slots not yet filled cost the cleanup no test.
  if (array != nullptr) std::fill(array, array + count, nullptr);
  return array;
}

bool VORNGetLayerInfos(CVORNBaseApplicationInterface* document, int16_t& count,
                       CVORNLayerInfo**& array, bool byId, unsigned long kindMask) {
  if (document == nullptr) return false;
  const int layers = document->GetNumLayers(kindMask);
  // The count travels as 16 bits: a larger document cannot be described.
  if (layers <= 0 || layers > std::numeric_limits<int16_t>::max()) return false;
  const int16_t made = static_cast<int16_t>(layers);
  CVORNLayerInfo** records = VORNNewLayerInfoArray(made);
  if (records == nullptr) return false;
  for (int i = 0; i < made; ++i) {
    records[i] = new (std::nothrow) CVORNLayerInfo;
    if (records[i] == nullptr) {
      VORNDeleteLayerInfoRecords(records, made);
      return false;
    }
  }
  if (!document->GetLayerInfos(made, records, byId, kindMask)) {
    VORNDeleteLayerInfoRecords(records, made);
    return false;
  }
  count = made;
  array = records;
  return true;
}

bool VORNFreeLayerInfos(int16_t& count, CVORNLayerInfo**& array) {
  if (count < 1) return false;
  // A null array with a positive count still has its count reset and gives true.
  if (array != nullptr) VORNDeleteLayerInfoRecords(array, count);
  array = nullptr;
  count = 0;
  return true;
}
