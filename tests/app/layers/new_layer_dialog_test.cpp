// The new-layer dialog under Xvfb: its rows per mode, the record it gives back, the clamps, and
// the colour chooser and the fill editor it opens (answered through the modal-dialog hook).

#include <gtest/gtest.h>
#include <wx/colordlg.h>
#include <wx/spinctrl.h>
#include <wx/uiaction.h>
#include <wx/wx.h>

#include <string>
#include <vector>

#include "colour_swatch.h"
#include "dialog_keys.h"
#include "expect_modal.h"
#include "fill_editor.h"
#include "new_layer_dialog.h"
#include "pick_colour.h"

namespace {

// Drives the new-layer dialog the way a user would and reads back the record it builds. The tests
// find a control by its id, set it, send the matching event where setting it does not, and then
// compare GetLayerDisplaySettings with the expected fields. Dialogs opened from it are answered by
// the wxTEST_DIALOG hook, and the swatches are checked by single pixels. Each test gets its own
// owner frame.
class CNewLayerDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    owner = new wxFrame(nullptr, wxID_ANY, "owner");
    owner->Show();
  }
  // The dialogs live on the stack of the test body and have left the owner's child list by now, so
  // Destroy does not reach them.
  void TearDown() override { owner->Destroy(); }

  // Gives null when the id is missing or belongs to another kind of control, so one check covers
  // both presence and type.
  template <class T>
  static T* Find(wxWindow* dialog, int id) {
    return dynamic_cast<T*>(dialog->FindWindow(id));
  }
  // The event is processed before Send returns, so the record can be read on the next line.
  static void Send(wxWindow* dialog, wxEventType type, int id) {
    wxCommandEvent event(type, id);
    event.SetEventObject(dialog->FindWindow(id));
    dialog->GetEventHandler()->ProcessEvent(event);
  }
  // Text typed into a spin control as the text event brings it.
  static void TypeInto(wxWindow* dialog, int id, wxString const& text) {
    auto* spin = Find<wxSpinCtrl>(dialog, id);
    spin->SetValue(text);
    Send(dialog, wxEVT_TEXT, id);
  }
  static std::vector<std::string> Labels(wxWindow* dialog) {
    std::vector<std::string> labels;
    // Visits direct children only, in the order they were created, so the expected lists fix the
    // order of the rows as well as their texts.
    for (wxWindow* w : dialog->GetChildren())
      if (auto* text = dynamic_cast<wxStaticText*>(w)) labels.push_back(text->GetLabel().utf8_string());
    return labels;
  }
  static bool IsColour(wxBitmap const& bitmap, int x, int y, wxColour const& c) {
    // Pixels are read from an image, as wxBitmap offers no plain access to them; x and y must lie
    // inside the bitmap.
    const wxImage image = bitmap.ConvertToImage();
    return image.GetRed(x, y) == c.Red() && image.GetGreen(x, y) == c.Green() &&
           image.GetBlue(x, y) == c.Blue();
  }

  wxFrame* owner = nullptr;
};

TEST_F(CNewLayerDialogTest, RowsPerModeAndTheUntouchedRecord) {
  {
    CVORNCreateNewLayerDialog dialog(owner, 1);
    EXPECT_EQ(dialog.GetTitle(), "Create a new layer");
    EXPECT_EQ(Labels(&dialog),
              (std::vector<std::string>{"File Number", "ID [0...32767]", "Data type [0...255]",
                                        "Display Name (optional)", "Color", "Fill", "Visibility"}));
    EXPECT_TRUE(quillon_test::AnswersEnterAndEscape(&dialog, wxID_OK));
    int answer = 0;
    // The hook answers in place of a real modal loop, so ShowModal returns at once with the given
    // id.
    wxTEST_DIALOG(answer = dialog.ShowModal(), ExpectAnswer<CVORNCreateNewLayerDialog>(wxID_OK));
    EXPECT_EQ(answer, wxID_OK);
    EXPECT_EQ(dialog.GetLayerDisplaySettings().layerKey, "0");  // what the ID field shows
    EXPECT_EQ(dialog.GetLayerDisplaySettings().keyType, 0);
  }
  {
    // Mode 2 has one name row where mode 1 has the ID, the data type and the optional display
    // name.
    CVORNCreateNewLayerDialog dialog(owner, 2);
    EXPECT_EQ(Labels(&dialog), (std::vector<std::string>{"File Number", "Layer Name", "Color",
                                                         "Fill", "Visibility"}));
    EXPECT_NE(Find<wxButton>(&dialog, wxID_OK), nullptr);
    EXPECT_NE(Find<wxButton>(&dialog, wxID_CANCEL), nullptr);
    EXPECT_TRUE(quillon_test::AnswersEnterAndEscape(&dialog, wxID_OK));
    const CVORNLayerDisplaySettings r = dialog.GetLayerDisplaySettings();
    EXPECT_EQ(r.fileId, 0);
    EXPECT_EQ(r.keyType, 1);
    EXPECT_EQ(r.layerKey, "");
    EXPECT_EQ(r.dataType, 0);
    EXPECT_EQ(r.colour.r + r.colour.g + r.colour.b, 0);
    EXPECT_EQ(r.brush, CVORNLayerDisplaySettings().brush);
    EXPECT_TRUE(r.visible);
    // Black and the default brush are also what an untouched record holds, so only these flags
    // tell a chosen colour or fill from none.
    EXPECT_FALSE(r.hasColour);
    EXPECT_FALSE(r.hasBrush);
    EXPECT_EQ(r.qlnLayerId, -1);
    // Both swatches start black.
    EXPECT_TRUE(IsColour(Find<wxBitmapButton>(&dialog, 3100)->GetBitmapLabel(), 10, 7, *wxBLACK));
    EXPECT_TRUE(IsColour(Find<wxBitmapButton>(&dialog, 3150)->GetBitmapLabel(), 10, 7, *wxBLACK));
  }
}

TEST_F(CNewLayerDialogTest, FieldsFollowTypingAndClamp) {
  CVORNCreateNewLayerDialog dialog(owner, 1);
  // Arrows to 3.
  Find<wxSpinCtrl>(&dialog, 3450)->SetValue(3);
  // SetValue with a number raises no wxEVT_SPINCTRL, so it is sent by hand. The field counts files
  // from 1 and the record from 0, hence 3 is stored as 2.
  Send(&dialog, wxEVT_SPINCTRL, 3450);
  EXPECT_EQ(dialog.GetLayerDisplaySettings().fileId, 2);
  const struct {
    int id;
    char const* typed;
    int shown;
  } cases[] = {{3450, "5", 5}, {3450, "0", 1},         {3450, "40000", 32000},
               {3300, "40000", 32767}, {3300, "-5", 0}, {3300, "12", 12},
               {3500, "300", 255}, {3500, "7", 7}};
  for (auto const& c : cases) {
    SCOPED_TRACE(testing::Message() << c.id << " " << c.typed);
    TypeInto(&dialog, c.id, c.typed);
    // The field itself must show the clamped number, not just the record: 40000 typed as the file
    // number turns into 32000.
    EXPECT_EQ(Find<wxSpinCtrl>(&dialog, c.id)->GetValue(), c.shown);
    const CVORNLayerDisplaySettings r = dialog.GetLayerDisplaySettings();
    // Brings the three storage forms back to the number shown. A typed file number 0 shows 1 and
    // is stored as 0, and adding 1 gives the 1 to compare; the ID is stored as text.
    const int stored = c.id == 3450 ? r.fileId + 1 : c.id == 3300 ? std::stoi(r.layerKey) : r.dataType;
    EXPECT_EQ(stored, c.shown);
  }
  // The name fields hold 31 characters at most and follow the text.
  auto* name = Find<wxTextCtrl>(&dialog, 3400);
  // Forty characters overrun the limit. wxTextCtrl::SetValue raises the text event itself, so no
  // Send is needed here.
  name->SetValue(wxString('x', 40));
  EXPECT_LE(name->GetValue().length(), 31u);
  EXPECT_EQ(dialog.GetLayerDisplaySettings().displayName, name->GetValue().utf8_string());
}

TEST_F(CNewLayerDialogTest, TypingTheFileNumberWithTheKeyboard) {
  CVORNCreateNewLayerDialog dialog(owner, 2);
  dialog.Show();
  auto* spin = Find<wxSpinCtrl>(&dialog, 3450);
  spin->SetFocus();
  // Selects the whole text, so that the typed digit replaces the number instead of being added to
  // it.
  spin->SetSelection(-1, -1);
  // Lets the window appear and take the focus before the key is sent.
  for (int i = 0; i < 20; ++i) wxYield();
  wxUIActionSimulator sim;
  sim.Text("3");
  // The key arrives through the event loop at some later moment, so the test polls, for 50 rounds
  // at most. If it never arrives the test is skipped, since that says nothing about the dialog.
  for (int i = 0; i < 50 && spin->GetTextValue() != "3"; ++i) wxYield();
  if (spin->GetTextValue() != "3") GTEST_SKIP() << "the keyboard did not reach the field";
  // No event is sent by hand in this test, so the stored 2 shows that real typing reaches the
  // record.
  EXPECT_EQ(dialog.GetLayerDisplaySettings().fileId, 2);
  dialog.Hide();
}

TEST_F(CNewLayerDialogTest, ColourAndFill) {
  CVORNCreateNewLayerDialog dialog(owner, 1);
  auto choose = [&](wxColour const& colour, wxColour const& start) {
    wxTEST_DIALOG(Send(&dialog, wxEVT_BUTTON, 3100),
                  PickColour(colour, start, "Choose the layer color"));
  };
  choose(*wxBLACK, *wxBLACK);
  // Confirming the colour that is already set does not count as choosing one.
  EXPECT_FALSE(dialog.GetLayerDisplaySettings().hasColour);
  choose(*wxRED, *wxBLACK);
  EXPECT_TRUE(dialog.GetLayerDisplaySettings().hasColour);
  EXPECT_EQ(dialog.GetLayerDisplaySettings().colour.r, 255);
  auto* colourButton = Find<wxBitmapButton>(&dialog, 3100);
  auto* fillButton = Find<wxBitmapButton>(&dialog, 3150);
  EXPECT_EQ(colourButton->GetBitmapLabel().GetSize(), wxSize(30, 14));
  EXPECT_TRUE(IsColour(colourButton->GetBitmapLabel(), 15, 7, *wxRED));
  // Only the colour button was pressed, yet the fill swatch has to be repainted too, as it shows
  // its pattern in the layer's colour.
  EXPECT_TRUE(IsColour(fillButton->GetBitmapLabel(), 15, 7, *wxRED));
  EXPECT_TRUE(IsColour(fillButton->GetBitmapLabel(), 0, 0, *wxRED));

  // The editor cancelled leaves the fill; confirmed unchanged it sets it.
  wxTEST_DIALOG(Send(&dialog, wxEVT_BUTTON, 3150),
                ExpectAnswer<CVORNFillingEditorFrame>(wxID_CANCEL));
  EXPECT_FALSE(dialog.GetLayerDisplaySettings().hasBrush);
  wxTEST_DIALOG(Send(&dialog, wxEVT_BUTTON, 3150), ExpectAnswer<CVORNFillingEditorFrame>(wxID_OK));
  EXPECT_TRUE(dialog.GetLayerDisplaySettings().hasBrush);
  // OK on an unchanged pattern alters only the flag; the brush keeps its default rows.
  EXPECT_EQ(dialog.GetLayerDisplaySettings().brush, CVORNLayerDisplaySettings().brush);
  // Pattern 4 through the editor: the record and the swatch show it.
  wxTEST_DIALOG(Send(&dialog, wxEVT_BUTTON, 3150),
                CExpectDo<CVORNFillingEditorFrame>([](CVORNFillingEditorFrame* editor) {
                  // Runs inside the open editor: the button picks the pattern, and the returned id
                  // then ends the editor as OK.
                  Send(editor, wxEVT_BUTTON, 2604);
                  return wxID_OK;
                }));
  const SVORNBrush brush = dialog.GetLayerDisplaySettings().brush;
  EXPECT_EQ(brush.rows[0], 0x81);
  // 0x18 is 00011000 in binary, so columns 3 and 4 of row 3 are set. That is why pixel (3, 3) of
  // the swatch is red and pixel (2, 3) white.
  EXPECT_EQ(brush.rows[3], 0x18);
  EXPECT_TRUE(IsColour(fillButton->GetBitmapLabel(), 3, 3, *wxRED));
  EXPECT_TRUE(IsColour(fillButton->GetBitmapLabel(), 2, 3, *wxWHITE));

  // The visibility box.
  Find<wxCheckBox>(&dialog, 3200)->SetValue(false);
  // wxCheckBox::SetValue raises no event, so the dialog would not hear of the change without this.
  Send(&dialog, wxEVT_CHECKBOX, 3200);
  EXPECT_FALSE(dialog.GetLayerDisplaySettings().visible);

  int answer = 0;
  wxTEST_DIALOG(answer = dialog.ShowModal(), ExpectAnswer<CVORNCreateNewLayerDialog>(wxID_CANCEL));
  EXPECT_EQ(answer, wxID_CANCEL);
}

}  // namespace
