/*
 * Shows three modal dialogs: the structures of a view's top entities, the figures of one
 * structure, and its reference tree. ShowStructuresWindowOf fetches the top entities from the view
 * and lends them to the Structures dialog, whose CreateControls collects the structures, builds
 * the controls and runs the dialog in one call. Info and Tree use the selected row as an index
 * into the collected structures, so the list box and that vector must keep the same order. In the
 * tree dialog each item carries an index into the tree model, and its children are added when it
 * is first expanded.
 */
#include "structures_dialog.h"

#include "dialog_buttons.h"
#include "program_services.h"
#include "structure.h"
#include "structure_lists.h"
#include "structure_view_calls.h"

namespace {

constexpr int kInfoId = 1151;
constexpr int kTreeId = 1152;
constexpr int kFieldWidth = 140;

// The index of a tree item in the structure tree.
class CItemIndex : public wxTreeItemData {
 public:
  // The tree control owns the data of its items and deletes it with them, so an object made with
  // new is handed over and not freed here.
  explicit CItemIndex(int index) : index(index) {}
  int index;
};

wxString ExtentText(double x, double y, CVORNBaseApplicationInterface* document) {
  // Without program services the plain numbers are shown with six decimals: 1.5 and 2 give
  // "(1.500000, 2.000000)".
  if (GetProgramServices() == nullptr) return wxString::Format("(%f, %f)", x, y);
  return CoordinatePairText(x, y, document);
}

wxTextCtrl* ReadOnlyField(wxWindow* parent, wxString const& text) {
  return new wxTextCtrl(parent, wxID_ANY, text, wxDefaultPosition, wxSize(kFieldWidth, -1),
                        wxTE_READONLY);
}

}  // namespace

// --- "Structures"

wxBEGIN_EVENT_TABLE(CVORNStructuresDialog, wxDialog)
  EVT_BUTTON(kInfoId, CVORNStructuresDialog::OnInfo)
  EVT_BUTTON(kTreeId, CVORNStructuresDialog::OnTree)
wxEND_EVENT_TABLE()

CVORNStructuresDialog::CVORNStructuresDialog(wxWindow* parent,
                                             CVORNBaseApplicationInterface* doc, int numTop,
                                             SVORNBaseEntity** top)
    : wxDialog(parent, wxID_ANY, "Structures"),
      document(doc),
      numTopEntities(numTop),
      topEntities(top) {}

CVORNStructuresDialog::~CVORNStructuresDialog() = default;

int CVORNStructuresDialog::CollectStructures() {
  // Only a collection that found something is reused; after an empty result the top entities are
  // read again, so they must still exist then.
  if (collected && !structures.empty()) return 1;
  if (topEntities == nullptr || numTopEntities <= 0) return 0;
  // The leading :: is needed: inside this method the plain name finds the member function, which
  // takes no arguments. The result may be empty, and the answer is still 1.
  structures = ::CollectStructures(numTopEntities, topEntities);
  collected = true;
  return 1;
}

int CVORNStructuresDialog::CreateControls() {
  if (document == nullptr) return 0;
  // The answer is ignored on purpose of showing the dialog anyway: without top entities it opens
  // with an empty list.
  CollectStructures();
  wxArrayString labels;
  labels.reserve(structures.size());
  // Row n of the list box must name structures[n], because SelectedStructure maps the row straight
  // back. The box is created without sorting, which would break this.
  for (SVORN2DBaseStructure* s : structures) labels.Add(StructureListLabel(s));

  auto* sizer = new wxBoxSizer(wxVERTICAL);
  listBox = new wxListBox(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, nullptr,
                          wxLB_SINGLE | wxLB_HSCROLL | wxLB_NEEDED_SB);
  listBox->SetMinSize(wxSize(200, 200));
  // One call for the whole list: a document of many structures fills at once.
  listBox->Set(labels);
  sizer->Add(listBox, 1, wxALL | wxEXPAND, 10);
  auto* tools = new wxBoxSizer(wxHORIZONTAL);
  tools->Add(new wxButton(this, kInfoId, "Info..."), 0, wxALL, 5);
  tools->Add(new wxButton(this, kTreeId, "Tree..."), 0, wxALL, 5);
  sizer->Add(tools, 0, wxALIGN_CENTER_HORIZONTAL);
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  buttons->Add(VORNMakeDefaultButton(new wxButton(this, wxID_OK, "OK")), 0, wxALL, 5);
  buttons->Add(new wxButton(this, wxID_CANCEL, "Cancel"), 0, wxALL, 5);
  sizer->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL);
  // An empty list box has no row 0 to select.
  if (!labels.IsEmpty()) listBox->SetSelection(0);
  SetSizerAndFit(sizer);
  Centre(wxBOTH);
  // Blocks until the user closes the dialog; the button handlers run during this call.
  ShowModal();
  return 1;
}

SVORN2DBaseStructure* CVORNStructuresDialog::SelectedStructure() const {
  if (listBox == nullptr || structures.empty()) return nullptr;
  // Gives wxNOT_FOUND, which is -1, when no row is selected; the range check below turns that into
  // null.
  const int selected = listBox->GetSelection();
  if (selected < 0 || static_cast<size_t>(selected) >= structures.size()) return nullptr;
  return structures[static_cast<size_t>(selected)];
}

void CVORNStructuresDialog::OnInfo(wxCommandEvent&) {
  if (SVORN2DBaseStructure* s = SelectedStructure()) ShowStructureInfo(this, document, s);
}

void CVORNStructuresDialog::OnTree(wxCommandEvent&) {
  if (SVORN2DBaseStructure* s = SelectedStructure()) {
    // Can live on the stack because FillTree returns only after the tree dialog has been closed.
    CVORNStructuresTreeDialog tree(this, document, s);
    tree.FillTree();
  }
}

// --- "Structure: %s"

void ShowStructureInfo(wxWindow* parent, CVORNBaseApplicationInterface* document,
                       SVORN2DBaseStructure* structure) {
  // Extents and counts are taken once, before the window is built, so the dialog shows a snapshot.
  const SVORNExtents e = StructureExtents(structure);
  const SVORNStructureCounts c = CountElements(structure);
  wxDialog dialog(parent, wxID_ANY, StructureInfoTitle(structure));
  auto* sizer = new wxBoxSizer(wxVERTICAL);

  auto* extents = new wxStaticBoxSizer(wxVERTICAL, &dialog, "Extents");
  wxStaticBox* extentsBox = extents->GetStaticBox();
  // With three numbers the sizer takes columns, vertical gap and horizontal gap: two columns, 5
  // between rows and 10 between columns. Each label is therefore followed by its field in the same
  // row.
  auto* corners = new wxFlexGridSizer(2, 5, 10);
  corners->Add(new wxStaticText(extentsBox, wxID_ANY, "Min(x, y)"), 0, wxALIGN_CENTER_VERTICAL);
  corners->Add(ReadOnlyField(extentsBox, ExtentText(e.minX, e.minY, document)), 1, wxEXPAND);
  corners->Add(new wxStaticText(extentsBox, wxID_ANY, "Max(x, y)"), 0, wxALIGN_CENTER_VERTICAL);
  corners->Add(ReadOnlyField(extentsBox, ExtentText(e.maxX, e.maxY, document)), 1, wxEXPAND);
  extents->Add(corners, 0, wxALL | wxEXPAND, 5);
  sizer->Add(extents, 0, wxALL | wxEXPAND, 5);

  auto* elements = new wxStaticBoxSizer(wxVERTICAL, &dialog, "Elements");
  wxStaticBox* elementsBox = elements->GetStaticBox();
  // Here the numbers are rows, columns and the two gaps. Five rows of two hold exactly the ten
  // cells below, filled row by row, so Arc and Circle share the first row. Another kind of element
  // needs a larger grid.
  auto* grid = new wxGridSizer(5, 2, 10, 10);
  const struct {
    char const* label;
    int32_t count;
  } cells[] = {{"Arc", c.arcs},           {"Circle", c.circles},   {"Ellipse", c.ellipses},
               {"Elliptic Arc", c.ellipticArcs}, {"Polygon", c.polygons}, {"Polyline", c.polylines},
               {"Point", c.points},       {"Aperture", c.apertures}, {"Text", c.texts},
               {"Reference/Insertion", c.references}};
  for (auto const& cell : cells) {
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(new wxStaticText(elementsBox, wxID_ANY, cell.label), 0);
    column->Add(ReadOnlyField(elementsBox, wxString::Format("%d", cell.count)), 0, wxEXPAND);
    grid->Add(column, 0, wxEXPAND);
  }
  elements->Add(grid, 0, wxALL | wxEXPAND, 5);
  sizer->Add(elements, 0, wxALL | wxEXPAND, 5);
  sizer->Add(VORNMakeDefaultButton(new wxButton(&dialog, wxID_OK, "Close")), 0,
             wxALL | wxALIGN_CENTER_HORIZONTAL, 5);
  dialog.SetSizerAndFit(sizer);
  dialog.Centre(wxBOTH);
  dialog.ShowModal();
}

// --- "Structure Tree"

wxBEGIN_EVENT_TABLE(CVORNStructuresTreeDialog, wxDialog)
  EVT_TREE_ITEM_EXPANDING(wxID_ANY, CVORNStructuresTreeDialog::OnItemExpanding)
wxEND_EVENT_TABLE()

CVORNStructuresTreeDialog::CVORNStructuresTreeDialog(wxWindow* parent,
                                                     CVORNBaseApplicationInterface* doc,
                                                     SVORN2DBaseStructure* root)
    : wxDialog(parent, wxID_ANY, "Structure Tree"), document(doc), rootStructure(root) {
  // The tree control starts empty; the root item is added by FillTree, so SetRootStructure can
  // still change the root before that.
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  treeCtrl = new wxTreeCtrl(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                            wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT);
  treeCtrl->SetMinSize(wxSize(400, 400));
  sizer->Add(treeCtrl, 1, wxALL | wxEXPAND, 10);
  sizer->Add(VORNMakeDefaultButton(new wxButton(this, wxID_OK, "Close")), 0,
             wxALL | wxALIGN_CENTER_HORIZONTAL, 5);
  SetSizerAndFit(sizer);
  Centre(wxBOTH);
}

CVORNStructuresTreeDialog::~CVORNStructuresTreeDialog() = default;

void CVORNStructuresTreeDialog::PutRootItem() {
  // A tree control takes only one root, so the old items go before another is added.
  treeCtrl->DeleteAllItems();
  // A refused root leaves the control empty; FillTree still shows the dialog.
  if (tree.SetRoot(rootStructure) < 0) return;
  wxTreeItemId root = treeCtrl->AddRoot(tree.Item(0).text, -1, -1, new CItemIndex(0));
  // Gives the item its expand button although no children exist yet. Pressing it sends the
  // expanding event that creates them.
  treeCtrl->SetItemHasChildren(root, tree.Item(0).expandable);
}

int CVORNStructuresTreeDialog::FillTree() {
  if (rootStructure == nullptr) {
    ShowModal();
    return 0;
  }
  PutRootItem();
  ShowModal();
  return 1;
}

bool CVORNStructuresTreeDialog::AddStructureItems(wxTreeItemId item) {
  if (!item.IsOk()) return false;
  auto* data = dynamic_cast<CItemIndex*>(treeCtrl->GetItemData(item));
  if (data == nullptr) return false;
  // The model expands an item once. On a later expansion the children are already in the control,
  // and adding them again would duplicate them; false counts direct children only.
  if (tree.Item(data->index).expanded) return treeCtrl->GetChildrenCount(item, false) > 0;
  // The indexes of the new children. If expanding item 0 gave 1 and 2, two items carrying these
  // indexes would be appended under the root, each with a button only if it can be expanded
  // itself.
  const std::vector<int> made = tree.Expand(data->index);
  for (int index : made) {
    CVORNStructureTree::SItem const& child = tree.Item(index);
    wxTreeItemId id = treeCtrl->AppendItem(item, child.text, -1, -1, new CItemIndex(index));
    if (child.expandable) treeCtrl->SetItemHasChildren(id, true);
  }
  return !made.empty();
}

void CVORNStructuresTreeDialog::OnItemExpanding(wxTreeEvent& event) {
  // The expanding event arrives before the item opens, so children added here are visible at once.
  AddStructureItems(event.GetItem());
  event.Skip();
}

// --- the view's "Structures/Blocks..." command

void ShowStructuresWindowOf(CVORNChildCanvas* canvas) {
  CVORNStructureViewCalls& view = StructureViewCalls();
  wxWindow* window = view.GetWindow(canvas);
  if (window == nullptr) return;
  // The engine keeps the list it draws; it loads the whole main list only when it has none.
  view.SetTopStructures(canvas, false, 0, nullptr);
  const int count = view.GetTopStructureCount(canvas);
  // A count of zero or less gives an empty vector. The dialog keeps a bare pointer into it, so the
  // vector is declared first and outlives the dialog.
  std::vector<SVORNBaseEntity*> top(count > 0 ? static_cast<size_t>(count) : 0);
  // If the view cannot deliver its list, the null entries are dropped and the dialog opens empty.
  if (!top.empty() && !view.GetTopStructures(canvas, count, top.data())) top.clear();
  CVORNStructuresDialog dialog(window, view.GetApplicationInterface(canvas),
                               static_cast<int>(top.size()), top.empty() ? nullptr : top.data());
  // Without a document window the title from the constructor stays.
  if (CVORNDocumentWindowCalls* frame = VORNDocumentWindowOf(window->GetParent()))
    dialog.SetTitle("Structures - [" + frame->GetDocumentTitle() + "]");
  dialog.CreateControls();
}
