#pragma once

#include <wx/wx.h>
#include <wx/treectrl.h>

#include <vector>

#include "structure_tree.h"

class CVORNBaseApplicationInterface;
class CVORNChildCanvas;
class SVORNBaseEntity;
class SVORN2DBaseStructure;

// "Structures": every structure of the view's top entities (TOP ones marked " (TOP)"), with
// "Info..." (1151, its extents and direct element counts) and "Tree..." (1152, its reference
// tree). It changes nothing: OK and Cancel only close it. Built for one use; GUI thread only.
// The top entities are read only while the dialog is built.
class CVORNStructuresDialog : public wxDialog {
 public:
  CVORNStructuresDialog(wxWindow* parent, CVORNBaseApplicationInterface* document,
                        int numTopEntities, SVORNBaseEntity** topEntities);
  ~CVORNStructuresDialog() override;

  // Collects the listed structures once; 0 without top entities.
  int CollectStructures();
  // Collects, builds the list and the buttons and shows the dialog modally; 0 without a
  // document (nothing is shown), else 1.
  int CreateControls();

  wxListBox* GetListBox() const { return listBox; }

 private:
  void OnInfo(wxCommandEvent& event);
  void OnTree(wxCommandEvent& event);
  // The selected structure, or null.
  SVORN2DBaseStructure* SelectedStructure() const;

  CVORNBaseApplicationInterface* document = nullptr;
  int numTopEntities = 0;
  SVORNBaseEntity** topEntities = nullptr;
  std::vector<SVORN2DBaseStructure*> structures;
  bool collected = false;
  wxListBox* listBox = nullptr;

  wxDECLARE_EVENT_TABLE();
};

// "Structure Tree": the reference hierarchy below one structure, made lazily: an item's
// children are made when it is expanded, from the structure tree of structure_tree.h (cycle
// guard and item budget included).
class CVORNStructuresTreeDialog : public wxDialog {
 public:
  CVORNStructuresTreeDialog(wxWindow* parent, CVORNBaseApplicationInterface* document,
                            SVORN2DBaseStructure* root);
  ~CVORNStructuresTreeDialog() override;

  void SetRootStructure(SVORN2DBaseStructure* root) { rootStructure = root; }
  SVORN2DBaseStructure* GetRootStructure() const { return rootStructure; }
  // Puts the root item into the tree (collapsed, with its button when it has items) and shows
  // the dialog modally; 0 without a root (the empty dialog is shown), else 1.
  int FillTree();
  // Makes the children of a tree item if they are not made yet; false when it has none.
  bool AddStructureItems(wxTreeItemId item);

  wxTreeCtrl* GetTreeCtrl() const { return treeCtrl; }

 private:
  void OnItemExpanding(wxTreeEvent& event);
  void PutRootItem();

  CVORNBaseApplicationInterface* document = nullptr;
  SVORN2DBaseStructure* rootStructure = nullptr;
  wxTreeCtrl* treeCtrl = nullptr;
  CVORNStructureTree tree;

  wxDECLARE_EVENT_TABLE();
};

// The "Structure: %s" dialog of "Info...": modal, shown and destroyed by the call.
void ShowStructureInfo(wxWindow* parent, CVORNBaseApplicationInterface* document,
                       SVORN2DBaseStructure* structure);

// What a view's "Structures/Blocks..." command does: the engine keeps its top list (or loads
// the whole main list when it holds none), the Structures dialog lists it, titled after the
// view's document window, and is destroyed when it closes.
void ShowStructuresWindowOf(CVORNChildCanvas* canvas);
