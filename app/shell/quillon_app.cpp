#include "quillon_app.h"

#include <clocale>

#include <wx/display.h>
#include <wx/image.h>
#include <wx/prntbase.h>

#include "compact_toolbar.h"
#include "ini_file.h"
#include "parent_frame.h"
#include "pictures/qln_ico.xpm.h"

namespace {

CVORNParentFrame* mainFrame = nullptr;
SVORNAppSettings* appSettings = nullptr;

SVORNPixelSize ScreenSize() {
  return {wxSystemSettings::GetMetric(wxSYS_SCREEN_X), wxSystemSettings::GetMetric(wxSYS_SCREEN_Y)};
}

}  // namespace

CVORNParentFrame* GetMainFrame() { return mainFrame; }
void ForgetMainFrame(CVORNParentFrame* frame) {
  if (mainFrame == frame) mainFrame = nullptr;
}
SVORNAppSettings* GetAppSettings() { return appSettings; }

bool CVORNApp::OnInit() {
  // Numbers in files and texts are always in the C form, whatever the user's locale says.
  std::setlocale(LC_NUMERIC, "C");
  // The base class's OnInit is not called: it would parse the command line.
  SetAppName("Quillon");
  SetVendorName("Corvanex, Inc.");

  delete appSettings;
  appSettings = new SVORNAppSettings;
  CVORNIniFile(GetSettingsFilePath()).Read(appSettings, ScreenSize());

  // The toolkit's own PostScript printing and page setup: GTK's print path hangs without a
  // print service. Installed before the main frame makes its print data, which takes its
  // native part from the factory.
  static bool printFactoryInstalled = false;
  if (!printFactoryInstalled) {
    wxPrintFactory::SetPrintFactory(new wxNativePrintFactory);
    printFactoryInstalled = true;
  }

  // Before the first toolbar exists: the theme's padding would push the last tools into the
  // overflow arrow.
  gtkstyle::InstallCompactToolbarStyle();

  auto* frame = new (std::nothrow) CVORNParentFrame(
      nullptr, wxID_ANY, "Quillon",
      wxPoint(appSettings->mainWindowPosition.x, appSettings->mainWindowPosition.y),
      wxSize(appSettings->mainWindowSize.width, appSettings->mainWindowSize.height),
      wxDEFAULT_FRAME_STYLE);
  if (frame == nullptr) {
    delete appSettings;
    appSettings = nullptr;
    return false;
  }
  mainFrame = frame;

  frame->Maximize(appSettings->mainWindowMaximized);
  frame->SetIcon(wxICON(qln_ico));

  frame->SetMenuBar(CVORNParentFrame::CreateNoDocumentMenuBar());
  frame->UpdateRecentFilesMenu();
  frame->CreateMainToolBar();
  frame->UpdateCommandStates();
  frame->CreateMainStatusBar();
  frame->UpdateFilterStatus();
  frame->SetOuterSize(
      wxSize(appSettings->mainWindowSize.width, appSettings->mainWindowSize.height));

  frame->Show(true);
  SetTopWindow(frame);
  // Once per process: a second start-up in the same process (the tests) finds them present.
  if (wxImage::FindHandler(wxBITMAP_TYPE_TIFF) == nullptr) wxInitAllImageHandlers();
  return true;
}

int CVORNApp::OnExit() {
  if (appSettings != nullptr) {
    CVORNIniFile(GetSettingsFilePath()).Write(appSettings);
    delete appSettings;
    appSettings = nullptr;
  }
  return 0;
}
