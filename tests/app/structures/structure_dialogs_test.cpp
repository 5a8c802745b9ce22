// The Select Structure chooser with its Preselection options, and the Structures, Info and
// Tree dialogs, in the running main frame over fake views.

#include <wx/radiobox.h>
#include <wx/treectrl.h>

#include <chrono>
#include <cstdio>

#include <memory>

#include "app_fixture.h"
#include "child_frame.h"
#include "dialog_keys.h"
#include "fake_view.h"
#include "sash_window_top.h"
#include "select_structure_dialog.h"
#include "structure_fixtures.h"
#include "structures_control.h"
#include "structures_dialog.h"

using namespace structures_test;
using Strings = std::vector<std::string>;

namespace {

// TOP A (placing R), R, TOP B, TOP C.
struct SThreeTops {
  // A places R, so R is the one structure that is not a TOP. It sits second in the library, which
  // makes B entry 2 in a TOP-only list but entry 3 once R is listed as well.
  SThreeTops() {
    a = Named(doc, "A");
    r = Named(doc, "R");
    b = Named(doc, "B");
    c = Named(doc, "C");
    SetChildren(doc, r, {Rect(doc, 0, 0, 1, 1)});
    SetChildren(doc, a, {Ref(doc, r, 0, 0), Rect(doc, 0, 0, 4, 4)});
    SetChildren(doc, b, {Rect(doc, 0, 0, 2, 2)});
    ReadFile(doc, {LibraryOf(doc, {a, r, b, c})});
  }
  Doc doc;
  SVORN2DBaseStructure *a, *r, *b, *c;
};

wxOwnerDrawnComboBox* ChoiceOf(CVORNSelectStructureDialog* d) {
  return d->GetStructuresControl()->GetChoice();
}

// The event goes straight to the button's handler and is processed before this returns. A modal
// dialog opened by the click therefore runs inside the call, where wxTEST_DIALOG can answer it.
// The function returns void because ASSERT_NE needs that.
void ClickButton(wxWindow* parent, int id) {
  wxWindow* button = parent->FindWindow(id);
  ASSERT_NE(button, nullptr);
  wxCommandEvent event(wxEVT_BUTTON, id);
  event.SetEventObject(button);
  button->GetEventHandler()->ProcessEvent(event);
}

class StructureDialogs : public CAppRunTest {
 protected:
  // A fatal failure here makes GoogleTest skip the test body, so the tests may use the frame
  // without checking it.
  void SetUp() override {
    CAppRunTest::SetUp();
    ASSERT_NE(Start(), nullptr);
    calls = std::make_unique<CFakeViewCalls>();
  }
  // The view id is the key under which the Filters panel remembers the structure choice, so two
  // views open in one test need different ids. The canvas is put in the window before the panel is
  // updated, so that the update finds the new view.
  CFakeView* OpenView(CVORNBaseApplicationInterface* document, int viewId) {
    window = MakeDocumentWindow("three.gds");
    auto* view = new CFakeView(window, viewId, document);
    view->SetTopStructures(false, 0, nullptr);  // the engine draws the whole file
    window->SetCanvas(view->AsCanvas());
    frame->UpdateFiltersPanel(false);
    return view;
  }
  // Installed once the frame, which installs the calls on real views, is made.
  std::unique_ptr<CFakeViewCalls> calls;
  // This is the window of the latest OpenView. A second call replaces the pointer without closing
  // the first window.
  CVORNChildFrame* window = nullptr;
};

}  // namespace

TEST_F(StructureDialogs, ChooserListsTopStructuresAndPreselects) {
  SThreeTops f;
  CFakeView* view = OpenView(&f.doc, 1);
  // Setting 0 picks "<Whole File>", 1 the first TOP and 2 the last, which is entry 3 here. The
  // stored values 3 and -1 lie outside the range and fall back to entry 0.
  const struct {
    int setting, selected;
  } cases[] = {{0, 0}, {1, 1}, {2, 3}, {3, 0}, {-1, 0}};
  for (auto const& c : cases) {
    frame->selectStructuresPreselection = c.setting;
    // A new chooser is built for each case because the setting is read while it is constructed. It
    // is never shown.
    CVORNSelectStructureDialog chooser(view, view->AsCanvas(), &f.doc);
    EXPECT_EQ(chooser.GetTitle(), "Select Structure");
    EXPECT_EQ(chooser.GetNumTopStructures(), 3);
    EXPECT_EQ(Entries(ChoiceOf(&chooser)),
              (Strings{"<Whole File>", "A   (TOP)", "B   (TOP)", "C   (TOP)"}));
    EXPECT_EQ(ChoiceOf(&chooser)->GetSelection(), c.selected) << "setting " << c.setting;
    EXPECT_TRUE(chooser.GetStructuresControl()->IsTopOnly());
  }
}

TEST_F(StructureDialogs, OkOnAStructureDrawsItAloneAndTellsTheStrip) {
  SThreeTops f;
  CFakeView* view = OpenView(&f.doc, 1);
  CVORNSelectStructureDialog chooser(view, view->AsCanvas(), &f.doc);
  // Entry 2 is B, as the list holds "<Whole File>", A, B and C. Calls logged up to this point are
  // cleared next, so that the check sees just what OK causes.
  chooser.GetStructuresControl()->SelectStructure(2);
  view->calls.clear();
  wxTEST_DIALOG(chooser.Run(), ExpectAnswer<CVORNSelectStructureDialog>(wxID_OK));
  EXPECT_EQ(view->top, (std::vector<SVORNBaseEntity*>{f.b}));
  // Comparing the full list proves the order as well: the view gets its new top structures first
  // and is then told to show the change.
  EXPECT_EQ(view->calls, (Strings{"SetTopStructures 1 1", "ShowChangedTopStructures"}));
  CVORNStructuresControl* strip = frame->filtersPanel->GetStructuresControl();
  // The test never touches the strip, so its new selection must come from the chooser's OK.
  EXPECT_EQ(strip->GetSelectedStructure(), f.b);
  EXPECT_TRUE(strip->IsTopOnly());
}

TEST_F(StructureDialogs, WholeFileOrTheCloseBoxChangeNothing) {
  SThreeTops f;
  CFakeView* view = OpenView(&f.doc, 1);
  // Two different ways to change nothing: OK with entry 0 selected, and closing the dialog
  // although A is selected. The second proves that selecting an entry does not act before OK.
  for (int answer : {wxID_OK, wxID_CANCEL}) {
    CVORNSelectStructureDialog chooser(view, view->AsCanvas(), &f.doc);
    chooser.GetStructuresControl()->SelectStructure(answer == wxID_OK ? 0 : 1);
    view->calls.clear();
    wxTEST_DIALOG(chooser.Run(), ExpectAnswer<CVORNSelectStructureDialog>(answer));
    EXPECT_TRUE(view->calls.empty());
    EXPECT_TRUE(view->DrawsWholeFile());
    EXPECT_EQ(frame->filtersPanel->GetChoiceMemory().StructureIndexByView().at(1), 0);
  }
}

TEST_F(StructureDialogs, OptionsChangeThePreselection) {
  SThreeTops f;
  CFakeView* view = OpenView(&f.doc, 1);
  frame->selectStructuresPreselection = 0;
  CVORNSelectStructureDialog chooser(view, view->AsCanvas(), &f.doc);
  wxOwnerDrawnComboBox* list = ChoiceOf(&chooser);
  // Enter answers OK, not the Options button before it; Escape too, as there is no Cancel.
  EXPECT_TRUE(quillon_test::AnswersEnterAndEscape(&chooser, wxID_OK));

  // B, then Options and OK on "First TOP structure": the list jumps to A.
  chooser.GetStructuresControl()->SelectStructure(2);
  // The click opens the options modally on top of the chooser. The lambda runs while they are
  // open, and the checks after the macro see the state once they have closed.
  wxTEST_DIALOG(ClickButton(&chooser, 2520),
                CExpectDo<CVORNSelectStructureOptionsDialog>([](CVORNSelectStructureOptionsDialog* d) {
                  EXPECT_EQ(d->GetTitle(), "Preselection");
                  EXPECT_TRUE(quillon_test::AnswersEnterAndEscape(d, wxID_OK));
                  auto* radio = dynamic_cast<wxRadioBox*>(d->FindWindow("radioBox"));
                  // The lookup by name may find nothing, so the direct children are searched for a
                  // radio box by type.
                  for (wxWindow* w : d->GetChildren())
                    if (auto* r = dynamic_cast<wxRadioBox*>(w)) radio = r;
                  EXPECT_NE(radio, nullptr);
                  // ASSERT_NE cannot be used in a lambda that returns int. The failed EXPECT is
                  // followed by an explicit return to avoid a null dereference.
                  if (radio == nullptr) return int(wxID_CANCEL);
                  EXPECT_EQ(radio->GetSelection(), 0);
                  EXPECT_EQ(radio->GetCount(), 3u);
                  EXPECT_EQ(radio->GetString(1), "First TOP structure");
                  radio->SetSelection(1);
                  return int(wxID_OK);
                }));
  // OK stores the setting in the frame and applies it to the open chooser at once, which moves the
  // list from entry 2 to entry 1.
  EXPECT_EQ(frame->selectStructuresPreselection, 1);
  EXPECT_EQ(list->GetSelection(), 1);

  // B again, then the close box: back to the entry of the unchanged setting.
  chooser.GetStructuresControl()->SelectStructure(2);
  wxTEST_DIALOG(ClickButton(&chooser, 2520),
                CExpectDo<CVORNSelectStructureOptionsDialog>([](CVORNSelectStructureOptionsDialog* d) {
                  for (wxWindow* w : d->GetChildren())
                    if (auto* r = dynamic_cast<wxRadioBox*>(w)) r->SetSelection(2);
                  return int(wxID_CANCEL);
                }));
  // Had the cancelled choice of 2 been stored, the list would now stand on C, entry 3. The list is
  // still moved away from B, so the preselection is applied again after either answer.
  EXPECT_EQ(frame->selectStructuresPreselection, 1);
  EXPECT_EQ(list->GetSelection(), 1);

  // A stored value outside 0 to 2 opens the options on "<Whole File>".
  frame->selectStructuresPreselection = 3;
  // The options are built without being shown, as the fallback is already visible in the
  // constructed dialog. The frame still holds 3 at this point.
  CVORNSelectStructureOptionsDialog options(&chooser);
  EXPECT_EQ(options.GetPreselection(), 0);
}

TEST_F(StructureDialogs, UntickingTopOnlyListsEveryStructure) {
  SThreeTops f;
  CFakeView* view = OpenView(&f.doc, 1);
  CVORNStructuresControl* strip = frame->filtersPanel->GetStructuresControl();
  {
    CVORNSelectStructureDialog chooser(view, view->AsCanvas(), &f.doc);
    auto* box = dynamic_cast<wxCheckBox*>(chooser.GetStructuresControl()->FindWindow(2201));
    box->SetValue(false);
    // SetValue changes the tick without sending an event, so the checkbox event is sent by hand.
    // Without it the list would not be refilled.
    wxCommandEvent event(wxEVT_CHECKBOX, 2201);
    event.SetEventObject(box);
    box->GetEventHandler()->ProcessEvent(event);
    // R now takes entry 2 and B moves to entry 3. An index kept from the TOP-only list would name
    // another structure, and the selection is back on entry 0 after the refill.
    EXPECT_EQ(Entries(ChoiceOf(&chooser)),
              (Strings{"<Whole File>", "A   (TOP)", "R", "B   (TOP)", "C   (TOP)"}));
    EXPECT_EQ(ChoiceOf(&chooser)->GetSelection(), 0);
    // OK on the referenced R draws it alone.
    chooser.GetStructuresControl()->SelectStructure(2);
    wxTEST_DIALOG(chooser.Run(), ExpectAnswer<CVORNSelectStructureDialog>(wxID_OK));
    EXPECT_EQ(view->top, (std::vector<SVORNBaseEntity*>{f.r}));
    // R does not appear in a TOP-only list, so the strip can show it just when it has also taken
    // over the unticked state.
    EXPECT_EQ(strip->GetSelectedStructure(), f.r);
  }
  // A chooser that lists everything preselects what the strip shows.
  CVORNStructuresControl again(view, view->AsCanvas(), &f.doc, VORN_STRUCTURES_ENABLED);
  EXPECT_EQ(again.GetSelectedStructure(), f.r);
}

TEST_F(StructureDialogs, AskingRunsOnlyForGdsiiWithSeveralTops) {
  SThreeTops f;
  CFakeView* view = OpenView(&f.doc, 1);
  // This call stands outside wxTEST_DIALOG on purpose, so a chooser that appeared here would have
  // no expected answer waiting.
  AskForTopStructure(view->AsCanvas(), 3);  // DXF: no chooser (an unexpected one fails)
  wxTEST_DIALOG(AskForTopStructure(view->AsCanvas(), 1),
                ExpectAnswer<CVORNSelectStructureDialog>(wxID_CANCEL));
  // A single structure is a single TOP, which leaves nothing to choose between. The format is
  // again 1, so the number of TOP structures alone makes the difference to the call above.
  Doc one;
  ReadFile(one, {LibraryOf(one, {Named(one, "ONLY")})});
  CFakeView* single = OpenView(&one, 2);
  AskForTopStructure(single->AsCanvas(), 1);
  // Window now points to the second document's window, so the first stays open. The close may take
  // effect during later event processing, hence the wait until the count falls from 2 to 1.
  window->Close();
  Pump([&] { return frame->GetDocumentWindows().size() == 1; });
}

TEST_F(StructureDialogs, StructuresInfoAndTree) {
  SThreeTops f;
  CFakeView* view = OpenView(&f.doc, 1);
  bool seen = false;
  // The expectations are used up in the order in which dialogs open. The tree and the info dialog
  // open from inside the first lambda, so its clicks on 1152 and then 1151 must match the order of
  // the second and third expectation.
  wxTEST_DIALOG(ShowStructuresWindowOf(view->AsCanvas()),
                CExpectDo<CVORNStructuresDialog>([&](CVORNStructuresDialog* d) {
                  seen = true;
                  EXPECT_EQ(d->GetTitle(), "Structures - [three.gds]");
                  EXPECT_TRUE(quillon_test::AnswersEnterAndEscape(d, wxID_OK));
                  wxListBox* list = d->GetListBox();
                  // This list has no "<Whole File>" entry, unlike the chooser, so index 0 is
                  // already A and the four structures give exactly four entries.
                  EXPECT_EQ(list->GetCount(), 4u);
                  EXPECT_EQ(list->GetString(0), "A (TOP)");
                  EXPECT_EQ(list->GetString(1), "R");
                  EXPECT_EQ(list->GetSelection(), 0);
                  ClickButton(d, 1152);
                  // The buttons act on the selected entry. The tree was opened for A, and the
                  // selection moves to R before the info dialog opens.
                  list->SetSelection(1);
                  ClickButton(d, 1151);
                  return int(wxID_OK);
                }),
                CExpectDo<CVORNStructuresTreeDialog>([](CVORNStructuresTreeDialog* t) {
                  EXPECT_EQ(t->GetTitle(), "Structure Tree");
                  EXPECT_TRUE(quillon_test::AnswersEnterAndEscape(t, wxID_OK));
                  wxTreeCtrl* tree = t->GetTreeCtrl();
                  wxTreeItemId root = tree->GetRootItem();
                  EXPECT_EQ(tree->GetItemText(root), "A");
                  EXPECT_TRUE(tree->ItemHasChildren(root));
                  EXPECT_FALSE(tree->IsExpanded(root));
                  // Tree items are made on demand. Before the first expansion the root is marked
                  // as having children, yet it holds none.
                  EXPECT_EQ(tree->GetChildrenCount(root), 0u);
                  tree->Expand(root);
                  // The argument false counts direct children alone. A holds one reference and one
                  // rectangle, which gives two items.
                  EXPECT_EQ(tree->GetChildrenCount(root, false), 2u);
                  wxTreeItemIdValue cookie;
                  wxTreeItemId first = tree->GetFirstChild(root, cookie);
                  EXPECT_EQ(tree->GetItemText(first), "REFERENCES/INSERTIONS: \"R\" (1 instance)");
                  EXPECT_TRUE(tree->ItemHasChildren(first));
                  wxTreeItemId second = tree->GetNextChild(root, cookie);
                  // Rect makes a polygon, so the 4 x 4 rectangle is listed under POLYGONS. It has
                  // nothing below it, whereas the reference to R can be opened further.
                  EXPECT_EQ(tree->GetItemText(second), "POLYGONS: 1 instance");
                  EXPECT_FALSE(tree->ItemHasChildren(second));
                  return int(wxID_OK);
                }),
                CExpectDo<wxDialog>([](wxDialog* info) {
                  EXPECT_EQ(info->GetTitle(), "Structure: R");
                  EXPECT_TRUE(quillon_test::AnswersEnterAndEscape(info, wxID_OK));
                  const std::vector<std::string> values = FieldValues(info);
                  // Min, max, then Arc ... Reference/Insertion.
                  EXPECT_EQ(values, (Strings{"(0.000000, 0.000000)", "(1.000000, 1.000000)", "0",
                                             "0", "0", "0", "1", "0", "0", "0", "0", "0"}));
                  EXPECT_NE(info->FindWindow(wxID_OK), nullptr);
                  EXPECT_EQ(info->FindWindow(wxID_OK)->GetLabel(), "Close");
                  return int(wxID_OK);
                }));
  EXPECT_TRUE(seen);
  EXPECT_TRUE(view->DrawsWholeFile());  // the dialog changes nothing

  // After the view was switched to B, the dialog lists B only.
  SVORNBaseEntity* onlyB[] = {f.b};
  view->SetTopStructures(true, 1, onlyB);
  wxTEST_DIALOG(ShowStructuresWindowOf(view->AsCanvas()),
                CExpectDo<CVORNStructuresDialog>([&](CVORNStructuresDialog* d) {
                  EXPECT_EQ(d->GetListBox()->GetCount(), 1u);
                  EXPECT_EQ(d->GetListBox()->GetString(0), "B (TOP)");
                  // Closing this dialog instead of pressing OK must leave the view on B, which is
                  // checked next.
                  return int(wxID_CANCEL);
                }));
  EXPECT_EQ(view->top, (std::vector<SVORNBaseEntity*>{f.b}));
}

TEST_F(StructureDialogs, AHundredThousandStructuresFillAtOnce) {
  constexpr int kCount = 100000;
  Doc doc;
  std::vector<SVORN2DBaseStructure*> many;
  many.reserve(kCount);
  // Nothing refers to these structures, so each one is a TOP and the count is the same with or
  // without the TOP-only filter.
  for (int i = 0; i < kCount; ++i) many.push_back(Named(doc, ("S" + std::to_string(i)).c_str()));
  ReadFile(doc, {LibraryOf(doc, many)});
  CFakeView* view = OpenView(&doc, 1);

  auto started = std::chrono::steady_clock::now();
  CVORNStructuresControl* strip = frame->filtersPanel->GetStructuresControl();
  ASSERT_EQ(strip->Fill(false), 1);
  const auto fill = std::chrono::steady_clock::now() - started;
  EXPECT_EQ(strip->CountStructures(false), 100000);
  // The choice holds one entry more than there are structures, for "<Whole File>".
  EXPECT_EQ(strip->GetChoice()->GetCount(), 100001u);

  std::chrono::steady_clock::duration list{};
  wxTEST_DIALOG(ShowStructuresWindowOf(view->AsCanvas()),
                CExpectDo<CVORNStructuresDialog>([&](CVORNStructuresDialog* d) {
                  // This is measured from the same start as the fill, so it includes the fill and
                  // the checks in between. The times are printed and not compared with a limit, so
                  // a slow machine does not fail the test.
                  list = std::chrono::steady_clock::now() - started;
                  EXPECT_EQ(d->GetListBox()->GetCount(), 100000u);
                  EXPECT_EQ(d->GetListBox()->GetString(99999), "S99999 (TOP)");
                  return int(wxID_OK);
                }));
  using ms = std::chrono::milliseconds;
  std::printf("100000 structures: the strip's choice filled in %lld ms, the Structures list "
              "shown %lld ms after the start\n",
              static_cast<long long>(std::chrono::duration_cast<ms>(fill).count()),
              static_cast<long long>(std::chrono::duration_cast<ms>(list).count()));
  window->Close();
  Pump([&] { return frame->GetDocumentWindows().empty(); });
}
