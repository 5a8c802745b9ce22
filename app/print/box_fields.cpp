/*
 * Shows the extents of the drawing in four text fields and reads them back into a view geometry.
 * Create makes the fields, fills them and leaves them disabled. Enable and Read can be called
 * before it, as they allow for null fields.
 */
#include "box_fields.h"

#include "application_interface.h"
#include "child_canvas.h"
#include "export_values.h"
#include "format_text.h"

wxSizer* CVORNBoxFields::Create(wxWindow* parent, CVORNChildCanvas* canvas,
                                CVORNBaseApplicationInterface* document) {
  double box[4] = {0.0, 0.0, 0.0, 0.0};
  // A failed query may have written part of the array, so all four values are set back to zero.
  if (canvas == nullptr || !canvas->GetDrawingBoundingBox(4, box, false))
    box[0] = box[1] = box[2] = box[3] = 0.0;
  auto* group = new wxStaticBoxSizer(wxVERTICAL, parent, "Define the drawing box");
  auto* grid = new wxFlexGridSizer(1, 4, 5, 5);
  char const* const labels[4] = {"Min X", "Min Y", "Max X", "Max Y"};
  for (int i = 0; i < 4; ++i) {
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(new wxStaticText(group->GetStaticBox(), wxID_ANY, labels[i]), 0, wxALL, 5);
    fields[i] = new wxTextCtrl(group->GetStaticBox(), wxID_ANY, FormatCoordinate(box[i], document));
    fields[i]->SetInitialSize(fields[i]->GetSizeFromTextSize(fields[i]->GetTextExtent("-0000000.000").x));
    column->Add(fields[i], 0, wxEXPAND);
    grid->Add(column);
  }
  group->Add(grid, 0, wxALL, 5);
  // Has to follow the loop, since Enable skips fields that do not exist yet.
  Enable(false);
  return group;
}

void CVORNBoxFields::Enable(bool on) {
  for (wxTextCtrl* field : fields) {
    if (field == nullptr) continue;
    field->SetEditable(on);
    field->Enable(on);
  }
}

void CVORNBoxFields::Read(CVORNBaseApplicationInterface* document,
                          SVORNViewGeometry& geometry) const {
  wxString texts[4];
  for (int i = 0; i < 4; ++i) texts[i] = fields[i] != nullptr ? fields[i]->GetValue() : wxString();
  // Without a document the unit is 1.0, and the flag in the next call tells the reader so.
  const double unit = document != nullptr ? document->GetUnit(VORNUnitUser) : 1.0;
  VORNReadBoxFields(texts, document != nullptr, unit, geometry);
}
