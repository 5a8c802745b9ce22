#pragma once

#include <wx/wx.h>

#include "settings_record.h"

class CVORNParentFrame;

// The application object: start-up builds the settings record from the settings file and the
// main frame from the record; exit writes the record back. No argument of the command line is
// read.
class CVORNApp : public wxApp {
 public:
  bool OnInit() override;
  int OnExit() override;
};

// The one main frame, set once by start-up before the event loop; null before.
CVORNParentFrame* GetMainFrame();
// Called by the main frame's destructor: from then on GetMainFrame answers null, so windows that
// go with the frame do not reach it.
void ForgetMainFrame(CVORNParentFrame* frame);
// The settings record; null before start-up and after exit.
SVORNAppSettings* GetAppSettings();
