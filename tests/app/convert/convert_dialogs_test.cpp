// The convert window's building blocks under Xvfb: the conversion report as the sink of the
// application callback, the option help and the check-box spin control.

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/spinctrl.h>
#include <wx/testing.h>
#include <wx/textctrl.h>

#include "checkbox_spin.h"
#include "conversion_report_dialog.h"
#include "dialog_keys.h"
#include "open_fixture.h"
#include "option_help.h"
#include "option_help_dialog.h"
#include "program_callback.h"
#include "service_registry.h"
#include "structure.h"

namespace {

// Drives the convert window's dialogs and controls through real wx objects, with a new parent
// frame for each test. Report events go through the application callback into the dialog, which a
// guard installs as the process-wide sink for the length of the test. Modal dialogs are answered
// by expectations from wx/testing.h, so no test waits for a user. The spin tests extend the same
// fixture with a factory and a simulated click.
class CConvertDialogsTest : public testing::Test {
 protected:
  void SetUp() override { host = new wxFrame(nullptr, wxID_ANY, "host"); }
  void TearDown() override { host->Destroy(); }
  wxFrame* host = nullptr;
};

// Installs a sink as the registry's ReportSink while it lives.
class CInstalledSink {
 public:
  // The initializer list reads the old sink before the body replaces it. Nested guards therefore
  // unwind correctly as long as they go in reverse order.
  explicit CInstalledSink(CVORNReportSink* sink) : previous(VORNServiceRegistry().GetReportSink()) {
    VORNServiceRegistry().SetReportSink(sink);
  }
  ~CInstalledSink() { VORNServiceRegistry().SetReportSink(previous); }

 private:
  CVORNReportSink* previous;
};

TEST_F(CConvertDialogsTest, TheReportCollectsWhatTheCallbackReportsAndShowsItAfterCompletion) {
  CVORNConversionReportDialog report(host);
  EXPECT_EQ(report.GetTitle(), "Conversion report");
  EXPECT_TRUE(quillon_test::AnswersEnterAndEscape(&report, wxID_OK));
  // Declared after the dialog, so it is destroyed first and the registry never keeps a pointer to
  // a dead dialog.
  CInstalledSink installed(&report);
  CVORNApplicationCallback callback;
  void* context = VORNReportContext(&report);

  SVORN2DBaseStructure top;
  // A Latin-1 name crosses as its bytes.
  top.CopyString(top.name, "TOP\xE9");
  // The same event is refused without a context and accepted with one, while code 7 is refused
  // even with a valid context.
  EXPECT_FALSE(callback.Report(nullptr, 2, &top));
  EXPECT_TRUE(callback.Report(context, 2, &top));
  EXPECT_FALSE(callback.Report(context, 7, &top));
  // Problem lines reach the text control only with the completion.
  EXPECT_EQ(report.GetTextControl()->GetValue(), "");
  EXPECT_FALSE(report.HasReport());
  // Code 1 is the completion: it needs no entity, turns HasReport true and moves the collected
  // lines into the control.
  EXPECT_TRUE(callback.Report(context, 1, nullptr));
  EXPECT_TRUE(report.HasReport());
  std::string const& text = report.GetReport().GetText();
  // From8BitData maps each byte to the code point of the same number, so byte E9 becomes U+00E9,
  // the letter searched for next.
  EXPECT_EQ(report.GetTextControl()->GetValue(), wxString::From8BitData(text.data(), text.size()));
  EXPECT_NE(report.GetTextControl()->GetValue().Find(wxString::FromUTF8("\"TOP\u00e9\"")),
            wxNOT_FOUND);

  // Entities left out arrive after the completion and are shown at once.
  EXPECT_TRUE(callback.Report(context, 10, nullptr));
  EXPECT_NE(report.GetTextControl()->GetValue().Find("left out of the output file"), wxNOT_FOUND);

  int shown = 0;
  wxTEST_DIALOG(shown = report.ShowModal(),
                CAnswer<CVORNConversionReportDialog>([](auto*) { return wxID_OK; }));
  EXPECT_EQ(shown, wxID_OK);
  auto* close = dynamic_cast<wxButton*>(report.FindWindow(wxID_OK));
  ASSERT_NE(close, nullptr);
  EXPECT_EQ(close->GetLabel(), "Close");
}

TEST_F(CConvertDialogsTest, HelpShowsItsTopicModallyAndLeavesTheParentAsItWas) {
  host->Show();
  const wxString title = host->GetTitle();
  const bool enabled = host->IsEnabled();
  // The results are kept outside the block because the dialog is destroyed at its end, and the
  // parent is checked only after that.
  wxString seen;
  bool keys = false;
  {
    // Button id 1354 has to lead to the topic whose text is number 15, as compared below.
    CVORNSimpleHelpDialog help(host, VORNHelpTopicOfButton(1354));
    EXPECT_EQ(help.GetTitle(), "Help");
    EXPECT_EQ(help.GetParent(), host);
    wxTEST_DIALOG(help.ShowModal(), CAnswer<CVORNSimpleHelpDialog>([&](CVORNSimpleHelpDialog* d) {
                    seen = d->GetTextControl()->GetValue();
                    keys = static_cast<bool>(quillon_test::AnswersEnterAndEscape(d, wxID_OK));
                    return wxID_OK;
                  }));
  }
  EXPECT_EQ(seen, VORNOptionHelpText(15));
  EXPECT_TRUE(keys);
  EXPECT_EQ(host->GetTitle(), title);
  EXPECT_EQ(host->IsEnabled(), enabled);
  EXPECT_TRUE(host->IsShown());
}

class CSpinTest : public CConvertDialogsTest {
 protected:
  // The host owns the control as its child window, so nothing here deletes it. It comes back still
  // disabled, since SetChecked alone enables nothing.
  CVORNCheckBoxSpinControl* Make(bool checked) {
    auto* control =
        new CVORNCheckBoxSpinControl(host, "Arc/circle resolution [6...4096]", 6, 4096, 32, "");
    control->SetChecked(checked);
    return control;
  }
  // SetValue on a wxCheckBox sends no event, so the click is built by hand. The box gets its new
  // state first, as after a real click, and ProcessEvent runs the handler before returning.
  static void Click(CVORNCheckBoxSpinControl* control, bool checked) {
    control->GetCheckBox()->SetValue(checked);
    wxCommandEvent event(wxEVT_CHECKBOX, CVORNCheckBoxSpinControl::kCheckId);
    event.SetEventObject(control->GetCheckBox());
    event.SetInt(checked ? 1 : 0);
    control->GetCheckBox()->GetEventHandler()->ProcessEvent(event);
  }
};

TEST_F(CSpinTest, TheBoxGatesTheSpinControlOnlyOnceEnabled) {
  CVORNCheckBoxSpinControl* control = Make(true);
  wxCheckBox* box = control->GetCheckBox();
  wxSpinCtrl* spin = control->GetSpinControl();
  EXPECT_EQ(box->GetId(), 2210);
  EXPECT_EQ(spin->GetId(), 2211);
  EXPECT_TRUE(control->IsChecked());
  EXPECT_FALSE(box->IsEnabled());
  EXPECT_FALSE(spin->IsEnabled());
  EXPECT_EQ(control->GetValue(), 32);

  control->Enable();
  EXPECT_TRUE(spin->IsEnabled());
  // A value other than the initial 32 shows that unticking and ticking again does not reset the
  // number.
  control->SetValue(100);
  Click(control, false);
  EXPECT_FALSE(spin->IsEnabled());
  Click(control, true);
  EXPECT_TRUE(spin->IsEnabled());
  EXPECT_EQ(control->GetValue(), 100);

  // SetChecked leaves the spin control as it was until Enable or a click.
  Click(control, false);
  control->SetChecked(true);
  EXPECT_FALSE(spin->IsEnabled());
  control->Enable();
  EXPECT_TRUE(spin->IsEnabled());
  control->Disable();
  EXPECT_FALSE(box->IsEnabled());
  EXPECT_FALSE(spin->IsEnabled());
}

TEST_F(CSpinTest, ChangeAndEnterKeepTheValueWithinTheRange) {
  CVORNCheckBoxSpinControl* control = Make(true);
  control->Enable();
  wxSpinCtrl* spin = control->GetSpinControl();
  // Without this style wxWidgets does not deliver wxEVT_TEXT_ENTER for the control.
  EXPECT_TRUE(spin->HasFlag(wxTE_PROCESS_ENTER));
  struct SCase {
    char const* typed;
    int kept;
  };
  // Both ways of committing a typed value must clamp it to 6...4096: 5000 becomes 4096, 2 becomes
  // 6 and 77 stays.
  const wxEventType events[] = {wxEVT_SPINCTRL, wxEVT_TEXT_ENTER};
  for (wxEventType type : events) {
    for (SCase c : {SCase{"5000", 4096}, SCase{"2", 6}, SCase{"77", 77}}) {
      spin->SetValue(c.typed);
      // The two events need different classes: a spin handler receives a wxSpinEvent, an Enter
      // handler a plain wxCommandEvent.
      if (type == wxEVT_SPINCTRL) {
        wxSpinEvent event(type, CVORNCheckBoxSpinControl::kSpinId);
        event.SetEventObject(spin);
        spin->GetEventHandler()->ProcessEvent(event);
      } else {
        wxCommandEvent event(type, CVORNCheckBoxSpinControl::kSpinId);
        event.SetEventObject(spin);
        spin->GetEventHandler()->ProcessEvent(event);
      }
      EXPECT_EQ(control->GetValue(), c.kept) << c.typed;
    }
  }
}

}  // namespace
