/*
 * Merges layer-settings records by layer identity and derives ".lsm" file names. The merge keeps a
 * hash map from identity to position in the list, so a record finds its place without a search.
 * The two name functions look at the last path component and share no state with the merge.
 */
#include "layer_settings_rules.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <unordered_map>

namespace {

struct SLayerIdentity {
  int32_t keyType;
  int16_t fileId;
  int16_t dataType;
  std::string key;
  bool operator==(SLayerIdentity const&) const = default;
};

struct SLayerIdentityHash {
  size_t operator()(SLayerIdentity const& id) const {
    // The unsigned casts stop a negative value from sign-extending over the other fields. keyType
    // 1, fileId 2, dataType 3 give 0x0000000100020003.
    const size_t ids = (static_cast<size_t>(static_cast<uint32_t>(id.keyType)) << 32) ^
                       (static_cast<size_t>(static_cast<uint16_t>(id.fileId)) << 16) ^
                       static_cast<uint16_t>(id.dataType);
    return std::hash<std::string>()(id.key) ^ (ids * 0x9E3779B97F4A7C15ull);
  }
};

SLayerIdentity IdentityOf(CVORNLayerDisplaySettings const& r) {
  return {r.keyType, r.fileId, r.dataType, r.layerKey};
}

}  // namespace

void VORNMergeLayerSettings(std::vector<CVORNLayerDisplaySettings>& list,
                            std::vector<CVORNLayerDisplaySettings> const& records) {
  std::unordered_map<SLayerIdentity, size_t, SLayerIdentityHash> positions;
  positions.reserve(list.size() + records.size());
  for (size_t i = 0; i < list.size(); ++i) positions.emplace(IdentityOf(list[i]), i);
  for (CVORNLayerDisplaySettings const& record : records) {
    // list.size() is the index push_back is about to fill. With list [A] and two records for B,
    // the first is appended at 1 and the second overwrites index 1.
    auto [place, added] = positions.emplace(IdentityOf(record), list.size());
    if (added) {
      list.push_back(record);
    } else {
      list[place->second] = record;
    }
  }
}

std::string VORNDefaultLayerSettingsFileName(std::string const& title) {
  const size_t slash = title.find_last_of('/');
  std::string name = slash == std::string::npos ? title : title.substr(slash + 1);
  const size_t dot = name.rfind('.');
  // "a/top.v2.gds" gives "top.v2.lsm"; ".cfg" gives ".cfg.lsm".
  if (dot != std::string::npos && dot != 0) name.erase(dot);
  return name + ".lsm";
}

std::string VORNLayerSettingsSavePath(std::string const& path) {
  const size_t slash = path.find_last_of('/');
  const size_t start = slash == std::string::npos ? 0 : slash + 1;
  if (path.find('.', start) != std::string::npos) return path;
  return path + ".lsm";
}
