#pragma once

// A view of the canvas tests with the markup controller factory installed: Markup() opens the
// view's markup and gives its controller; the markup is closed without a dialog at the end.

#include "canvas_fixture.h"
#include "markup.h"
#include "markup_helper_window.h"

namespace view_test {

class CMarkupCanvasFixture : public CCanvasTest {
 protected:
  void SetUp() override {
    CCanvasTest::SetUp();
    VORNInstallMarkupControllerFactory();
  }
  void TearDown() override {
    if (canvas != nullptr) canvas->CloseMarkup(false);
    VORNServiceRegistry().SetMarkupControllerFactory(nullptr);
    CCanvasTest::TearDown();
  }
  CVORNMarkup* Markup() {
    canvas->CreateMarkup();
    return dynamic_cast<CVORNMarkup*>(canvas->GetMarkupController());
  }
};

}  // namespace view_test
