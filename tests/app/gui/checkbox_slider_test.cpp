// The transparency panel: the check box gates the slider, the value is a fraction of the range
// as given, changes are measured against the remembered state, and scrolling ends at the panel.

#include <wx/slider.h>

#include "checkbox_slider.h"
#include "options_fixture.h"

namespace {

class CSliderTest : public testing::Test {
 protected:
  void SetUp() override { host = new wxDialog(nullptr, wxID_ANY, "host"); }
  void TearDown() override { host->Destroy(); }
  CVORNCheckBoxSliderControl* Make(bool checked, int position, int minimum = 0,
                                   int maximum = 100) {
    auto* panel = new CVORNCheckBoxSliderControl(host, checked, position, minimum, maximum,
                                                 wxSL_HORIZONTAL);
    box = dynamic_cast<wxCheckBox*>(panel->FindWindow(2220));
    slider = dynamic_cast<wxSlider*>(panel->FindWindow(2221));
    return panel;
  }
  wxDialog* host = nullptr;
  wxCheckBox* box = nullptr;
  wxSlider* slider = nullptr;
};

TEST_F(CSliderTest, Controls) {
  CVORNCheckBoxSliderControl* panel = Make(false, 50);
  ASSERT_NE(box, nullptr);
  ASSERT_NE(slider, nullptr);
  EXPECT_EQ(box->GetLabel(), "Transparent view (slow)");
  EXPECT_NE(FindByLabel<wxStaticBox>(panel, "Transparency"), nullptr);
  EXPECT_NE(FindByLabel<wxStaticText>(panel, "0%"), nullptr);
  EXPECT_NE(FindByLabel<wxStaticText>(panel, "100%"), nullptr);
  EXPECT_EQ(slider->GetSize().x, 200);
}

TEST_F(CSliderTest, TheBoxGatesTheSlider) {
  {
    CVORNCheckBoxSliderControl* panel = Make(false, 50);
    EXPECT_FALSE(slider->IsEnabled());
    EXPECT_DOUBLE_EQ(panel->GetValue(), 0.5);
    EXPECT_FALSE(panel->IsChanged());
    // Set by the program: ticked, but the slider waits for the user's click.
    panel->SetChecked(true);
    EXPECT_TRUE(panel->IsChecked());
    EXPECT_FALSE(slider->IsEnabled());
    EXPECT_TRUE(panel->IsChanged());
  }
  {
    CVORNCheckBoxSliderControl* panel = Make(false, 50);
    ClickCheckBox(box, true);
    EXPECT_TRUE(slider->IsEnabled());
    EXPECT_TRUE(panel->IsChanged());
    panel->SetValue(70);
    ClickCheckBox(box, false);
    EXPECT_FALSE(slider->IsEnabled());
    EXPECT_EQ(panel->GetSliderValue(), 70);
  }
}

TEST_F(CSliderTest, ChangesAgainstTheRememberedState) {
  CVORNCheckBoxSliderControl* panel = Make(true, 50);
  EXPECT_TRUE(slider->IsEnabled());
  EXPECT_FALSE(panel->IsChanged());
  panel->SetValue(60);
  EXPECT_DOUBLE_EQ(panel->GetValue(), 0.6);
  EXPECT_TRUE(panel->IsChanged());
  panel->RememberState();
  EXPECT_FALSE(panel->IsChanged());
  // Away and back again is no change.
  panel->SetValue(50);
  panel->SetValue(60);
  EXPECT_FALSE(panel->IsChanged());
  ClickCheckBox(box, false);
  ClickCheckBox(box, true);
  EXPECT_FALSE(panel->IsChanged());
}

TEST_F(CSliderTest, ValueIsAFractionOfTheRangeAsGiven) {
  struct Case {
    int position, minimum, maximum;
    double value;
  } const cases[] = {
      {37, 0, 100, 0.37}, {100, 0, 100, 1.0}, {0, 0, 100, 0.0}, {50, 0, 200, 0.25},
      // The toolkit widens an empty range; the panel answers from the range it was given.
      {50, 50, 50, 0.5},
  };
  for (Case const& c : cases) {
    CVORNCheckBoxSliderControl* panel = Make(true, c.position, c.minimum, c.maximum);
    EXPECT_DOUBLE_EQ(panel->GetValue(), c.value) << c.position << " of " << c.minimum << ".."
                                                 << c.maximum;
  }
}

TEST_F(CSliderTest, ScrollingEndsAtThePanel) {
  Make(true, 50);
  int reached = 0;
  host->Bind(wxEVT_SCROLL_CHANGED, [&](wxScrollEvent&) { ++reached; });
  host->Bind(wxEVT_SCROLL_THUMBTRACK, [&](wxScrollEvent&) { ++reached; });
  host->Bind(wxEVT_SCROLL_LINEUP, [&](wxScrollEvent&) { ++reached; });
  host->Bind(wxEVT_SCROLL_TOP, [&](wxScrollEvent&) { ++reached; });
  for (wxEventType type : {wxEVT_SCROLL_TOP, wxEVT_SCROLL_BOTTOM, wxEVT_SCROLL_LINEUP,
                           wxEVT_SCROLL_LINEDOWN, wxEVT_SCROLL_PAGEUP, wxEVT_SCROLL_PAGEDOWN,
                           wxEVT_SCROLL_THUMBTRACK, wxEVT_SCROLL_THUMBRELEASE,
                           wxEVT_SCROLL_CHANGED}) {
    wxScrollEvent scroll(type, 2221, 55, wxHORIZONTAL);
    scroll.SetEventObject(slider);
    slider->ProcessWindowEvent(scroll);
  }
  EXPECT_EQ(reached, 0);
  // The host does see a scroll event that is not the slider's.
  wxScrollEvent other(wxEVT_SCROLL_CHANGED, 4711, 1, wxHORIZONTAL);
  other.SetEventObject(host);
  host->ProcessWindowEvent(other);
  EXPECT_EQ(reached, 1);
}

}  // namespace
