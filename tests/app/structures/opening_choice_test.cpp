// The structure choice end to end: File > Open of corpus GDSII files into real document views,
// the Select Structure chooser that opening asks, the Filters strip on those views, and the
// preselection setting through the settings file. Skipped without the corpus.

#include <cstdlib>

#include "open_fixture.h"
#include "child_canvas.h"
#include "fake_view.h"
#include "sash_window_top.h"
#include "select_structure_dialog.h"
#include "structure.h"
#include "structures_control.h"
#include "structures_dialog.h"

namespace {

// Paths below the corpus directory, chosen by their top structures: kSram has one and so brings up
// no chooser, kIssue1353 has five, kPhotonics two, and kCells lists at least 229 structures.
constexpr char kSram[] = "gf180mcu/gf180mcu_fd_ip_sram__sram512x8m8wm1.gds";
constexpr char kCells[] = "gf180mcu/gf180mcu_fd_sc_mcu7t5v0.gds";
constexpr char kIssue1353[] = "klayout/gds/issue-1353.gds";
constexpr char kPhotonics[] = "gdspy/photonics.gds";

// A null entity, one that is not an SVORN2DBaseStructure, and a structure with a null name all
// give an empty string, so a std::string is never built from a null pointer.
std::string NameOf(SVORNBaseEntity* entity) {
  auto* s = dynamic_cast<SVORN2DBaseStructure*>(entity);
  return s != nullptr && s->name != nullptr ? s->name : "";
}

class OpeningChoice : public COpenTest {
 protected:
  // The skip returns from SetUp before the application is started, so without the corpus neither
  // the start nor the test body runs.
  void SetUp() override {
    COpenTest::SetUp();
    if (!HaveCorpus()) GTEST_SKIP() << "no shared corpus";
    ASSERT_NE(StartWithChooser(), nullptr);
  }
  // The view's top list by structure names.
  static std::vector<std::string> TopNames(CVORNChildCanvas* canvas) {
    // The count sizes the buffer that the second call fills. A count of zero or below gives an
    // empty list; converting a negative one to size_t would ask for a huge vector.
    const int n = canvas->GetTopStructureCount();
    std::vector<SVORNBaseEntity*> top(size_t(n > 0 ? n : 0));
    if (n > 0) canvas->GetTopStructures(n, top.data());
    std::vector<std::string> names;
    for (SVORNBaseEntity* e : top) names.push_back(NameOf(e));
    return names;
  }
  // Judged by count alone: a top list as long as the document's main list passes as the whole
  // file. A canvas without a document never does.
  static bool DrawsWholeFile(CVORNChildCanvas* canvas) {
    CVORNBaseApplicationInterface* doc = canvas->GetApplicationInterface();
    return doc != nullptr &&
           canvas->GetTopStructureCount() == doc->GetNumEntities(VORNEntityCategoryMain);
  }
  // Needs at least one open window, as back() on an empty list is undefined.
  CVORNChildCanvas* LastCanvas() const { return Windows().back()->GetCanvas(); }
  // Opens a file whose chooser the answer handles.
  void OpenAnswering(char const* file, size_t windows,
                     std::function<int(CVORNSelectStructureDialog*)> answer) {
    // The result leaves the macro through a local variable. The answer runs while the open command
    // is still inside the modal chooser, so it may capture the caller's locals by reference. The
    // windows argument is the total expected after opening, hence 2 for a second file in the same
    // test.
    bool opened = false;
    wxTEST_DIALOG(opened = OpenByCommand({CorpusFile(file)}, windows),
                  CExpectDo<CVORNSelectStructureDialog>(std::move(answer)));
    // A failure here returns from this helper only; the calling test goes on.
    ASSERT_TRUE(opened);
  }
};

wxOwnerDrawnComboBox* ChoiceOf(CVORNSelectStructureDialog* d) {
  return d->GetStructuresControl()->GetChoice();
}

}  // namespace

TEST_F(OpeningChoice, OneTopStructureAsksNothing) {
  ASSERT_TRUE(OpenByCommand({CorpusFile(kSram)}, 1));
  EXPECT_TRUE(DrawsWholeFile(LastCanvas()));
  EXPECT_EQ(quillon_test::RefusedDialogCount(), 0);
}

TEST_F(OpeningChoice, SeveralTopStructuresAreOffered) {
  std::vector<std::string> entries;
  // The entries are copied out as strings while the dialog exists and compared after it has
  // closed.
  OpenAnswering(kIssue1353, 1, [&](CVORNSelectStructureDialog* d) {
    entries = Entries(ChoiceOf(d));
    EXPECT_EQ(ChoiceOf(d)->GetSelection(), 0);
    return int(wxID_OK);
  });
  EXPECT_EQ(entries, (std::vector<std::string>{"<Whole File>", "TOP_CELL_3_C   (TOP)",
                                               "TOP_CELL_1   (TOP)", "TOP_CELL_2   (TOP)",
                                               "TOP_CELL_3   (TOP)", "TOP_CELL_3_B   (TOP)"}));
  // OK on "<Whole File>": the view keeps the whole file, the strip was not told.
  EXPECT_TRUE(DrawsWholeFile(LastCanvas()));
  EXPECT_EQ(frame->filtersPanel->GetStructuresControl()->GetChoice()->GetSelection(), 0);

  std::vector<std::string> photonics;
  OpenAnswering(kPhotonics, 2, [&](CVORNSelectStructureDialog* d) {
    photonics = Entries(ChoiceOf(d));
    // Cancelling the chooser does not cancel the opening: the helper still requires success, and
    // the view shows the whole file.
    return int(wxID_CANCEL);  // the close box
  });
  EXPECT_EQ(photonics, (std::vector<std::string>{"<Whole File>", "Negative   (TOP)",
                                                 "Positive   (TOP)"}));
  EXPECT_TRUE(DrawsWholeFile(LastCanvas()));
}

TEST_F(OpeningChoice, LastTopStructurePreselected) {
  // Set before opening, because the chooser picks its first selection from it. With 2 that is the
  // last entry, here index 5 of 0 to 5, where index 0 is the whole file.
  frame->selectStructuresPreselection = 2;
  std::string selected;
  OpenAnswering(kIssue1353, 1, [&](CVORNSelectStructureDialog* d) {
    selected = ChoiceOf(d)->GetString(ChoiceOf(d)->GetSelection()).utf8_string();
    return int(wxID_CANCEL);
  });
  EXPECT_EQ(selected, "TOP_CELL_3_B   (TOP)");

  int position = -1;
  OpenAnswering(kCells, 2, [&](CVORNSelectStructureDialog* d) {
    position = ChoiceOf(d)->GetSelection();
    selected = ChoiceOf(d)->GetString(position).utf8_string();
    return int(wxID_CANCEL);
  });
  // Entry 0 is the whole file, so position 229 is the 229th structure listed.
  EXPECT_EQ(position, 229);
  EXPECT_EQ(selected, "XOR3_X4_7T5P0   (TOP)");
}

TEST_F(OpeningChoice, OkOnAStructureDrawsItAloneFitted) {
  OpenAnswering(kIssue1353, 1, [&](CVORNSelectStructureDialog* d) {
    // The index counts list entries: 0 is the whole file, 1 TOP_CELL_3_C, 2 TOP_CELL_1, 3
    // TOP_CELL_2.
    d->GetStructuresControl()->SelectStructure(3);  // TOP_CELL_2
    return int(wxID_OK);
  });
  CVORNChildCanvas* canvas = LastCanvas();
  EXPECT_EQ(TopNames(canvas), std::vector<std::string>{"TOP_CELL_2"});
  // Unlike OK on the whole file, OK on a structure must reach the strip too, so that strip and
  // view agree.
  CVORNStructuresControl* strip = frame->filtersPanel->GetStructuresControl();
  EXPECT_EQ(NameOf(strip->GetSelectedStructure()), "TOP_CELL_2");
  EXPECT_EQ(strip->GetChoice()->GetString(strip->GetChoice()->GetSelection()),
            "TOP_CELL_2   (TOP)");
  EXPECT_TRUE(strip->IsTopOnly());
  // Fitted and drawn again: a rendering of the one structure follows.
  EXPECT_TRUE(Pump([&] { return canvas->GetRenderCount() > 0; }));
}

TEST_F(OpeningChoice, TheStripSwitchesTheRealView) {
  ASSERT_TRUE(OpenByCommand({CorpusFile(kSram)}, 1));
  CVORNChildCanvas* canvas = LastCanvas();
  CVORNStructuresControl* strip = frame->filtersPanel->GetStructuresControl();
  wxOwnerDrawnComboBox* choice = strip->GetChoice();
  // 593 structures and the whole-file entry.
  ASSERT_TRUE(Pump([&] { return choice->GetCount() == 594u; }));
  // The first drawing has to end before the render count is noted below; otherwise its own
  // renderings could pass for the one that the new choice causes.
  EXPECT_TRUE(quillon_test::PumpUntil(
      [&] { return canvas->GetRenderCount() > 0 && !canvas->IsDrawing(); },
      std::chrono::milliseconds(20000)));
  ShootScreen("structures-strip-sram");
  const int lcol = choice->FindString("lcol4_512_512x8m81");
  // Refuses both a name not found (-1) and entry 0, the whole file.
  ASSERT_GT(lcol, 0);
  const int renders = canvas->GetRenderCount();
  // SetSelection sends no event, so the event of a user's choice is built and sent by hand.
  // ProcessEvent returns after the handlers have run, which lets the top list be checked at once,
  // while rendering and focus are waited for.
  choice->SetSelection(lcol);
  wxCommandEvent event(wxEVT_COMBOBOX, 2200);
  event.SetEventObject(choice);
  choice->GetEventHandler()->ProcessEvent(event);
  EXPECT_EQ(TopNames(canvas), std::vector<std::string>{"lcol4_512_512x8m81"});
  EXPECT_TRUE(Pump([&] { return canvas->GetRenderCount() > renders; }));
  EXPECT_TRUE(Pump([&] { return wxWindow::FindFocus() == canvas; }));
  quillon_test::PumpFor(std::chrono::milliseconds(500));
  ShootScreen("structures-one-structure-view");

  // The view's Structures dialog lists that structure alone and changes nothing.
  wxTEST_DIALOG(canvas->ShowStructuresWindow(),
                CExpectDo<CVORNStructuresDialog>([](CVORNStructuresDialog* d) {
                  EXPECT_EQ(d->GetTitle(), "Structures - [gf180mcu_fd_ip_sram__sram512x8m8wm1.gds]");
                  EXPECT_EQ(d->GetListBox()->GetCount(), 1u);
                  EXPECT_EQ(d->GetListBox()->GetString(0), "lcol4_512_512x8m81");
                  return int(wxID_OK);
                }));
  EXPECT_EQ(TopNames(canvas), std::vector<std::string>{"lcol4_512_512x8m81"});

  // "Show TOP only" brings the whole file back once the queued event has run.
  auto* box = dynamic_cast<wxCheckBox*>(strip->FindWindow(2201));
  // SetValue sends no event either.
  box->SetValue(true);
  wxCommandEvent tick(wxEVT_CHECKBOX, 2201);
  tick.SetEventObject(box);
  box->GetEventHandler()->ProcessEvent(tick);
  EXPECT_TRUE(Pump([&] { return DrawsWholeFile(canvas); }));
  // The whole-file entry and the file's single top structure.
  EXPECT_EQ(choice->GetCount(), 2u);
}

TEST_F(OpeningChoice, PreselectionOptionsReachTheSettingsFile) {
  int afterOptions = -1;
  OpenAnswering(kIssue1353, 1, [&](CVORNSelectStructureDialog* d) {
    // Starts on an entry other than the expected one, so that finding 1 afterwards shows that the
    // options dialog moved the selection.
    d->GetStructuresControl()->SelectStructure(2);
    auto clickOptions = [d] {
      wxCommandEvent options(wxEVT_BUTTON, 2520);
      d->GetEventHandler()->ProcessEvent(options);
    };
    // The options dialog opens on top of the chooser, so its expectation is nested in the
    // chooser's answer and is met before the selection is read again.
    wxTEST_DIALOG(
        clickOptions(),
        CExpectDo<CVORNSelectStructureOptionsDialog>([](CVORNSelectStructureOptionsDialog* o) {
          FindRadio(o, "Preselection")->SetSelection(1);
          return int(wxID_OK);
        }));
    afterOptions = ChoiceOf(d)->GetSelection();
    return int(wxID_CANCEL);
  });
  EXPECT_EQ(afterOptions, 1);
  // The new setting stays although the chooser itself was cancelled.
  EXPECT_EQ(frame->selectStructuresPreselection, 1);
  // The application is ended before its settings file is read.
  Finish();
  EXPECT_NE(ReadIni().find("SELECT_STRUCTURES_PRESELECTION=1"), std::string::npos);
}
