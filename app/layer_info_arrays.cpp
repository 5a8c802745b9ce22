/*
 * Builds, copies and frees heap arrays of layer records, passed around as a count and a pointer to
 * record pointers. GetLayerInfos and CopyLayerInfos fill a local array and write the caller's
 * count and array only once everything has succeeded, so a failure leaves both as they were. The
 * caller then owns the array and gives it back through FreeLayerInfos. Getting and freeing hold
 * the lock passed in; copying takes none.
 */
#include "layer_info_arrays.h"

#include <algorithm>
#include <limits>
#include <new>

#include "application_interface.h"

namespace {

// Deletes the records of an array (null slots included) and the array.
void DeleteRecords(CVORNLayerInfo** array, int count) {
  for (int i = 0; i < count; ++i) delete array[i];
  delete[] array;
}

// An array of count null pointers, or null when it cannot be allocated.
CVORNLayerInfo** NewNullArray(int count) {
  CVORNLayerInfo** array = new (std::nothrow) CVORNLayerInfo*[count];
  // The nulls let a partly filled array be deleted, since delete on a null pointer does nothing.
  if (array != nullptr) std::fill(array, array + count, nullptr);
  return array;
}

}  // namespace

bool GetLayerInfos(wxCriticalSection& lock, CVORNBaseApplicationInterface* document,
                   int16_t& count, CVORNLayerInfo**& array, bool byId, unsigned long kindMask) {
  wxCriticalSectionLocker locker(lock);
  if (document == nullptr) return false;
  const int layers = document->GetNumLayers(kindMask);
  // The count travels as 16 bits: a larger document cannot be described.
  if (layers <= 0 || layers > std::numeric_limits<int16_t>::max()) return false;
  // Not const, because FreeLayerInfos takes the count by reference and sets it to 0.
  int16_t made = static_cast<int16_t>(layers);
  CVORNLayerInfo** records = NewNullArray(made);
  if (records == nullptr) return false;
  for (int i = 0; i < made; ++i) {
    records[i] = new (std::nothrow) CVORNLayerInfo;
    if (records[i] == nullptr) {
      // If the fourth of five allocations fails, this deletes three records and passes over two
      // null slots.
      FreeLayerInfos(lock, made, records);
      return false;
    }
  }
  if (!document->GetLayerInfos(made, records, byId, kindMask)) {
    // Taken again by this thread: the lock is re-entrant.
    FreeLayerInfos(lock, made, records);
    return false;
  }
  count = made;
  array = records;
  return true;
}

bool FreeLayerInfos(wxCriticalSection& lock, int16_t& count, CVORNLayerInfo**& array) {
  wxCriticalSectionLocker locker(lock);
  // With a count below 1 nothing is freed and the array pointer stays as it is.
  if (count < 1) return false;
  if (array != nullptr) DeleteRecords(array, count);
  array = nullptr;
  count = 0;
  return true;
}

bool CopyLayerInfos(int16_t& count, CVORNLayerInfo**& array, int16_t sourceCount,
                    CVORNLayerInfo* const* source) {
  if (sourceCount <= 0 || source == nullptr) return false;
  CVORNLayerInfo** copies = NewNullArray(sourceCount);
  if (copies == nullptr) return false;
  for (int i = 0; i < sourceCount; ++i) {
    CVORNLayerInfo const* from = source[i];
    // A null slot in the source stays null in the copy, so the positions still match.
    if (from == nullptr) continue;
    CVORNLayerInfo* to = new (std::nothrow) CVORNLayerInfo;
    // Stored before the name and text are set, so DeleteRecords frees this record too when either
    // call fails.
    copies[i] = to;
    if (to == nullptr || !to->SetName(from->name) || !to->SetText(from->text)) {
      DeleteRecords(copies, sourceCount);
      return false;
    }
    to->kind = from->kind;
    to->index = from->index;
    to->fileId = from->fileId;
    to->layer = from->layer;
    to->datatype = from->datatype;
    to->visible = from->visible;
  }
  count = sourceCount;
  array = copies;
  return true;
}
