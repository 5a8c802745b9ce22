// The engine's layer display: visibility, the layer dialogs' records and the two layer maps.

#include <cctype>
#include <mutex>

#include "application_interface.h"
#include "base_drawing_view.h"
#include "drawing_engine.h"
#include "drawing_host.h"
#include "layer_palette.h"

namespace {

// Stored fills are always white stipples; a layer's colour is kept separately in the colour map.
constexpr SVORNColour kWhite{255, 255, 255, true};
constexpr uint8_t kAllSet[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

// A host's layer records, given back when the holder goes.
class CLayerInfoArray {
 public:
  // ok needs a successful call, a count not below zero and a non-null array. A document with zero
  // layers can therefore still be ok, and callers that need at least one record test count
  // themselves.
  CLayerInfoArray(CVORNDrawingHost* host_, CVORNBaseApplicationInterface* document, bool byId,
                  unsigned long kindMask)
      : host(host_) {
    ok = host->GetLayerInfos(document, count, infos, byId, kindMask) && count >= 0 &&
         infos != nullptr;
  }
  // Tests infos rather than ok, so an array handed out by a call that counts as failed is given
  // back too. The host must outlive this holder.
  ~CLayerInfoArray() {
    if (infos != nullptr) host->FreeLayerInfos(count, infos);
  }
  // A copy would hold the same array and give it back a second time.
  CLayerInfoArray(CLayerInfoArray const&) = delete;
  CLayerInfoArray& operator=(CLayerInfoArray const&) = delete;

  bool ok = false;
  int16_t count = 0;
  CVORNLayerInfo** infos = nullptr;

 private:
  CVORNDrawingHost* host;
};

bool HasText(char const* s) { return s != nullptr && s[0] != '\0'; }

// The fill the maps keep: the brush's pattern (the all-set one without a pattern), in white.
SVORNBrush KeptFill(SVORNBrush const& brush) {
  return brush.style == VORN_BRUSH_STIPPLE ? SVORNBrush::Stipple(kWhite, brush.rows)
                                           : SVORNBrush::Stipple(kWhite, kAllSet);
}

}  // namespace

// Adds to the caller's map without clearing it, so entries for other indices survive. anyHidden is
// written only once a host and a document are there; on the earlier return it keeps the caller's
// value.
bool CVORNDrawingEngine::BuildLayerVisibility(std::map<int32_t, bool>& visibility,
                                              bool& anyHidden) {
  CVORNDrawingHost* host = GetDrawingHost();
  if (host == nullptr || document == nullptr) return false;
  anyHidden = false;
  CLayerInfoArray layers(host, document, false, 0);
  if (!layers.ok) return false;
  for (int i = 0; i < layers.count; ++i) {
    CVORNLayerInfo const* info = layers.infos[i];
    if (info == nullptr || info->index < 0) continue;
    visibility[info->index] = info->visible;
    if (!info->visible) anyHidden = true;
  }
  return true;
}

// Appends to out, so records already in it stay in front. The number or name key chosen here is
// what ApplyLayerSettings later uses to find the layer again.
bool CVORNDrawingEngine::GetLayerSettings(std::vector<CVORNLayerDisplaySettings>& out) {
  CVORNDrawingHost* host = GetDrawingHost();
  if (document == nullptr || canvas == nullptr || host == nullptr) return false;
  // GDSII and DXF: by composite id and without the file layers.
  const int32_t type = canvas->GetFileType();
  const bool byId = type == 1 || type == 3 || type == 4 || type == 5;
  CLayerInfoArray layers(host, document, byId, byId ? 1 : 0);
  if (!layers.ok || layers.count <= 0) return false;
  for (int i = 0; i < layers.count; ++i) {
    CVORNLayerInfo const* info = layers.infos[i];
    if (info == nullptr) continue;
    CVORNLayerDisplaySettings record;
    record.qlnLayerId = info->index;
    record.fileId = info->fileId;
    record.dataType = info->datatype;
    record.visible = info->visible;
    // A name wins over the number. A layer without a name and with number 7 gets the key "7" of
    // the number kind.
    if (HasText(info->name)) {
      record.layerKey = info->name;
      record.keyType = CVORNLayerDisplaySettings::kByName;
    } else {
      record.layerKey = std::to_string(info->layer);
      record.keyType = CVORNLayerDisplaySettings::kByNumber;
    }
    if (HasText(info->text)) record.displayName = info->text;
    // Reading can also write: a layer with no stored colour or fill gets its default entered in
    // the engine's maps, since the view's accessors forward there.
    record.colour = canvas->GetLayerColour(info->index);
    record.hasColour = true;
    record.brush = canvas->GetLayerBrush(info->index);
    record.hasBrush = true;
    out.push_back(std::move(record));
  }
  return true;
}

// True means the records were gone through, not that each one found a layer; records with an
// unusable key are passed over silently.
bool CVORNDrawingEngine::ApplyLayerSettings(std::vector<CVORNLayerDisplaySettings> const& records,
                                            bool clearMapsFirst, bool createMissingLayers) {
  if (document == nullptr) return false;
  if (clearMapsFirst) {
    // Without a view both calls return false and leave the maps as they are; the layers'
    // visibility is still applied below.
    ReplaceLayerColours({});
    ReplaceLayerBrushes({});
  }
  for (CVORNLayerDisplaySettings const& r : records) {
    int index = -1;
    // A record whose key names no layer finds none: by number it would reach the per-file
    // layer -1, by name the layer-number road with an empty name.
    if (r.keyType == CVORNLayerDisplaySettings::kByNumber) {
      if (!r.HasNumberKey()) continue;
      const SVORNCompositeLayerId id{r.fileId, r.GetLayerNumber(), r.dataType};
      // Only this branch hands over the record's shown name; the name branch passes null for it.
      index = document->SetLayerStatus(createMissingLayers, id, r.visible, true,
                                       r.displayName.c_str(), false, nullptr);
    } else if (r.keyType == CVORNLayerDisplaySettings::kByName) {
      if (r.layerKey.empty()) continue;
      const SVORNCompositeLayerId id{r.fileId, -2, r.dataType};
      index = document->SetLayerStatus(createMissingLayers, id, r.visible, false, nullptr, true,
                                       r.layerKey.c_str());
    } else {
      continue;
    }
    // Whether the record says it has a colour or a fill is not asked.
    if (index >= 0 && canvas != nullptr) {
      canvas->SetLayerColour(index, r.colour);
      canvas->SetLayerBrush(index, r.brush);
    }
  }
  return true;
}

// The loop walks the argument, not the member map, so releasing the lock between entries cannot
// invalidate it. The argument must not be layerColours itself, because the clear would empty it
// first.
bool CVORNDrawingEngine::ReplaceLayerColours(std::map<int32_t, SVORNColour> const& colours) {
  if (canvas == nullptr) return false;
  std::unique_lock<std::recursive_mutex> lock(layerMapLock);
  layerColours.clear();
  for (auto const& [layer, colour] : colours) {
    // A layer skipped here has no entry, so the next GetLayerColour gives it the palette colour.
    if (!colour.ok) continue;
    // The view's setter takes the lock itself.
    lock.unlock();
    canvas->SetLayerColour(layer, colour);
    lock.lock();
  }
  return true;
}

bool CVORNDrawingEngine::ReplaceLayerBrushes(std::map<int32_t, SVORNBrush> const& brushes) {
  if (canvas == nullptr) return false;
  std::unique_lock<std::recursive_mutex> lock(layerMapLock);
  layerBrushes.clear();
  // No validity test as for colours: KeptFill turns a brush without a pattern into the all-set
  // one.
  for (auto const& [layer, brush] : brushes) {
    lock.unlock();
    canvas->SetLayerBrush(layer, brush);
    lock.lock();
  }
  return true;
}

SVORNColour CVORNDrawingEngine::GetLayerColour(int32_t layer) {
  std::unique_lock<std::recursive_mutex> lock(layerMapLock);
  // An entry with ok false is returned as it stands and does not fall through to the palette.
  if (auto it = layerColours.find(layer); it != layerColours.end()) return it->second;
  // The drawer context's default: the palette colour of the index.
  SVORNColour colour{0, 0, 0, true};
  // Nothing is stored when the palette has no such colour, so the next call looks it up again.
  if (!VORNFindColour(VORNLayerColourName(layer), colour)) return SVORNColour::Empty();
  // Released before calling out to the view, whose setter comes back to this engine and takes the
  // lock itself.
  lock.unlock();
  if (canvas != nullptr)
    canvas->SetLayerColour(layer, colour);
  else
    SetLayerColour(layer, colour);
  return colour;
}

SVORNBrush CVORNDrawingEngine::GetLayerBrush(int32_t layer) {
  std::unique_lock<std::recursive_mutex> lock(layerMapLock);
  if (auto it = layerBrushes.find(layer); it != layerBrushes.end()) return it->second;
  uint8_t rows[8];
  VORNLayerPattern(layer, rows);
  const SVORNBrush brush = SVORNBrush::Stipple(kWhite, rows);
  lock.unlock();
  if (canvas != nullptr)
    canvas->SetLayerBrush(layer, brush);
  else
    SetLayerBrush(layer, brush);
  return brush;
}

void CVORNDrawingEngine::SetLayerColour(int32_t layer, SVORNColour const& colour) {
  std::lock_guard<std::recursive_mutex> lock(layerMapLock);
  layerColours[layer] = colour;
}

// A red stipple is stored as a white one with the same rows, and a solid red brush as white with
// every row 0xFF.
void CVORNDrawingEngine::SetLayerBrush(int32_t layer, SVORNBrush const& brush) {
  std::lock_guard<std::recursive_mutex> lock(layerMapLock);
  layerBrushes[layer] = KeptFill(brush);
}

// Entries with ok false are left out, so the copy can have fewer layers than the map.
std::map<int32_t, SVORNColour> CVORNDrawingEngine::GetLayerColours() {
  std::lock_guard<std::recursive_mutex> lock(layerMapLock);
  std::map<int32_t, SVORNColour> copy;
  for (auto const& [layer, colour] : layerColours)
    if (colour.ok) copy.emplace(layer, colour);
  return copy;
}

std::map<int32_t, SVORNBrush> CVORNDrawingEngine::GetLayerBrushes() {
  std::lock_guard<std::recursive_mutex> lock(layerMapLock);
  // The copy is made before the guard releases the lock, so the caller can walk it without holding
  // one.
  return layerBrushes;
}
