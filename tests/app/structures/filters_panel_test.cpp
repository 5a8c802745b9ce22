// The Filters strip and its live structures control in the running main frame, over fake views
// that hold small documents built from the model classes.

#include <wx/spinctrl.h>

#include <memory>

#include "app_fixture.h"
#include "child_frame.h"
#include "fake_view.h"
#include "sash_window_top.h"
#include "structure_fixtures.h"
#include "structures_control.h"

using namespace structures_test;

namespace {

// A file of TOP1 (placing A and B), A, B and TOP2.
struct SSmallFile {
  SSmallFile() {
    top1 = Named(doc, "TOP1");
    a = Named(doc, "A");
    b = Named(doc, "B");
    top2 = Named(doc, "TOP2");
    SetChildren(doc, a, {Rect(doc, 0, 0, 1, 1)});
    SetChildren(doc, top1, {Ref(doc, a, 0, 0), Ref(doc, b, 0, 0)});
    ReadFile(doc, {LibraryOf(doc, {top1, a, b, top2})});
  }
  Doc doc;
  SVORN2DBaseStructure *top1, *a, *b, *top2;
};

class FiltersPanel : public CAppRunTest {
 protected:
  void SetUp() override {
    CAppRunTest::SetUp();
    ASSERT_NE(Start(), nullptr);
    calls = std::make_unique<CFakeViewCalls>();
    strip = frame->filtersPanel;
    ASSERT_NE(strip, nullptr);
    control = strip->GetStructuresControl();
    ASSERT_NE(control, nullptr);
    choice = control->GetChoice();
    topOnly = dynamic_cast<wxCheckBox*>(control->FindWindow(2201));
    minSize = dynamic_cast<wxSpinCtrl*>(strip->FindWindow(1902));
    maxDepth = dynamic_cast<wxSpinCtrl*>(strip->FindWindow(1903));
    ASSERT_TRUE(choice && topOnly && minSize && maxDepth);
    // Wide enough for every control of the strip (a narrower frame scrolls them sideways).
    frame->SetSize(1400, 800);
    ASSERT_TRUE(Pump([&] {
      return strip->GetSize().x == frame->GetClientSize().x &&
             frame->GetClientWindow()->GetPosition().y == strip->GetFittedHeight();
    }));
  }
  void TearDown() override {
    // The windows go before the documents their views point at.
    if (running) Finish();
    CAppRunTest::TearDown();
  }

  // A document window holding a fake view of a document; activated.
  CFakeView* OpenView(CVORNBaseApplicationInterface* document, int viewId,
                      CVORNChildFrame** windowOut = nullptr) {
    CVORNChildFrame* window = MakeDocumentWindow(wxString::Format("view %d", viewId));
    auto* view = new CFakeView(window, viewId, document);
    window->SetCanvas(view->AsCanvas());
    window->Activate();
    frame->UpdateFiltersPanel(false);
    if (windowOut) *windowOut = window;
    return view;
  }

  // What a user's choice in the strip does: the entry selected, the choice event sent.
  void Choose(int entry) {
    choice->SetSelection(entry);
    wxCommandEvent event(wxEVT_COMBOBOX, 2200);
    event.SetEventObject(choice);
    event.SetInt(entry);
    choice->GetEventHandler()->ProcessEvent(event);
  }
  void Click(wxCheckBox* box, bool value) {
    box->SetValue(value);
    wxCommandEvent event(wxEVT_CHECKBOX, box->GetId());
    event.SetEventObject(box);
    event.SetInt(value);
    box->GetEventHandler()->ProcessEvent(event);
  }
  std::vector<std::string> Entries() const { return ::Entries(choice); }

  // Installed once the frame, which installs the calls on real views, is made.
  std::unique_ptr<CFakeViewCalls> calls;
  CVORNSashWindowTop* strip = nullptr;
  CVORNStructuresControl* control = nullptr;
  wxOwnerDrawnComboBox* choice = nullptr;
  wxCheckBox* topOnly = nullptr;
  wxSpinCtrl* minSize = nullptr;
  wxSpinCtrl* maxDepth = nullptr;
};

// Counts the refresh commands (1100) the main frame receives.
struct SRefreshSpy {
  explicit SRefreshSpy(wxWindow* frame) : frame(frame) {
    frame->Bind(wxEVT_MENU, &SRefreshSpy::On, this, 1100);
  }
  ~SRefreshSpy() { frame->Unbind(wxEVT_MENU, &SRefreshSpy::On, this, 1100); }
  void On(wxCommandEvent&) { ++count; }
  wxWindow* frame;
  int count = 0;
};

void ClickApply(CVORNSashWindowTop* strip) {
  wxWindow* apply = strip->FindWindow(1904);
  wxCommandEvent event(wxEVT_BUTTON, 1904);
  event.SetEventObject(apply);
  apply->GetEventHandler()->ProcessEvent(event);
}

}  // namespace

TEST_F(FiltersPanel, StripLiesAcrossTheTopWithItsControls) {
  EXPECT_EQ(strip->GetAlignment(), wxLAYOUT_TOP);
  EXPECT_TRUE(frame->filtersShown);
  wxWindow* client = frame->GetClientWindow();
  EXPECT_TRUE(Pump([&] { return client->GetPosition().y == strip->GetFittedHeight(); }));
  EXPECT_EQ(strip->GetSize().x, frame->GetClientSize().x);
  EXPECT_EQ(strip->GetPosition(), wxPoint(0, 0));

  auto* frameBox = dynamic_cast<wxStaticBox*>(choice->GetParent());
  ASSERT_NE(frameBox, nullptr);
  EXPECT_EQ(frameBox->GetLabel(), "Structures/Blocks/Apertures");
  EXPECT_EQ(topOnly->GetLabel(), "Show TOP only");
  EXPECT_EQ(control->GetName(), "panel");
  auto* filters = dynamic_cast<wxStaticBox*>(minSize->GetParent());
  ASSERT_NE(filters, nullptr);
  EXPECT_EQ(filters->GetLabel(), "Filters");
  EXPECT_EQ(filters->GetName(), "groupBox");
  EXPECT_EQ(minSize->GetName(), "wxSpinCtrl");
  EXPECT_EQ(maxDepth->GetName(), "wxSpinCtrl");
  EXPECT_EQ(strip->FindWindow(1904)->GetLabel(), "Apply");
  EXPECT_EQ(strip->FindWindow(1904)->GetName(), "button");
  std::vector<std::string> texts;
  for (wxWindow* w : filters->GetChildren())
    if (auto* t = dynamic_cast<wxStaticText*>(w)) texts.push_back(t->GetLabel().utf8_string());
  EXPECT_EQ(texts, (std::vector<std::string>{"Min Entity Size:", "Max Hierarchy Depth:"}));
  // Left to right: the structures, then the filters.
  EXPECT_LT(control->GetScreenPosition().x, filters->GetScreenPosition().x);
  // Nothing is clipped: every control lies inside the strip of a frame wide enough.
  auto expectAllInside = [&] {
    for (wxWindow* w : {static_cast<wxWindow*>(choice), static_cast<wxWindow*>(topOnly),
                        static_cast<wxWindow*>(minSize), static_cast<wxWindow*>(maxDepth),
                        strip->FindWindow(1904)}) {
      const wxRect r(w->GetScreenPosition(), w->GetSize());
      const wxRect s(strip->GetScreenPosition(), strip->GetSize());
      EXPECT_TRUE(s.Contains(r)) << w->GetName() << " at " << r.x << "," << r.y << " "
                                 << r.width << "x" << r.height << " strip " << s.x << ","
                                 << s.y << " " << s.width << "x" << s.height;
    }
  };
  expectAllInside();
  // At the main window's default size every control shows whole, with no scroll bar.
  frame->SetSize(960, 720);
  ASSERT_TRUE(Pump([&] { return strip->GetSize().x == frame->GetClientSize().x; }));
  EXPECT_LE(strip->GetFittedWidth(), frame->GetClientSize().x);
  EXPECT_TRUE(Pump([&] { return strip->GetSize().y == strip->GetFittedHeight(); }));
  expectAllInside();
  // A frame narrower than the controls scrolls them sideways, below them the scroll bar.
  frame->SetSize(700, 600);
  EXPECT_TRUE(Pump([&] { return strip->GetSize().y > strip->GetFittedHeight(); }));
  EXPECT_TRUE(Pump([&] { return client->GetPosition().y == strip->GetSize().y; }));
  // Detached at start: an empty, disabled choice.
  EXPECT_EQ(choice->GetCount(), 0u);
  EXPECT_FALSE(choice->IsEnabled());
}

TEST_F(FiltersPanel, SpinsTakeZeroTo9999) {
  EXPECT_EQ(minSize->GetMin(), 0);
  EXPECT_EQ(minSize->GetMax(), 9999);
  EXPECT_EQ(maxDepth->GetMax(), 9999);
  maxDepth->SetValue(12000);
  EXPECT_EQ(maxDepth->GetValue(), 9999);
  minSize->SetValue(-4);
  EXPECT_EQ(minSize->GetValue(), 0);
}

TEST_F(FiltersPanel, ApplyTakesTheValuesAndWritesTheStatus) {
  SRefreshSpy spy(frame);
  const struct {
    int size, depth;
    char const* status;
  } cases[] = {{5, 0, "Min. Ent. Size = 5,  Max. Str. Level = infinite"},
               {5, 3, "Min. Ent. Size = 5,  Max. Str. Level = 3"}};
  for (auto const& c : cases) {
    minSize->SetValue(c.size);
    maxDepth->SetValue(c.depth);
    ClickApply(strip);
    EXPECT_EQ(frame->entityPixelThreshold, c.size);
    EXPECT_EQ(frame->maxStructureDepth, c.depth);
    EXPECT_EQ(frame->GetStatusBar()->GetStatusText(1), c.status);
  }
  // No document window: no refresh asked.
  quillon_test::PumpFor(std::chrono::milliseconds(50));
  EXPECT_EQ(spy.count, 0);

  SSmallFile f;
  OpenView(&f.doc, 1);
  ClickApply(strip);
  EXPECT_EQ(spy.count, 0);  // queued, not sent
  quillon_test::PumpFor(std::chrono::milliseconds(50));
  EXPECT_EQ(spy.count, 1);
}

TEST_F(FiltersPanel, SpinChangeAloneSetsTheFrameValueOnly) {
  SRefreshSpy spy(frame);
  SSmallFile f;
  OpenView(&f.doc, 1);
  const wxString before = frame->GetStatusBar()->GetStatusText(1);
  minSize->SetValue(7);
  wxSpinEvent event(wxEVT_SPINCTRL, 1902);
  event.SetEventObject(minSize);
  event.SetPosition(7);
  minSize->GetEventHandler()->ProcessEvent(event);
  EXPECT_EQ(frame->entityPixelThreshold, 7);
  quillon_test::PumpFor(std::chrono::milliseconds(50));
  EXPECT_EQ(spy.count, 0);
  EXPECT_EQ(frame->GetStatusBar()->GetStatusText(1), before);
}

TEST_F(FiltersPanel, HidingGivesTheStripsHeightToTheDocuments) {
  wxWindow* client = frame->GetClientWindow();
  const int fitted = strip->GetFittedHeight();
  ASSERT_TRUE(Pump([&] { return client->GetPosition().y == fitted; }));
  const int shownHeight = client->GetSize().y;
  ASSERT_TRUE(strip->ToggleShown(frame->filtersShown));
  EXPECT_FALSE(frame->filtersShown);
  EXPECT_EQ(client->GetPosition().y, 0);
  EXPECT_EQ(client->GetSize().y, shownHeight + fitted);
  ASSERT_TRUE(strip->ToggleShown(frame->filtersShown));
  EXPECT_TRUE(frame->filtersShown);
  EXPECT_EQ(client->GetPosition().y, fitted);
  EXPECT_EQ(client->GetSize().y, shownHeight);
}

TEST_F(FiltersPanel, EachViewGetsItsOwnChoiceBack) {
  SSmallFile f1, f2;
  CVORNChildFrame *w1 = nullptr, *w2 = nullptr;
  CFakeView* v1 = OpenView(&f1.doc, 1, &w1);
  EXPECT_TRUE(choice->IsEnabled());
  EXPECT_EQ(Entries(), (std::vector<std::string>{"<Whole File>", "TOP1   (TOP)", "A", "B",
                                                 "TOP2   (TOP)"}));
  Choose(2);  // A
  EXPECT_EQ(v1->top, (std::vector<SVORNBaseEntity*>{f1.a}));

  CFakeView* v2 = OpenView(&f2.doc, 2, &w2);
  EXPECT_EQ(choice->GetSelection(), 0);  // a new view: "<Whole File>"
  Click(topOnly, true);
  ASSERT_TRUE(Pump([&] { return v2->DrawsWholeFile(); }));
  Choose(2);  // TOP2 in the TOP-only list
  EXPECT_EQ(v2->top, (std::vector<SVORNBaseEntity*>{f2.top2}));

  w1->Activate();
  frame->UpdateFiltersPanel(false);
  EXPECT_EQ(choice->GetSelection(), 2);
  EXPECT_FALSE(topOnly->GetValue());
  EXPECT_EQ(choice->GetCount(), 5u);
  w2->Activate();
  frame->UpdateFiltersPanel(false);
  EXPECT_EQ(choice->GetSelection(), 2);
  EXPECT_TRUE(topOnly->GetValue());
  EXPECT_EQ(choice->GetCount(), 3u);
  EXPECT_EQ(strip->GetSelectedStructure(), f2.top2);
  // Restoring never changed what either view draws.
  EXPECT_EQ(v1->top, (std::vector<SVORNBaseEntity*>{f1.a}));
}

TEST_F(FiltersPanel, ClosingViewsDetachesAndReattaches) {
  SSmallFile f1, f2;
  CVORNChildFrame *w1 = nullptr, *w2 = nullptr;
  OpenView(&f1.doc, 1, &w1);
  Choose(3);  // B
  OpenView(&f2.doc, 2, &w2);
  Choose(1);

  // Close the window that is not active: detached at first, then back on the active one.
  w1->Activate();
  frame->UpdateFiltersPanel(false);
  ASSERT_EQ(choice->GetSelection(), 3);
  w2->Close();
  ASSERT_TRUE(Pump([&] { return frame->GetDocumentWindows().size() == 1; }));
  ASSERT_TRUE(Pump([&] { return choice->GetCount() == 5u && choice->GetSelection() == 3; }));
  EXPECT_TRUE(choice->IsEnabled());

  // Close the last one: an empty, disabled choice; the spins stay usable.
  w1->Close();
  ASSERT_TRUE(Pump([&] { return frame->GetDocumentWindows().empty(); }));
  EXPECT_TRUE(Pump([&] { return choice->GetCount() == 0u; }));
  EXPECT_FALSE(choice->IsEnabled());
  EXPECT_FALSE(topOnly->IsEnabled());
  EXPECT_TRUE(minSize->IsEnabled());
  EXPECT_TRUE(maxDepth->IsEnabled());
  EXPECT_EQ(control->GetApplicationInterface(), nullptr);
  EXPECT_EQ(control->GetCanvas(), nullptr);
}

TEST_F(FiltersPanel, AWindowWithoutDocumentCannotReachAClosedOne) {
  // File A open, file B failed (its window holds no document), then A closes.
  auto a = std::make_unique<SSmallFile>();
  CVORNChildFrame *wa = nullptr, *wb = nullptr;
  OpenView(&a->doc, 1, &wa);
  ASSERT_EQ(choice->GetCount(), 5u);
  OpenView(nullptr, 2, &wb);
  EXPECT_EQ(choice->GetCount(), 5u);  // still A's list, as the strip showed it before
  wa->Close();
  ASSERT_TRUE(Pump([&] { return frame->GetDocumentWindows().size() == 1; }));
  a.reset();  // A's document is gone
  wb->Activate();
  frame->UpdateFiltersPanel(false);
  EXPECT_TRUE(choice->IsEnabled());
  Click(topOnly, true);
  quillon_test::PumpFor(std::chrono::milliseconds(50));
  EXPECT_EQ(choice->GetCount(), 0u);
  EXPECT_EQ(control->Apply(), 0);
}

TEST_F(FiltersPanel, ChoosingAppliesLiveAndFocusesTheView) {
  SSmallFile f;
  CFakeView* view = OpenView(&f.doc, 1);
  view->calls.clear();
  Choose(1);
  EXPECT_EQ(view->top, (std::vector<SVORNBaseEntity*>{f.top1}));
  EXPECT_EQ(view->calls, (std::vector<std::string>{"SetTopStructures 1 1",
                                                   "ShowChangedTopStructures"}));
  EXPECT_EQ(strip->GetChoiceMemory().StructureIndexByView().at(1), 1);
  EXPECT_TRUE(Pump([&] { return wxWindow::FindFocus() == view; }));

  // The entry that is selected already: only the focus moves.
  choice->SetFocus();
  view->calls.clear();
  Choose(1);
  EXPECT_TRUE(view->calls.empty());
  EXPECT_TRUE(Pump([&] { return wxWindow::FindFocus() == view; }));

  // "Show TOP only" while a structure is shown: the whole file once the queued event ran.
  Click(topOnly, true);
  EXPECT_EQ(view->top.size(), 1u);
  ASSERT_TRUE(Pump([&] { return view->DrawsWholeFile(); }));
  EXPECT_EQ(choice->GetSelection(), 0);
  EXPECT_EQ(Entries(), (std::vector<std::string>{"<Whole File>", "TOP1   (TOP)", "TOP2   (TOP)"}));
}

TEST_F(FiltersPanel, FilterBoxEnablesTheChoice) {
  SSmallFile f;
  auto* dialog = new wxDialog(frame, wxID_ANY, "conversion stand-in");
  auto* panel = new CVORNStructuresControl(dialog, nullptr, &f.doc, VORN_STRUCTURES_FILTER_BOX);
  auto* box = dynamic_cast<wxCheckBox*>(panel->FindWindow(2202));
  auto* list = panel->FindWindow(2200);
  auto* top = panel->FindWindow(2201);
  ASSERT_TRUE(box && list && top);
  EXPECT_EQ(box->GetLabel(), "Filter by structure/block");
  EXPECT_EQ(dynamic_cast<wxStaticBox*>(list->GetParent())->GetLabel(), "Structures/Blocks");
  EXPECT_FALSE(box->GetValue());
  EXPECT_FALSE(list->IsEnabled());
  panel->SetFilter(true);
  EXPECT_TRUE(panel->IsFilter());
  EXPECT_FALSE(list->IsEnabled());  // SetFilter alone enables nothing
  Click(box, true);
  EXPECT_TRUE(list->IsEnabled());
  EXPECT_TRUE(top->IsEnabled());
  Click(box, false);
  EXPECT_FALSE(list->IsEnabled());
  EXPECT_EQ(panel->Disable(), 1);
  EXPECT_FALSE(box->IsEnabled());
  panel->SetFilter(true);
  EXPECT_EQ(panel->Enable(), 1);
  EXPECT_TRUE(box->IsEnabled());
  EXPECT_TRUE(list->IsEnabled());
  // Not live: a change of the choice is only recorded.
  panel->SelectStructure(2);
  EXPECT_EQ(panel->GetSelectedStructure(), f.a);
  dialog->Destroy();
  // The strip's own control has no filter box.
  EXPECT_EQ(control->Enable(), 0);
  EXPECT_EQ(control->Disable(), 0);
}
