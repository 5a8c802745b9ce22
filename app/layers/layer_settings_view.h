#pragma once

#include <vector>

#include "layer_display_settings.h"

class CVORNChildCanvas;

// How a list of layer-settings records moves between a document view and the callers that load,
// save or edit layer settings (the document window's commands, the layer-settings wizard).
// GUI thread only.

// Gives the records to the view without rebuilding its colour and fill tables first and
// without creating missing layers, then asks the view for a new rendering. A record that finds
// no layer is skipped; an empty list changes nothing but the view is still redrawn. False, with
// nothing applied and nothing redrawn, without a view.
bool VORNApplyLayerSettingsToView(CVORNChildCanvas* view,
                                  std::vector<CVORNLayerDisplaySettings> const& records);

// The view's layers as records, merged into list (one record per layer identity, in the order of
// first appearance, with the values of the last). False, list unchanged, without a view, without
// a document or when the document has no layers.
bool VORNTakeLayerSettingsOfView(CVORNChildCanvas* view,
                                 std::vector<CVORNLayerDisplaySettings>& list);
