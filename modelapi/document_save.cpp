// The document's save path: checking a file and saving through the file loader, and the
// conversion a save runs before it writes when the record asks for connected polylines or a
// Boolean union.

#include <cstdint>
#include <memory>
#include <new>

#include "application_callback.h"
#include "converter.h"
#include "document.h"
#include "file_loader.h"
#include "vorn_options.h"

namespace {

constexpr int16_t kLayerNameLength = 256;

// The layer table a save puts into the record: n layer numbers, n visible flags and n name
// buffers of kLayerNameLength zero bytes.
struct LayerTable {
  int16_t* ids = nullptr;
  bool* flags = nullptr;
  char** names = nullptr;
  int16_t count = 0;
};

void Release(LayerTable& table) {
  if (table.names != nullptr) {
    for (int i = 0; i < table.count; ++i) delete[] table.names[i];
  }
  delete[] table.names;
  delete[] table.ids;
  delete[] table.flags;
  table = LayerTable{};
}

// False when any part could not be allocated; what was allocated is released then.
bool Allocate(LayerTable& table, int16_t n) {
  table.count = n;
  table.ids = new (std::nothrow) int16_t[n]();
  table.flags = new (std::nothrow) bool[n]();
  table.names = new (std::nothrow) char*[n]();
  bool ok = table.ids != nullptr && table.flags != nullptr && table.names != nullptr;
  for (int i = 0; ok && i < n; ++i) {
    table.names[i] = new (std::nothrow) char[kLayerNameLength]();
    ok = table.names[i] != nullptr;
  }
  if (!ok) Release(table);
  return ok;
}

}  // namespace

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

bool CVORN2DApplicationInterface::CheckFile(char const* name, int& type) {
  try {
    CVORNFileLoader loader;
    return loader.CheckFile(name, type) != 0;
  } catch (...) {
    return false;
  }
}

bool CVORN2DApplicationInterface::SaveIntoFile(void const* options) {
  if (options == nullptr) return false;
  // The record is the caller's to change: the layer table is put into it for the save.
  auto* o = const_cast<SDllSaveOptions*>(static_cast<SDllSaveOptions const*>(options));
  // A markup file holds the markup list, so it is that list that must not be empty; every other
  // output needs the main list.
  if (o->outputFileType == FileLoaderTypeMarkup ? markupEntities.empty() : entities.empty())
    return false;

  // The libraries see a table of the document's own layers, the file layers left out.
  o->layerNamesOwned = false;
  const int16_t n = static_cast<int16_t>(GetNumLayers(0x1));
  o->layerNameCount = n;
  LayerTable table;
  if (n > 0) {
    if (!Allocate(table, n)) {
      o->layerIds = nullptr;
      o->layerFlags = nullptr;
      o->layerNames = nullptr;
      return false;
    }
    o->layerIds = table.ids;
    o->layerFlags = table.flags;
    o->layerNameLength = kLayerNameLength;
    o->layerNames = table.names;
    if (!GetLayerInfos(n, table.ids, table.flags, kLayerNameLength, table.names, nullptr, 0x1)) {
      Release(table);
      o->layerIds = nullptr;
      o->layerFlags = nullptr;
      o->layerNames = nullptr;
      return false;
    }
  }

  bool result = false;
  if (o->booleanUnion || o->connectPolylines) {
    // The library writes a converted copy of the document, made in a temporary document that
    // stands in the record for the call; the document itself is never changed by a save.
    std::unique_ptr<CVORN2DApplicationInterface> converted(
        new (std::nothrow) CVORN2DApplicationInterface());
    if (converted != nullptr) {
      const bool convertedWhole = VORNConvertForSave(*this, *o, *converted);
      CVORNBaseApplicationInterface* const callers = o->sourceInterface;
      o->sourceInterface = converted.get();
      try {
        CVORNFileLoader loader;
        result = loader.SaveIntoFile(o, this) != 0;
      } catch (...) {
        result = false;
      }
      o->sourceInterface = callers;
      // The file holds what was converted; the report says that something is missing.
      if (result && !convertedWhole && o->callback != nullptr)
        o->callback->Report(o->reportContext, 10, nullptr);
      result = result && convertedWhole;
    }
  } else {
    try {
      CVORNFileLoader loader;
      result = loader.SaveIntoFile(o, this) != 0;
    } catch (...) {
      result = false;
    }
  }

  if (n > 0) {
    Release(table);
    o->layerIds = nullptr;
    o->layerFlags = nullptr;
    o->layerNames = nullptr;
  }
  return result;
}
