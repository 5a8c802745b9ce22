#pragma once

#include <chrono>
#include <functional>
#include <string>

class wxApp;

// The test main for windows: it starts the toolkit with wxEntryStart before any test runs and
// ends it with wxEntryCleanup after the last. While the tests run
//   - a failed wx assertion is a test failure (file, line, condition and message);
//   - wx log messages go to stderr, never to a dialog;
//   - a modal dialog that no test expects fails the test and is cancelled at once, so nothing
//     waits for a user; expected dialogs are answered with wxTEST_DIALOG (wx/testing.h);
//   - an event loop is active, so posted events, idle handling and delayed destruction run
//     whenever a test pumps.
// With --gtest_list_tests the toolkit is not started: listing needs no display.
namespace quillon_test {

// Makes the application object the main installs before wxEntryStart; a plain wxApp when no
// test program named one.
using AppFactory = wxApp* (*)();
void SetAppFactory(AppFactory factory);

// Handles pending and posted events, idle events and delayed destruction until condition
// holds or timeout has passed; true when the condition held. It returns as soon as the
// condition holds and never sleeps longer than a few milliseconds at a time.
bool PumpUntil(std::function<bool()> const& condition,
               std::chrono::milliseconds timeout = std::chrono::milliseconds(3000));
// Handles everything that is pending now, including idle handling, for at least the given time.
void PumpFor(std::chrono::milliseconds duration);

// Counts the unexpected modal dialogs that were refused so far.
int RefusedDialogCount();

// Saves the whole screen as directory/name with ImageMagick's import, making the directory
// first; false when the picture could not be taken.
bool SaveScreen(std::string const& directory, std::string const& name);

// While one lives, a modal dialog that no expectation answers is shown for real instead of
// being refused: for screenshots of dialogs in their own modal loop, where the test ends each
// dialog itself (from a timer). Never for a dialog a test does not end.
class CRealModalDialogs {
 public:
  CRealModalDialogs();
  ~CRealModalDialogs();
  CRealModalDialogs(CRealModalDialogs const&) = delete;
  CRealModalDialogs& operator=(CRealModalDialogs const&) = delete;
};

}  // namespace quillon_test

// Names the application class the test main installs, at namespace scope of one test source:
//   QUILLON_TEST_APP(CVORNApp)
#define QUILLON_TEST_APP(AppClass)                                              \
  namespace {                                                                   \
  [[maybe_unused]] const bool quillonTestAppRegistered = [] {                   \
    quillon_test::SetAppFactory([]() -> wxApp* { return new AppClass; });       \
    return true;                                                                \
  }();                                                                          \
  }
