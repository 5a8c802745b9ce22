#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "layer_info.h"

// The state of the "Remap layers" dialog, without any window: per layer index its mapping type
// ("Auto" keeps the layer's own number, "User Set" writes it under its target), its target and
// the value "All Auto" puts back; the page of ten rows the dialog shows, and the check that no
// two enabled layers end up on one target. The records are the dialog's own copy (not owned
// here); the model reads their fields and writes their enabled flags.
class CVORNRemapLayersModel {
 public:
  static constexpr int kPageRows = 10;
  static constexpr int16_t kMaxTarget = 32767;
  // The conflict lines listed at most; further pairs are only counted.
  static constexpr int kMaxConflictLines = 1000;

  enum eMappingType : int { eMappingAuto = 0, eMappingUserSet = 1 };
  using LayerMap = std::map<int32_t, int16_t>;

  // Every record with an index >= 0 starts "Auto", with its own layer as target and restore
  // value.
  CVORNRemapLayersModel(int16_t count, CVORNLayerInfo** array);

  int16_t GetCount() const { return count; }
  CVORNLayerInfo** GetArray() const { return array; }
  // The record at a position, or null outside the array.
  CVORNLayerInfo* GetRecord(int position) const;

  // -1 for a null or disabled record; its own layer for an "Auto" record or one whose index has
  // no entry in the maps; the target of a "User Set" record.
  int16_t GetTargetId(CVORNLayerInfo const* record) const;
  // The mapping type and target of an index, when it has both.
  bool GetMapping(int32_t index, eMappingType& type, int16_t& target) const;

  // Preloads a previous layer map: the listed indexes the model holds become "User Set" with
  // the given target as target and restore value. Other indexes are ignored.
  void SetPreviousMap(LayerMap const& previous);
  // Stores the target of every "User Set" index >= 0 into the caller's map.
  void GetUserTargets(LayerMap& targets) const;
  // The enabled flags into the caller's records: from the record at the same position when its
  // index is equal, else from the first record with that index; unmatched records keep theirs.
  // False for a null array, a count below 1, a model without layers or the model's own array.
  bool CopyEnabledFlags(int16_t callerCount, CVORNLayerInfo** callerArray) const;

  // --- the row and button events
  void SetEnabled(int position, bool enabled);
  // "Auto" also puts the record's own layer back as target; "User Set" keeps the target.
  void SetMappingType(int position, eMappingType type);
  // The target becomes value clamped to 0..kMaxTarget.
  void SetTarget(int position, int value);
  void SetAllAuto();
  void SetAllUserSet();

  // --- paging
  // The page shown for the scroll position p: first index and number of rows shown. False (no
  // redraw) when there are layers and p is outside 0..count-1.
  struct SPage {
    int first = 0;
    int rows = 0;
  };
  static bool PageAt(int count, int position, SPage& page);
  // The scroll bar's range for count layers: the larger of count and ten.
  static int ScrollRange(int count) { return count > kPageRows ? count : kPageRows; }

  enum eScrollRequest : int {
    eScrollTop,
    eScrollBottom,
    eScrollLineUp,
    eScrollLineDown,
    eScrollPageUp,
    eScrollPageDown,
    eScrollThumb
  };
  // The first index after a request from first (thumb: to thumbPosition): top and line-up step
  // back a row, bottom and line-down forward a row, the page requests ten rows; the result is
  // kept within 0..max(0, count - 10).
  static int Scroll(int count, int first, eScrollRequest request, int thumbPosition = 0);

  // --- the conflict check
  struct SConflicts {
    std::string text;   // one line per pair listed, then the line of the pairs left out
    int64_t pairs = 0;  // every pair of enabled layers on one target
  };
  SConflicts CheckConflicts() const;

 private:
  struct SMapping {
    eMappingType type = eMappingAuto;
    int16_t target = 0;
    int16_t restore = 0;
  };
  SMapping* MappingAt(int position);

  int16_t count = 0;
  CVORNLayerInfo** array = nullptr;
  std::map<int32_t, SMapping> mappings;
};
