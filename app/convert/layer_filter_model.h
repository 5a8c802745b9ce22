#pragma once

#include <wx/arrstr.h>

#include <cstdint>
#include <map>
#include <vector>

#include "layer_info.h"

// The state of the convert window's layer filter, without any window: the panel's own layer
// records (not owned here: the panel makes and frees them through the program services), the
// layer map the remap dialog returned, and the rules that hand the user's choices to the save.
// Records of two arrays are matched by index, never by position alone.
class CVORNLayerFilterModel {
 public:
  using LayerMap = std::map<int32_t, int16_t>;

  // The panel's records; the model only reads and writes their fields.
  void SetLayers(int16_t count, CVORNLayerInfo** array);
  int16_t GetCount() const { return count; }
  CVORNLayerInfo** GetArray() const { return array; }
  bool HasLayers() const { return count > 0 && array != nullptr; }

  LayerMap& GetLayerMap() { return layerMap; }
  LayerMap const& GetLayerMap() const { return layerMap; }

  // The row texts of the list, in array order, for a document of fileCount files (a file
  // suffix only for more than one); a null record gives an empty text.
  wxArrayString GetRowLabels(int fileCount) const;

  // -1 for a null record; the layer map's target when it holds the record's index; else the
  // record's own layer.
  int16_t GetTargetLayer(CVORNLayerInfo const* record) const;

  // The panel's check marks into the records, then into the caller's: rows[i] is the check
  // mark of record i while there is one row per record, else (as while the filter is off and
  // the list is empty) every record counts as not ticked. The caller's own records are matched
  // by index; records without a match are left alone. False, changing nothing, for a count
  // below 1, a null array or a panel without layers.
  bool GetEnabledFlags(std::vector<bool> const& rows, int16_t callerCount,
                       CVORNLayerInfo** callerArray);

  // The panel's controls that decide whether a layer map is in force.
  struct SMapSwitches {
    bool filterTicked = false;
    bool remapAllowed = false;
    bool hasRemapBox = false;
    bool remapTicked = false;
  };
  // True when the filter is ticked, remapping allowed, the remap box (when there is one)
  // ticked, the panel has layers, the map is not empty and some record's target is not
  // negative and differs from its own layer.
  bool HasLayerMap(SMapSwitches const& switches) const;

 private:
  int16_t count = 0;
  CVORNLayerInfo** array = nullptr;
  LayerMap layerMap;
};
