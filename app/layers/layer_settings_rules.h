#pragma once

#include <string>
#include <vector>

#include "layer_display_settings.h"

// Merges records into list: each record replaces the record of list that denotes the same layer
// (SameLayer), keeping its place, or is appended when there is none. The list thus holds one
// record per layer identity, in the order of first appearance, with the values of the last.
// Linear in the number of records.
void VORNMergeLayerSettings(std::vector<CVORNLayerDisplaySettings>& list,
                            std::vector<CVORNLayerDisplaySettings> const& records);

// The file name the layer-settings file dialogs offer for a document window's title: the
// title's last path component up to, and without, its last "." (the whole component when it has
// no "." or only one at its start), then ".lsm".
std::string VORNDefaultLayerSettingsFileName(std::string const& title);

// The name a chosen save path is written under: the path with ".lsm" appended when its last
// component holds no "." (the file dialog does not add the filter's extension), else the path.
std::string VORNLayerSettingsSavePath(std::string const& path);
