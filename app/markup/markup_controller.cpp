/*
 * Makes a view's markup controller through the factory in the service registry, or gives null
 * without one.
 */
#include "markup_controller.h"

CVORNMarkupController* CreateMarkupController(CVORNChildCanvas* canvas,
                                              CVORNBaseApplicationInterface* document) {
  FVORNMarkupControllerFactory const& factory = VORNServiceRegistry().GetMarkupControllerFactory();
  return factory ? factory(canvas, document) : nullptr;
}
