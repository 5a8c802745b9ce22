// The program's entry: the toolkit's start-up, CVORNApp's start-up, the event loop, exit.

#include <cstdio>

#include <wx/wx.h>

#include "quillon_app.h"

int main(int argc, char** argv) {
  wxApp::SetInstance(new CVORNApp);
  // No argument of the command line is read, by the program or by the toolkit: it sees the
  // program's name only.
  int toolkitArgc = argc > 0 ? 1 : 0;
  char* toolkitArgv[] = {argc > 0 ? argv[0] : nullptr, nullptr};
  bool started = false;
  {
    // The toolkit's own complaint would be a second line; ours says what to do.
    wxLogNull quiet;
    started = wxEntryStart(toolkitArgc, toolkitArgv);
  }
  if (!started) {
    std::fputs("quillon: cannot start the window system (no display?)\n", stderr);
    return 1;
  }
  int result = 0;
  if (wxTheApp->CallOnInit()) {
    result = wxTheApp->OnRun();
    wxTheApp->OnExit();
  } else {
    result = 1;
  }
  wxEntryCleanup();
  return result;
}
