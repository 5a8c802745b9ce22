#pragma once

#include <memory>
#include <vector>

#include "layer_info.h"

namespace convert_test {

// One layer of a fixture: index, layer, datatype, enabled.
struct SLayer {
  int32_t index;
  int16_t layer;
  int16_t datatype = 0;
  bool enabled = true;
};

// An array of layer records as the frame's functions give them, owned by the fixture.
class CLayerRecords {
 public:
  CLayerRecords(std::initializer_list<SLayer> layers) {
    for (SLayer const& layer : layers) Add(layer);
  }
  explicit CLayerRecords(std::vector<SLayer> const& layers) {
    for (SLayer const& layer : layers) Add(layer);
  }
  int16_t Count() const { return static_cast<int16_t>(pointers.size()); }
  CVORNLayerInfo** Array() { return pointers.data(); }
  CVORNLayerInfo& operator[](size_t i) { return *records[i]; }
  std::vector<bool> Flags() const {
    std::vector<bool> flags;
    for (auto const& record : records) flags.push_back(record->visible);
    return flags;
  }

 private:
  void Add(SLayer const& layer) {
    auto record = std::make_unique<CVORNLayerInfo>();
    record->kind = 1;
    record->index = layer.index;
    record->layer = layer.layer;
    record->datatype = layer.datatype;
    record->visible = layer.enabled;
    pointers.push_back(record.get());
    records.push_back(std::move(record));
  }
  std::vector<std::unique_ptr<CVORNLayerInfo>> records;
  std::vector<CVORNLayerInfo*> pointers;
};

}  // namespace convert_test
