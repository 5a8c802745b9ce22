#include "layer_info_arrays.h"

bool GetLayerInfos(wxCriticalSection&, CVORNBaseApplicationInterface*, int16_t&, CVORNLayerInfo**&,
                   bool, unsigned long) { return false; }
bool FreeLayerInfos(wxCriticalSection&, int16_t&, CVORNLayerInfo**&) { return false; }
bool CopyLayerInfos(int16_t&, CVORNLayerInfo**&, int16_t, CVORNLayerInfo* const*) { return false; }
