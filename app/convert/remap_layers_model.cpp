/*
 * Keeps, for each layer index, a mapping type and a target number, and works on the visible flags
 * of an array of records that it neither copies nor frees. Mappings start as Auto on the layer's
 * own number, are changed by position or as a whole, and are read back through GetTargetId and
 * GetUserTargets. CheckConflicts uses the same GetTargetId, so it judges the numbers a caller will
 * get. PageAt and Scroll are pure arithmetic on a layer count and a start position and use no
 * mapping.
 */
#include "remap_layers_model.h"

#include <cstdio>
#include <unordered_map>
#include <vector>

#include "format_text.h"

namespace {

// The label of a layer as the remap dialog shows it: for a single file, as Latin-1 bytes.
std::string LabelBytes(CVORNLayerInfo const* record) {
  wxString const label = GetLayerLabel(record, 1);
  wxCharBuffer const bytes = label.To8BitData();
  // A std::string must not be built from a null pointer, so a missing buffer becomes an empty
  // label.
  return bytes.data() != nullptr ? std::string(bytes.data()) : std::string();
}

}  // namespace

// A null array or a count below 1 ends as zero and null together, so later code needs to test only
// count. The initialiser of array reads count, so count must stay declared before array in the
// class.
CVORNRemapLayersModel::CVORNRemapLayersModel(int16_t newCount, CVORNLayerInfo** newArray)
    : count(newArray != nullptr && newCount > 0 ? newCount : 0),
      array(count > 0 ? newArray : nullptr) {
  for (int16_t i = 0; i < count; ++i) {
    CVORNLayerInfo const* record = array[i];
    if (record == nullptr || record->index < 0) continue;
    // Mappings are keyed by index, not position: records that share an index share one mapping,
    // and the last of them sets its starting number.
    mappings[record->index] = SMapping{eMappingAuto, record->layer, record->layer};
  }
}

CVORNLayerInfo* CVORNRemapLayersModel::GetRecord(int position) const {
  return position >= 0 && position < count ? array[position] : nullptr;
}

CVORNRemapLayersModel::SMapping* CVORNRemapLayersModel::MappingAt(int position) {
  CVORNLayerInfo const* record = GetRecord(position);
  if (record == nullptr || record->index < 0) return nullptr;
  auto found = mappings.find(record->index);
  return found != mappings.end() ? &found->second : nullptr;
}

// Gives -1 for a null or switched-off record. A layer on Auto, or one without a mapping, keeps its
// own number whatever target is stored.
int16_t CVORNRemapLayersModel::GetTargetId(CVORNLayerInfo const* record) const {
  if (record == nullptr || !record->visible) return -1;
  auto found = mappings.find(record->index);
  if (found == mappings.end() || found->second.type == eMappingAuto) return record->layer;
  return found->second.target;
}

// On false, type and target are left unset, so the caller must not read them.
bool CVORNRemapLayersModel::GetMapping(int32_t index, eMappingType& type, int16_t& target) const {
  if (index < 0) return false;
  auto found = mappings.find(index);
  if (found == mappings.end()) return false;
  type = found->second.type;
  target = found->second.target;
  return true;
}

void CVORNRemapLayersModel::SetPreviousMap(LayerMap const& previous) {
  for (auto const& [index, target] : previous) {
    auto found = mappings.find(index);
    if (found == mappings.end()) continue;
    found->second.target = target;
    // SetAllAuto takes the stored target from restore. After a previous map was applied, "All
    // Auto" followed by "User Set" therefore starts from the previous target, not from the layer's
    // own number.
    found->second.restore = target;
    found->second.type = eMappingUserSet;
  }
}

// Adds to the given map without clearing it, and leaves out layers on Auto.
void CVORNRemapLayersModel::GetUserTargets(LayerMap& targets) const {
  for (auto const& [index, mapping] : mappings) {
    if (index >= 0 && mapping.type == eMappingUserSet) targets[index] = mapping.target;
  }
}

bool CVORNRemapLayersModel::CopyEnabledFlags(int16_t callerCount,
                                             CVORNLayerInfo** callerArray) const {
  if (callerArray == nullptr || callerCount < 1 || count < 1 || callerArray == array) return false;
  std::unordered_map<int32_t, CVORNLayerInfo const*> firstOfIndex;
  firstOfIndex.reserve(count);
  for (int16_t i = 0; i < count; ++i) {
    // emplace does not replace an existing entry, so the first record with an index wins.
    if (array[i] != nullptr) firstOfIndex.emplace(array[i]->index, array[i]);
  }
  for (int16_t i = 0; i < callerCount; ++i) {
    CVORNLayerInfo* record = callerArray[i];
    if (record == nullptr) continue;
    CVORNLayerInfo const* source = i < count ? array[i] : nullptr;
    // The record at the same position is tried first, and the index lookup serves arrays in
    // another order or of another length. A caller's record without a match keeps its flag.
    if (source == nullptr || source->index != record->index) {
      auto found = firstOfIndex.find(record->index);
      source = found != firstOfIndex.end() ? found->second : nullptr;
    }
    if (source != nullptr) record->visible = source->visible;
  }
  return true;
}

void CVORNRemapLayersModel::SetEnabled(int position, bool enabled) {
  if (CVORNLayerInfo* record = GetRecord(position)) record->visible = enabled;
}

void CVORNRemapLayersModel::SetMappingType(int position, eMappingType type) {
  SMapping* mapping = MappingAt(position);
  if (mapping == nullptr) return;
  mapping->type = type;
  // A non-null mapping proves that the position holds a record, so array[position] can be read
  // without another test.
  if (type == eMappingAuto) mapping->target = array[position]->layer;
}

void CVORNRemapLayersModel::SetTarget(int position, int value) {
  SMapping* mapping = MappingAt(position);
  if (mapping == nullptr) return;
  // The value is limited before the cast, so it cannot wrap around in 16 bits. The mapping type is
  // left alone.
  mapping->target = static_cast<int16_t>(value < 0 ? 0 : value > kMaxTarget ? kMaxTarget : value);
}

void CVORNRemapLayersModel::SetAllAuto() {
  for (auto& entry : mappings) {
    entry.second.type = eMappingAuto;
    entry.second.target = entry.second.restore;
  }
}

void CVORNRemapLayersModel::SetAllUserSet() {
  for (auto& entry : mappings) entry.second.type = eMappingUserSet;
}

// With 25 layers and ten rows the last start is 15: position 7 stays 7, position 20 becomes 15.
// Without layers any position is accepted and gives an empty page, which lets the dialog blank its
// rows.
bool CVORNRemapLayersModel::PageAt(int layerCount, int position, SPage& page) {
  if (layerCount > 0 && (position < 0 || position >= layerCount)) return false;
  if (layerCount >= kPageRows) {
    const int last = layerCount - kPageRows;
    page.first = position < last ? position : last;
    page.rows = kPageRows;
  } else {
    page.first = 0;
    page.rows = layerCount > 0 ? layerCount : 0;
  }
  return true;
}

int CVORNRemapLayersModel::Scroll(int layerCount, int first, eScrollRequest request,
                                  int thumbPosition) {
  int result = first;
  switch (request) {
    case eScrollTop:
    case eScrollLineUp: result = first - 1; break;
    case eScrollBottom:
    case eScrollLineDown: result = first + 1; break;
    case eScrollPageUp: result = first - kPageRows; break;
    case eScrollPageDown: result = first + kPageRows; break;
    case eScrollThumb: result = thumbPosition; break;
  }
  // The start is kept between 0 and the last full page: with 25 layers and ten rows, a page up
  // from 4 gives -6 and so 0, a page down from 12 gives 22 and so 15.
  if (result < 0) return 0;
  const int last = layerCount > kPageRows ? layerCount - kPageRows : 0;
  return result > last ? last : result;
}

CVORNRemapLayersModel::SConflicts CVORNRemapLayersModel::CheckConflicts() const {
  SConflicts conflicts;
  if (count < 1) return conflicts;

  // The enabled records grouped by target, each group in array order: every pair of a group
  // conflicts, so the lines come from the groups without comparing every pair of records.
  std::unordered_map<int16_t, std::vector<int>> groups;
  std::vector<int16_t> targets(count, -1);
  std::vector<int> rank(count, 0);
  for (int16_t i = 0; i < count; ++i) {
    CVORNLayerInfo const* record = array[i];
    if (record == nullptr || !record->visible) continue;
    targets[i] = GetTargetId(record);
    std::vector<int>& group = groups[targets[i]];
    // The record's place within its group, which lets the listing below start right after it and
    // name each pair once.
    rank[i] = static_cast<int>(group.size());
    group.push_back(i);
  }
  for (auto const& entry : groups) {
    const int64_t n = static_cast<int64_t>(entry.second.size());
    // A group of n layers holds n * (n - 1) / 2 pairs: three layers on one target count as 3, a
    // single layer as 0.
    conflicts.pairs += n * (n - 1) / 2;
  }
  if (conflicts.pairs == 0) return conflicts;

  // The lines in the order of the pairs (i, j), i ascending and j after i.
  int listed = 0;
  for (int16_t i = 0; i < count && listed < kMaxConflictLines; ++i) {
    CVORNLayerInfo const* record = array[i];
    if (record == nullptr || !record->visible) continue;
    std::vector<int> const& group = groups[targets[i]];
    const std::string first = LabelBytes(record);
    // If positions 0, 2 and 5 share a target, this lists 0 with 2, 0 with 5, then 2 with 5. The
    // limit is tested in both loops, so one large group cannot exceed it.
    for (size_t k = rank[i] + 1; k < group.size() && listed < kMaxConflictLines; ++k) {
      char number[16];
      std::snprintf(number, sizeof number, "%d", static_cast<int>(targets[i]));
      conflicts.text += "WARNING: Layers " + first + " and " + LabelBytes(array[group[k]]) +
                        " are mapped into the same layer " + number + ".\n";
      ++listed;
    }
  }
  // pairs counts them all and listed only those written out, so the difference is reported in one
  // closing line.
  if (conflicts.pairs > listed) {
    char line[128];
    std::snprintf(line, sizeof line,
                  "WARNING: %lld further pairs of layers are mapped into the same layers.\n",
                  static_cast<long long>(conflicts.pairs - listed));
    conflicts.text += line;
  }
  return conflicts;
}
