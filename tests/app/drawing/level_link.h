#pragma once

// A drawer thread link that offers 32 level surfaces, as a drawer thread does, and is never
// cancelled: drawings through a context with it (and a scratch surface) make and use
// structure-instance images. Shared by the tests and the drawing benchmark.

#include <memory>

#include "drawer_thread_link.h"
#include "raster_surface.h"

namespace drawing_test {

class CLevelsLink : public CVORNDrawerThreadLink {
 public:
  static constexpr int kLevels = 32;
  CLevelsLink() {
    for (int i = 0; i < kLevels; ++i) {
      surfaces[i] = std::make_unique<CVORNRasterSurface>();
      surfaces[i]->Create(1, 1);
      pointers[i] = surfaces[i].get();
    }
  }
  int32_t GetState() const override { return 0; }
  bool TestDestroy() override { return false; }
  void Cancel() override {}
  void ShowProgress() override {}
  int GetLevelSurfaces(CVORNRasterSurface**& out) override {
    out = pointers;
    return kLevels;
  }

  std::unique_ptr<CVORNRasterSurface> surfaces[kLevels];
  CVORNRasterSurface* pointers[kLevels] = {};
};

}  // namespace drawing_test
