#include "markup_controller.h"

#include <utility>

namespace {
// GUI thread only, like the canvases that use it.
FVORNMarkupControllerFactory& Factory() {
  static FVORNMarkupControllerFactory factory;
  return factory;
}
}  // namespace

void SetMarkupControllerFactory(FVORNMarkupControllerFactory factory) {
  Factory() = std::move(factory);
}

CVORNMarkupController* CreateMarkupController(CVORNChildCanvas* canvas,
                                              CVORNBaseApplicationInterface* document) {
  return Factory() ? Factory()(canvas, document) : nullptr;
}
