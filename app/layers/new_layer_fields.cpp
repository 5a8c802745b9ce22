/*
 * Keeps the rules between the new-layer dialog's fields and its record: one function makes the
 * starting record, and each number function clamps first, so both the record and the returned
 * value stay in range.
 */
#include "new_layer_fields.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

CVORNLayerDisplaySettings VORNNewLayerRecord(int mode) {
  CVORNLayerDisplaySettings record;
  if (mode == 2) {
    record.keyType = CVORNLayerDisplaySettings::kByName;
  } else {
    record.keyType = CVORNLayerDisplaySettings::kByNumber;
    record.layerKey = "0";
  }
  return record;
}

int VORNNewLayerFileNumber(int value, CVORNLayerDisplaySettings& record) {
  value = std::clamp(value, kVORNNewLayerFileMin, kVORNNewLayerFileMax);
  // The field counts from 1 and the record from 0: 1 is stored as 0, and 32000 as 31999, which
  // still fits int16_t.
  record.fileId = static_cast<int16_t>(value - 1);
  return value;
}

int VORNNewLayerId(int value, CVORNLayerDisplaySettings& record) {
  value = std::clamp(value, 0, kVORNNewLayerIdMax);
  // Eight bytes are enough because the clamp comes first: the longest text is "32767" with its
  // terminator.
  char text[8];
  std::snprintf(text, sizeof text, "%d", static_cast<int>(static_cast<int16_t>(value)));
  record.layerKey = text;
  return value;
}

int VORNNewLayerDataType(int value, CVORNLayerDisplaySettings& record) {
  value = std::clamp(value, 0, kVORNNewLayerDataTypeMax);
  record.dataType = static_cast<int16_t>(value);
  return value;
}

bool VORNNewLayerText(std::string& held, std::string const& text) {
  if (held == text) return false;
  held = text;
  return true;
}
