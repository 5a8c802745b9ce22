#pragma once

#include <string>

#include "layer_display_settings.h"

// The fields of the new-layer dialog and what each does to the record being built.

// Ranges of the number fields and the longest text of the name fields.
constexpr int kVORNNewLayerFileMin = 1;
constexpr int kVORNNewLayerFileMax = 32000;
constexpr int kVORNNewLayerIdMax = 32767;
constexpr int kVORNNewLayerDataTypeMax = 255;
constexpr int kVORNNewLayerTextMax = 31;

// The record an untouched dialog holds: the record's defaults with the key type of the mode
// (1 by ID, 2 by name); by ID the key is "0", what the ID field shows.
CVORNLayerDisplaySettings VORNNewLayerRecord(int mode);

// Each takes the value the field holds and returns the value it must show (the value clamped to
// the field's range), storing that value into the record: the file number as fileId (counting
// from 0), the ID as the decimal key, the data type as dataType.
int VORNNewLayerFileNumber(int value, CVORNLayerDisplaySettings& record);
int VORNNewLayerId(int value, CVORNLayerDisplaySettings& record);
int VORNNewLayerDataType(int value, CVORNLayerDisplaySettings& record);

// A text field's change: held takes text only when they differ; true when it did.
bool VORNNewLayerText(std::string& held, std::string const& text);
