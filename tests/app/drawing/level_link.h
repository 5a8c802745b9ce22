#pragma once

// A drawer thread link that offers 32 level surfaces, as a drawer thread does, and is not
// cancelled unless a test sets its state: drawings through a context with it (and a scratch surface) make and use
// structure-instance images. Shared by the tests and the drawing benchmark.

#include <atomic>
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
  int32_t GetState() const override { return state.load(); }
  bool TestDestroy() override { return false; }
  void Cancel() override {}
  void ShowProgress() override {}
  int GetLevelSurfaces(CVORNRasterSurface**& out) override {
    out = pointers;
    return kLevels;
  }

  // Never cancelled unless a test says so.
  std::atomic<int32_t> state{0};
  std::unique_ptr<CVORNRasterSurface> surfaces[kLevels];
  CVORNRasterSurface* pointers[kLevels] = {};
};

}  // namespace drawing_test
