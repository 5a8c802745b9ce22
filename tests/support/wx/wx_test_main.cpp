/*
 * Runs the tests between toolkit start and cleanup, turning wx assertions and unexpected dialogs
 * into failures of the running test. The assert handler and modal hook go in only after a
 * successful start, and an event loop is then made active for the pump functions to dispatch from.
 * File-level counters link the modal hook to CRealModalDialogs and RefusedDialogCount.
 */
#include "wx_test_support.h"

#include <gtest/gtest.h>
#include <wx/wx.h>
#include <wx/evtloop.h>
#include <wx/modalhook.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace quillon_test {
namespace {

// Constant-initialized, so QUILLON_TEST_APP in another source can set it before main, whatever the
// initialization order.
AppFactory appFactory = nullptr;
int refusedDialogs = 0;
// A count, so scopes can nest: with two alive it is 2, and ending one leaves 1, which still lets
// dialogs through.
int realModalDialogsAllowed = 0;

void FailOnAssert(wxString const& file, int line, wxString const& func, wxString const& cond,
                  wxString const& msg) {
  ADD_FAILURE_AT(file.utf8_str().data(), line)
      << "wx assertion in " << func.utf8_str().data() << ": " << cond.utf8_str().data() << " "
      << msg.utf8_str().data();
}

// Refuses every modal dialog that reaches it. wxTEST_DIALOG registers its own hook later,
// which the toolkit asks first, so expected dialogs never get here.
class CRefuseModalHook : public wxModalDialogHook {
 protected:
  int Enter(wxDialog* dialog) override {
    // wxID_NONE lets the dialog run; any other value becomes ShowModal's result without it being
    // shown.
    if (realModalDialogsAllowed > 0) return wxID_NONE;
    ++refusedDialogs;
    ADD_FAILURE() << "unexpected modal dialog \"" << dialog->GetTitle().utf8_str().data()
                  << "\" (" << dialog->GetClassInfo()->GetClassName() << ")";
    return wxID_CANCEL;
  }
  void Exit(wxDialog*) override {}
};

}  // namespace

bool HasListFlag(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]).rfind("--gtest_list_tests", 0) == 0) return true;
  }
  return false;
}

namespace {

void PumpOnce() {
  wxEventLoopBase* loop = wxEventLoopBase::GetActive();
  if (wxTheApp != nullptr) wxTheApp->ProcessPendingEvents();
  if (loop != nullptr) {
    while (loop->Pending()) loop->Dispatch();
    // Lets the toolkit deliver what the window system queues meanwhile (configure events,
    // expose, focus) without blocking for long.
    loop->DispatchTimeout(2);
  }
  if (wxTheApp != nullptr) {
    // The dispatch above may have posted new events, so they are handled before idle processing.
    wxTheApp->ProcessPendingEvents();
    wxTheApp->ProcessIdle();
  }
}

}  // namespace

void SetAppFactory(AppFactory factory) { appFactory = factory; }

int RefusedDialogCount() { return refusedDialogs; }

bool SaveScreen(std::string const& directory, std::string const& name) {
  std::error_code error;
  std::filesystem::create_directories(directory, error);
  const std::string shot = (std::filesystem::path(directory) / name).string();
  const std::string command = "import -window root '" + shot + "'";
  return std::system(command.c_str()) == 0;
}

CRealModalDialogs::CRealModalDialogs() { ++realModalDialogsAllowed; }
CRealModalDialogs::~CRealModalDialogs() { --realModalDialogsAllowed; }

bool PumpUntil(std::function<bool()> const& condition, std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (condition()) return true;
    // One last check after the deadline; a timeout of 0 thus pumps nothing.
    if (std::chrono::steady_clock::now() >= end) return condition();
    PumpOnce();
  }
}

void PumpFor(std::chrono::milliseconds duration) {
  const auto end = std::chrono::steady_clock::now() + duration;
  // The body comes first, so a duration of 0 still pumps once.
  do {
    PumpOnce();
  } while (std::chrono::steady_clock::now() < end);
}

}  // namespace quillon_test

int main(int argc, char** argv) {
  // Read before InitGoogleTest, which removes the flags it recognizes from argv.
  const bool listOnly = quillon_test::HasListFlag(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  if (listOnly) return RUN_ALL_TESTS();

  // Must precede wxEntryStart, which makes an application object itself when none is set.
  wxApp::SetInstance(quillon_test::appFactory != nullptr ? quillon_test::appFactory()
                                                         : new wxApp);
  // The toolkit sees the program name only, as the program itself passes it.
  int wxArgc = 1;
  char* wxArgv[] = {argv[0], nullptr};
  {
    // Silences wx logging during the start only; the message below reports a failure instead.
    wxLogNull quiet;
    if (!wxEntryStart(wxArgc, wxArgv)) {
      std::fprintf(stderr, "%s: the window system cannot be reached (is DISPLAY set?)\n",
                   argv[0]);
      return 1;
    }
  }
  wxSetAssertHandler(quillon_test::FailOnAssert);
  // SetActiveTarget hands back the previous target, which the caller then owns.
  delete wxLog::SetActiveTarget(new wxLogStderr);
  quillon_test::CRefuseModalHook refuseDialogs;
  refuseDialogs.Register();

  int result = 0;
  {
    // The inner scope deactivates and destroys the loop before wxEntryCleanup takes the toolkit
    // down.
    auto loop = std::make_unique<wxGUIEventLoop>();
    wxEventLoopActivator active(loop.get());
    result = RUN_ALL_TESTS();
    // What the tests left behind (windows closed at the end of a test) goes before cleanup.
    quillon_test::PumpFor(std::chrono::milliseconds(0));
  }
  refuseDialogs.Unregister();
  wxEntryCleanup();
  return result;
}
