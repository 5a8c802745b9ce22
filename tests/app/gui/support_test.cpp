// The window-test main itself: what it turns into failures and how its pump behaves.

#include <gtest/gtest-spi.h>

#include "app_fixture.h"

namespace {

// At namespace scope because the statement given to EXPECT_NONFATAL_FAILURE cannot refer to a
// test's local variables.
int shownDialogResult = 0;

void ShowUnexpectedDialog() {
  wxMessageDialog question(nullptr, "Really?", "A question", wxYES_NO);
  shownDialogResult = question.ShowModal();
}

void FailAnAssertion() { wxFAIL_MSG("checked by the test main"); }

TEST(WindowTestMain, AnUnexpectedModalDialogIsRefusedAndFailsTheTest) {
  const int refusedBefore = quillon_test::RefusedDialogCount();
  // Passes only if the statement raises exactly one nonfatal failure containing this text; that
  // failure is intercepted.
  EXPECT_NONFATAL_FAILURE(ShowUnexpectedDialog(), "unexpected modal dialog \"A question\"");
  EXPECT_EQ(shownDialogResult, wxID_CANCEL);
  EXPECT_EQ(quillon_test::RefusedDialogCount(), refusedBefore + 1);
}

TEST(WindowTestMain, AToolkitAssertionFailsTheTest) {
  EXPECT_NONFATAL_FAILURE(FailAnAssertion(), "checked by the test main");
}

TEST(WindowTestMain, PumpUntilRunsPostedCallsAndGivesUpAfterItsTimeout) {
  bool called = false;
  // Only queued here: called stays false until the pump processes events.
  wxTheApp->CallAfter([&] { called = true; });
  EXPECT_TRUE(quillon_test::PumpUntil([&] { return called; }));
  // The condition never holds, so only the 20 ms limit ends this wait.
  EXPECT_FALSE(quillon_test::PumpUntil([] { return false; }, std::chrono::milliseconds(20)));
}

}  // namespace
