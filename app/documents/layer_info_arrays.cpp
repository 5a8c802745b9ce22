/*
 * Builds, copies and releases arrays of layer records that the caller then owns. Building and
 * releasing hold the caller's lock for the whole library call, whereas copying takes no lock, so
 * its source must not change meanwhile.
 */
#include "layer_info_arrays.h"

#include <new>

#include "application_interface.h"
#include "layer_infos.h"
#include "modelapi_enums.h"

bool GetLayerInfos(wxCriticalSection& lock, CVORNBaseApplicationInterface* document,
                   int16_t& count, CVORNLayerInfo**& array, bool byId, unsigned long kindMask) {
  wxCriticalSectionLocker locker(lock);
  return VORNGetLayerInfos(document, count, array, byId, kindMask);
}

bool FreeLayerInfos(wxCriticalSection& lock, int16_t& count, CVORNLayerInfo**& array) {
  wxCriticalSectionLocker locker(lock);
  return VORNFreeLayerInfos(count, array);
}

bool CopyLayerInfos(int16_t& count, CVORNLayerInfo**& array, int16_t sourceCount,
                    CVORNLayerInfo* const* source) {
  if (sourceCount <= 0 || source == nullptr) return false;
  CVORNLayerInfo** copies = VORNNewLayerInfoArray(sourceCount);
  if (copies == nullptr) return false;
  for (int i = 0; i < sourceCount; ++i) {
    CVORNLayerInfo const* from = source[i];
    // Skipping keeps positions aligned: from a source of A, null, B, the copy of B still lands at
    // index 2.
    if (from == nullptr) continue;
    CVORNLayerInfo* to = new (std::nothrow) CVORNLayerInfo;
    // Stored before its strings are set, so that a failing SetName or SetText releases this record
    // with the others.
    copies[i] = to;
    if (to == nullptr || !to->SetName(from->name) || !to->SetText(from->text)) {
      VORNDeleteLayerInfoRecords(copies, sourceCount);
      return false;
    }
    to->kind = from->kind;
    to->index = from->index;
    to->fileId = from->fileId;
    to->layer = from->layer;
    to->datatype = from->datatype;
    to->visible = from->visible;
  }
  // Written only once every record is copied, so a failure leaves the caller's values alone.
  count = sourceCount;
  array = copies;
  return true;
}

bool VORNListsLayersById(int fileType) {
  return fileType == FileLoaderTypeGDSIIBinary || fileType == FileLoaderTypeDXF ||
         fileType == FileLoaderTypeDXFAscii || fileType == FileLoaderTypeDXFBinary;
}
