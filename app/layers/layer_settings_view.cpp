/*
 * Moves layer-settings records between a document view and a caller's list, refusing a null view
 * in both directions.
 */
#include "layer_settings_view.h"

#include "child_canvas.h"
#include "layer_settings_rules.h"

bool VORNApplyLayerSettingsToView(CVORNChildCanvas* view,
                                  std::vector<CVORNLayerDisplaySettings> const& records) {
  if (view == nullptr) return false;
  view->ApplyLayerSettings(records, false, false);
  view->Redraw(true);
  return true;
}

bool VORNTakeLayerSettingsOfView(CVORNChildCanvas* view,
                                 std::vector<CVORNLayerDisplaySettings>& list) {
  if (view == nullptr) return false;
  std::vector<CVORNLayerDisplaySettings> records;
  // The records are read into a local vector first, so a failed or empty read leaves list as it
  // was.
  if (!view->GetLayerSettings(records) || records.empty()) return false;
  VORNMergeLayerSettings(list, records);
  return true;
}
