// "Grid parameters" and the main frame's grid options command (1137).

#include <chrono>
#include <future>

#include "grid.h"
#include "grid_options_dialog.h"
#include "options_fixture.h"

namespace {

using std::chrono::milliseconds;

// A grid whose every field differs from the default grid's.
std::unique_ptr<SVORN2DBaseGrid> MakeOddGrid(double sizeX, double sizeY) {
  auto grid = std::make_unique<SVORN2DBaseGrid>();
  int origin[2] = {30, -40};
  grid->SetXYCoords(2, origin);
  // The spacing is left to the caller because the tests need different ones, such as 0.0001 for a
  // value too small to show.
  grid->SetGridSize(sizeX, sizeY);
  grid->SetDisplayedStep(5, 6);
  grid->SetAttribute(0x2000);
  grid->qlnLayerId = 7;
  grid->fileId = 2;
  grid->layer = 9;
  grid->red = 10;
  grid->green = 20;
  grid->blue = 30;
  return grid;
}

// What the message box of a refused entry showed.
struct SRefusal {
  wxString message;
  wxString caption;
  // Starts at 0, so the checks of the style bits fail if no box was recorded.
  long style = 0;
};

// The answer writes through the reference when the box comes up, so the caller's record must
// outlive it. It then answers the box with OK.
CAnswer<wxMessageDialog> RecordRefusal(SRefusal& seen) {
  return CAnswer<wxMessageDialog>([&seen](wxMessageDialog* box) {
    seen = {box->GetMessage(), box->GetCaption(), box->GetMessageDialogStyle()};
    return wxID_OK;
  });
}

class CGridDialogTest : public CDocumentWindowTest {
 protected:
  void SetUp() override {
    CDocumentWindowTest::SetUp();
    // A failed assertion in SetUp keeps the test body from running, so the tests can use the frame
    // unchecked.
    ASSERT_NE(Start(), nullptr);
  }
  void TearDown() override {
    // The frame made the document and takes it back, so this has to come before Finish() ends the
    // run.
    if (document != nullptr) frame->DeleteApplicationInterface(&document);
    Finish();
    CDocumentWindowTest::TearDown();
  }
  CVORNBaseApplicationInterface* Document(double unit) {
    document = frame->CreateApplicationInterface();
    // The unit is the size of one coordinate step in user units: with 0.001, a spacing of 1 is
    // shown as 0.001.
    if (document != nullptr) document->SetUnit(VORNUnitUser, unit, true);
    return document;
  }
  // Clicks OK (1138) with the two texts and counts the OK events queued to the dialog.
  int PressOk(CVORNGridOptionsDialog& dialog, wxString const& x, wxString const& y) {
    int queued = 0;
    auto count = [&](wxCommandEvent&) { ++queued; };
    // The dialog is not running modally here, so an accepted entry is recognised by the wxID_OK
    // event it queues. The handler does not skip, so the event goes no further.
    dialog.Bind(wxEVT_BUTTON, count, wxID_OK);
    dialog.GetXSizeText()->SetValue(x);
    dialog.GetYSizeText()->SetValue(y);
    ClickButton(&dialog, 1138);
    // The OK event is only queued by the click; without pumping the count would stay 0 even for a
    // good entry.
    quillon_test::PumpFor(milliseconds(20));
    // Unbind finds a functor by its address, so the lambda needs a name and the same object must
    // be passed again. It must go before the local count does.
    dialog.Unbind(wxEVT_BUTTON, count, wxID_OK);
    return queued;
  }
  CVORNBaseApplicationInterface* document = nullptr;
};

TEST_F(CGridDialogTest, ShowsAndStoresInFileUnits) {
  ASSERT_NE(Document(0.001), nullptr);
  std::unique_ptr<SVORN2DBaseGrid> given = MakeOddGrid(1, 1);
  CVORNGridOptionsDialog dialog(given.get(), frame, document);
  EXPECT_EQ(dialog.GetTitle(), "Grid parameters");
  EXPECT_NE(FindByLabel<wxStaticBox>(&dialog, "Grid size"), nullptr);
  // One step times 0.001, written with six decimals.
  EXPECT_EQ(dialog.GetXSizeText()->GetValue(), "0.001000");
  EXPECT_EQ(dialog.GetYSizeText()->GetValue(), "0.001000");
  EXPECT_EQ(FindByLabel<wxButton>(&dialog, "OK")->GetId(), 1138);
  EXPECT_EQ(FindByLabel<wxButton>(&dialog, "Cancel")->GetId(), wxID_CANCEL);

  EXPECT_EQ(PressOk(dialog, "0.5", "0.25"), 1);
  // Back from file units to steps: 0.5 / 0.001 = 500 and 0.25 / 0.001 = 250. The division may
  // round, hence the comparison with tolerance.
  EXPECT_DOUBLE_EQ(dialog.grid.gridSizeX, 500);
  EXPECT_DOUBLE_EQ(dialog.grid.gridSizeY, 250);
  // Everything else comes through as given, and the given grid stays as it was.
  SVORN2DBaseGrid const& g = dialog.grid;
  ASSERT_EQ(g.numXYCoords, 2);
  EXPECT_EQ(g.GetXYCoord(0), 30);
  EXPECT_EQ(g.GetXYCoord(1), -40);
  EXPECT_EQ(g.displayedStepX, 5);
  EXPECT_EQ(g.displayedStepY, 6);
  EXPECT_EQ(g.attribute, 0x2000);
  EXPECT_EQ(g.qlnLayerId, 7);
  EXPECT_EQ(g.fileId, 2);
  EXPECT_EQ(g.layer, 9);
  EXPECT_EQ(std::vector<int>({g.red, g.green, g.blue}), std::vector<int>({10, 20, 30}));
  EXPECT_EQ(given->gridSizeX, 1);
}

TEST_F(CGridDialogTest, WithoutDocumentOrGridTheSpacingIsInCoordinateSteps) {
  // Without a grid the dialog starts from a default one with spacing 1, and without a document the
  // factor is 1.
  CVORNGridOptionsDialog dialog(nullptr, frame, nullptr);
  EXPECT_EQ(dialog.GetXSizeText()->GetValue(), "1.000000");
  // An exponent and a leading blank are accepted; the next test shows that a trailing blank is
  // not.
  EXPECT_EQ(PressOk(dialog, "1e-3", " 0.5"), 1);
  EXPECT_DOUBLE_EQ(dialog.grid.gridSizeX, 0.001);
  EXPECT_DOUBLE_EQ(dialog.grid.gridSizeY, 0.5);
  EXPECT_EQ(dialog.grid.attribute, 0);
  EXPECT_EQ(dialog.grid.layer, -1);
}

TEST_F(CGridDialogTest, RefusedEntriesKeepTheDialogOpen) {
  ASSERT_NE(Document(0.001), nullptr);
  std::unique_ptr<SVORN2DBaseGrid> given = MakeOddGrid(2, 3);
  // Either field can cause the refusal: zero, negative, no number, empty, a trailing blank,
  // infinite or not a number.
  struct Case {
    wxString x, y;
  } const cases[] = {{"0", "1"},   {"-2", "1"},  {"abc", "1"}, {"", "1"},  {"0.5 ", "1"},
                     {"inf", "1"}, {"nan", "1"}, {"1", "0"},   {"1", "-2"}, {"1", "inf"},
                     // Both wrong: one message.
                     {"abc", "nan"}};
  for (Case const& c : cases) {
    SCOPED_TRACE(("\"" + c.x + "\" / \"" + c.y + "\"").ToStdString());
    CVORNGridOptionsDialog dialog(given.get(), frame, document);
    SRefusal seen;
    int queued = -1;
    // wxTEST_DIALOG expects exactly the dialogs listed, so the row with two wrong fields also
    // proves that the second one brings no further box.
    wxTEST_DIALOG(queued = PressOk(dialog, c.x, c.y), RecordRefusal(seen));
    EXPECT_EQ(queued, 0);
    EXPECT_EQ(seen.message, "Please enter the positive number.");
    EXPECT_EQ(seen.caption, "Wrong number.");
    EXPECT_TRUE(seen.style & wxICON_EXCLAMATION);
    EXPECT_TRUE(seen.style & wxOK);
    // Neither size is stored when only one is wrong: for "0" and "1" the Y size stays 3 and does
    // not become 1000.
    EXPECT_EQ(dialog.grid.gridSizeX, 2);
    EXPECT_EQ(dialog.grid.gridSizeY, 3);
  }
}

// Shown as 0.000000, the spacing cannot be taken back unchanged.
TEST_F(CGridDialogTest, SpacingShownAsZeroIsRefused) {
  ASSERT_NE(Document(0.001), nullptr);
  // 0.0001 steps times 0.001 is 0.0000001, which six decimals show as zero.
  std::unique_ptr<SVORN2DBaseGrid> given = MakeOddGrid(0.0001, 1);
  CVORNGridOptionsDialog dialog(given.get(), frame, document);
  EXPECT_EQ(dialog.GetXSizeText()->GetValue(), "0.000000");
  SRefusal seen;
  int queued = -1;
  // OK is pressed with the texts just as the dialog filled them in.
  wxTEST_DIALOG(queued = PressOk(dialog, dialog.GetXSizeText()->GetValue(),
                                 dialog.GetYSizeText()->GetValue()),
                RecordRefusal(seen));
  EXPECT_EQ(queued, 0);
  EXPECT_EQ(dialog.grid.gridSizeX, 0.0001);
}

// --- the command

class CGridCommandTest : public CDocumentWindowTest {
 protected:
  void SetUp() override {
    CDocumentWindowTest::SetUp();
    ASSERT_NE(StartWithChooser(), nullptr);
    first = MakeWindowWithCanvas("first.gds", 1, 0.001);
    // Made last, this is the window whose view the command is expected to work on.
    second = MakeWindowWithCanvas("second.gds", 1, 0.001);
    frame->Bind(wxEVT_MENU, &CGridCommandTest::CountGridToggle, this, 1136);
  }
  void TearDown() override {
    // Must come before Finish(), while the frame still exists.
    frame->Unbind(wxEVT_MENU, &CGridCommandTest::CountGridToggle, this, 1136);
    Finish();
    CDocumentWindowTest::TearDown();
  }
  void CountGridToggle(wxCommandEvent& event) {
    ++gridToggles;
    // The count only watches; the frame's own handler still has to switch the grid.
    event.Skip();
  }
  bool GridShown() {
    // The flag is read under the frame's grid lock, which is held until the return value has been
    // taken.
    wxCriticalSectionLocker lock(frame->gridLock);
    return frame->gridShown;
  }
  CVORNChildFrame* first = nullptr;
  CVORNChildFrame* second = nullptr;
  int gridToggles = 0;
};

TEST_F(CGridCommandTest, OkSetsTheActiveViewsGridAndSwitchesTheGridOn) {
  for (bool shownBefore : {false, true}) {
    SCOPED_TRACE(shownBefore ? "grid on" : "grid off");
    // Both views start without a grid in each round, so a grid left from the round before cannot
    // satisfy the checks.
    first->GetCanvas()->SetGridEntity(nullptr);
    second->GetCanvas()->SetGridEntity(nullptr);
    frame->gridShown = shownBefore;
    gridToggles = 0;
    bool lockFree = false;
    wxTEST_DIALOG(RunCommand(frame, 1137),
                  CAnswer<CVORNGridOptionsDialog>([&](CVORNGridOptionsDialog* dialog) {
                    // Another thread can take the grid lock while the dialog is open.
                    auto other = std::async(std::launch::async, [&] {
                      // Tried from a second thread because a critical section may be entered again
                      // by the thread that already holds it.
                      wxCriticalSectionLocker lock(frame->gridLock);
                    });
                    lockFree = other.wait_for(std::chrono::seconds(2)) == std::future_status::ready;
                    EXPECT_EQ(dialog->GetXSizeText()->GetValue(), "0.001000");
                    dialog->GetXSizeText()->SetValue("0.5");
                    dialog->GetYSizeText()->SetValue("0.25");
                    // The click checks the texts and stores them in the dialog's grid; the value
                    // returned below is what the command sees as the dialog's result.
                    ClickButton(dialog, 1138);
                    return wxID_OK;
                  }));
    EXPECT_TRUE(lockFree);
    std::unique_ptr<SVORN2DBaseGrid> grid = second->GetCanvas()->GetGridEntity();
    EXPECT_DOUBLE_EQ(grid->gridSizeX, 500);
    EXPECT_DOUBLE_EQ(grid->gridSizeY, 250);
    EXPECT_FALSE(first->GetCanvas()->HasGridEntity());
    // Off until the posted toggle switches it on, with its tool and both windows' items.
    EXPECT_FALSE(GridShown());
    EXPECT_TRUE(Pump([&] { return gridToggles == 1; }));
    EXPECT_TRUE(GridShown());
    EXPECT_TRUE(frame->GetToolBar()->GetToolState(1136));
    // The inactive window's menu must follow too, although only the active view got the new grid.
    for (CVORNChildFrame* window : {first, second}) {
      wxMenuItem* item = window->GetMenuBar()->FindItem(1136);
      ASSERT_NE(item, nullptr);
      EXPECT_TRUE(item->IsChecked()) << window->GetTitle();
    }
  }
}

TEST_F(CGridCommandTest, CancelChangesNothing) {
  for (bool shownBefore : {false, true}) {
    SCOPED_TRACE(shownBefore ? "grid on" : "grid off");
    std::unique_ptr<SVORN2DBaseGrid> before = MakeOddGrid(4, 5);
    second->GetCanvas()->SetGridEntity(before.get());
    frame->gridShown = shownBefore;
    gridToggles = 0;
    wxTEST_DIALOG(RunCommand(frame, 1137),
                  CAnswer<CVORNGridOptionsDialog>([&](CVORNGridOptionsDialog* dialog) {
                    // A changed text that must be dropped; taken over, it would make the X size
                    // 500 instead of 4.
                    dialog->GetXSizeText()->SetValue("0.5");
                    return wxID_CANCEL;
                  }));
    std::unique_ptr<SVORN2DBaseGrid> grid = second->GetCanvas()->GetGridEntity();
    EXPECT_EQ(grid->gridSizeX, 4);
    EXPECT_EQ(grid->gridSizeY, 5);
    EXPECT_EQ(GridShown(), shownBefore);
    // A toggle would arrive as a posted command, so the loop has to run before a count of 0 means
    // anything.
    quillon_test::PumpFor(milliseconds(30));
    EXPECT_EQ(gridToggles, 0);
  }
}

}  // namespace
