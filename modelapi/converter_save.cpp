// The conversion a save runs before it writes, when the record asks for connected polylines
// or a Boolean union.

#include "converter.h"
#include "document.h"
#include "vorn_options.h"

bool VORNConvertForSave(CVORN2DApplicationInterface& source, SDllSaveOptions const& o,
                        CVORNBaseApplicationInterface& converted) {
  // With both asked for, only the union is done.
  const unsigned long flags =
      o.booleanUnion ? VORN_CONVERT_UNION | VORN_CONVERT_SAVE_MARK : VORN_CONVERT_CONNECT_POLYLINES;
  SConvertParams params;
  params.flags = flags;
  if (o.partialParams.layerMapActive) {
    params.layerFilterA = true;
    params.layerCountA = o.partialParams.layerCount;
    params.layersA = o.partialParams.layers;
  }
  try {
    // A copy of the main list: the converter may empty the lists it is given.
    CVORNConverter::EntityList listA(source.entities.begin(), source.entities.end());
    CVORNConverter::EntityList listB;
    CVORNConverter converter(&params, &converted, &source, listA, nullptr, listB);
    converter.Set2DTransform(o.useTransformation ? o.transformation : nullptr, o.useTransformation);
    return converter.Convert(flags);
  } catch (...) {
    return false;
  }
}
