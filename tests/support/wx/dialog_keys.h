#pragma once

// Whether a dialog can be finished from the keyboard: Enter presses its default button, which
// must be the button with the id that ends it as accepted, and Escape ends it as its Cancel
// button does, or, in a dialog without one, as that default button does.

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/dialog.h>

namespace quillon_test {

inline ::testing::AssertionResult AnswersEnterAndEscape(wxDialog* dialog, int acceptId) {
  if (dialog == nullptr) return ::testing::AssertionFailure() << "no dialog";
  auto* button = dynamic_cast<wxButton*>(dialog->GetDefaultItem());
  if (button == nullptr) {
    return ::testing::AssertionFailure() << "\"" << dialog->GetTitle() << "\" has no default button";
  }
  if (button->GetId() != acceptId || !button->IsEnabled()) {
    return ::testing::AssertionFailure() << "\"" << dialog->GetTitle() << "\": the default button \""
                                         << button->GetLabel() << "\" has id " << button->GetId();
  }
  // The toolkit's rule for Escape: the escape id when set, else the Cancel button when there is
  // one, else the affirmative id.
  const bool hasCancel = dialog->FindWindow(wxID_CANCEL) != nullptr;
  const int escapeId = dialog->GetEscapeId();
  const int escapes =
      escapeId != wxID_ANY ? escapeId : (hasCancel ? wxID_CANCEL : dialog->GetAffirmativeId());
  const int expected = hasCancel ? wxID_CANCEL : acceptId;
  if (escapes != expected) {
    return ::testing::AssertionFailure() << "\"" << dialog->GetTitle() << "\": Escape gives "
                                         << escapes << ", not " << expected;
  }
  return ::testing::AssertionSuccess();
}

}  // namespace quillon_test
