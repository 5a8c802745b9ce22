/*
 * Carries the panel's check marks and layer map over to the records a save works on. SetLayers
 * comes first: until it has supplied layers, the flag copy and the map test both answer false.
 * Check marks pass through the panel's own records on their way to the caller's.
 */
#include "layer_filter_model.h"

#include <unordered_map>

#include "format_text.h"

void CVORNLayerFilterModel::SetLayers(int16_t newCount, CVORNLayerInfo** newArray) {
  // Count and array change together, so a positive count always comes with an array and the loops
  // below need no further test.
  count = newArray != nullptr && newCount > 0 ? newCount : 0;
  array = count > 0 ? newArray : nullptr;
}

wxArrayString CVORNLayerFilterModel::GetRowLabels(int fileCount) const {
  wxArrayString labels;
  labels.reserve(count);
  for (int16_t i = 0; i < count; ++i) labels.push_back(GetLayerLabel(array[i], fileCount));
  return labels;
}

int16_t CVORNLayerFilterModel::GetTargetLayer(CVORNLayerInfo const* record) const {
  if (record == nullptr) return -1;
  auto found = layerMap.find(record->index);
  return found != layerMap.end() ? found->second : record->layer;
}

bool CVORNLayerFilterModel::GetEnabledFlags(std::vector<bool> const& rows, int16_t callerCount,
                                            CVORNLayerInfo** callerArray) {
  if (callerCount < 1 || callerArray == nullptr || !HasLayers()) return false;
  const bool paired = rows.size() == static_cast<size_t>(count);
  for (int16_t i = 0; i < count; ++i) {
    if (array[i] != nullptr) array[i]->visible = paired && rows[i];
  }
  // The caller passed the panel's own array, which the loop above has already updated.
  if (callerArray == array && callerCount == count) return true;

  std::unordered_map<int32_t, bool> flags;
  flags.reserve(count);
  for (int16_t i = 0; i < count; ++i) {
    // If two records share an index, emplace keeps the first one's mark.
    if (array[i] != nullptr) flags.emplace(array[i]->index, array[i]->visible);
  }
  for (int16_t i = 0; i < callerCount; ++i) {
    CVORNLayerInfo* record = callerArray[i];
    if (record == nullptr) continue;
    auto found = flags.find(record->index);
    if (found != flags.end()) record->visible = found->second;
  }
  return true;
}

bool CVORNLayerFilterModel::HasLayerMap(SMapSwitches const& switches) const {
  if (!switches.filterTicked || !switches.remapAllowed) return false;
  if (switches.hasRemapBox && !switches.remapTicked) return false;
  if (!HasLayers() || layerMap.empty()) return false;
  for (int16_t i = 0; i < count; ++i) {
    CVORNLayerInfo const* record = array[i];
    if (record == nullptr) continue;
    // A map that sends layer 5 to 5 changes nothing and does not count as a map.
    const int16_t target = GetTargetLayer(record);
    if (target >= 0 && target != record->layer) return true;
  }
  return false;
}
