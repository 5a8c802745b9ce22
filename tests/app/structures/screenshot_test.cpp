// Pictures of the structure windows for a person to look at, left in build/screenshots: the
// Filters strip attached to the SRAM's view, the chooser over the cell library, "Preselection",
// "Structures", "Structure: lcol4_512_512x8m81" and "Structure Tree" three levels deep.
// Skipped without the corpus.

#include <wx/treectrl.h>

#include <string>

#include <memory>

#include "app_fixture.h"
#include "child_frame.h"
#include "corpus_document.h"
#include "fake_view.h"
#include "sash_window_top.h"
#include "select_structure_dialog.h"
#include "structures_control.h"
#include "structures_dialog.h"

namespace {

// Shows a dialog that the test hook holds, takes its picture and hides it again.
void ShootDialog(wxDialog* dialog, char const* name) {
  dialog->Show();
  dialog->Raise();
  ShootScreen(name);
  dialog->Hide();
}

class StructureScreenshots : public CAppRunTest {
 protected:
  void SetUp() override {
    CAppRunTest::SetUp();
    if (!CorpusAvailable()) GTEST_SKIP() << "no shared corpus beside the project";
    ASSERT_NE(Start(), nullptr);
    calls = std::make_unique<CFakeViewCalls>();
    frame->SetSize(0, 0, 1400, 900);
    quillon_test::PumpFor(std::chrono::milliseconds(100));
  }
  CFakeView* OpenView(CVORNBaseApplicationInterface* document, wxString const& title) {
    CVORNChildFrame* window = MakeDocumentWindow(title);
    auto* view = new CFakeView(window, 1, document);
    view->SetBackgroundColour(*wxWHITE);
    view->SetTopStructures(false, 0, nullptr);
    window->SetCanvas(view->AsCanvas());
    window->Layout();
    frame->UpdateFiltersPanel(false);
    return view;
  }
  // Installed once the frame, which installs the calls on real views, is made.
  std::unique_ptr<CFakeViewCalls> calls;
};

}  // namespace

TEST_F(StructureScreenshots, SramStructures) {
  CCorpusDocument sram("gf180mcu/gf180mcu_fd_ip_sram__sram512x8m8wm1.gds");
  ASSERT_NE(sram.doc, nullptr);
  CFakeView* view = OpenView(sram.doc, "gf180mcu_fd_ip_sram__sram512x8m8wm1.gds");
  ShootScreen("structures-strip");

  wxTEST_DIALOG(
      ShowStructuresWindowOf(view->AsCanvas()),
      CExpectDo<CVORNStructuresDialog>([&](CVORNStructuresDialog* d) {
        EXPECT_EQ(d->GetTitle(), "Structures - [gf180mcu_fd_ip_sram__sram512x8m8wm1.gds]");
        wxListBox* list = d->GetListBox();
        EXPECT_EQ(list->GetCount(), 593u);
        EXPECT_EQ(list->GetSelection(), 0);
        ShootDialog(d, "structures-dialog");
        list->SetSelection(list->FindString("lcol4_512_512x8m81"));
        wxCommandEvent info(wxEVT_BUTTON, 1151);
        d->GetEventHandler()->ProcessEvent(info);
        list->SetSelection(int(list->GetCount()) - 1);
        wxCommandEvent tree(wxEVT_BUTTON, 1152);
        d->GetEventHandler()->ProcessEvent(tree);
        return int(wxID_OK);
      }),
      CExpectDo<wxDialog>([](wxDialog* info) {
        EXPECT_EQ(info->GetTitle(), "Structure: lcol4_512_512x8m81");
        const std::vector<std::string> values = FieldValues(info);
        // Arc, Circle, Ellipse, Elliptic Arc, Polygon, Polyline, Point, Aperture, Text, Reference.
        EXPECT_EQ(std::vector<std::string>(values.begin() + 2, values.end()),
                  (std::vector<std::string>{"0", "0", "0", "0", "18", "0", "0", "0", "112", "4"}));
        ShootDialog(info, "structure-info");
        return int(wxID_OK);
      }),
      CExpectDo<CVORNStructuresTreeDialog>([](CVORNStructuresTreeDialog* t) {
        wxTreeCtrl* tree = t->GetTreeCtrl();
        wxTreeItemId root = tree->GetRootItem();
        EXPECT_EQ(tree->GetChildrenCount(root), 0u);
        EXPECT_TRUE(tree->ItemHasChildren(root));
        // Three levels: the root, its items and theirs.
        tree->Expand(root);
        wxTreeItemIdValue cookie;
        for (wxTreeItemId c = tree->GetFirstChild(root, cookie); c.IsOk();
             c = tree->GetNextChild(root, cookie))
          if (tree->ItemHasChildren(c)) tree->Expand(c);
        ShootDialog(t, "structure-tree");
        return int(wxID_OK);
      }));
  EXPECT_TRUE(view->DrawsWholeFile());
}

TEST_F(StructureScreenshots, CellLibraryChooser) {
  CCorpusDocument cells("gf180mcu/gf180mcu_fd_sc_mcu7t5v0.gds");
  ASSERT_NE(cells.doc, nullptr);
  CFakeView* view = OpenView(cells.doc, "gf180mcu_fd_sc_mcu7t5v0.gds");
  frame->selectStructuresPreselection = 2;
  CVORNSelectStructureDialog chooser(view, view->AsCanvas(), cells.doc);
  auto* choice = chooser.GetStructuresControl()->GetChoice();
  EXPECT_EQ(chooser.GetNumTopStructures(), 229);
  EXPECT_EQ(choice->GetSelection(), 229);
  EXPECT_EQ(choice->GetString(choice->GetSelection()), "XOR3_X4_7T5P0   (TOP)");
  ShootDialog(&chooser, "select-structure");
  CVORNSelectStructureOptionsDialog options(&chooser);
  ShootDialog(&options, "preselection");
}
