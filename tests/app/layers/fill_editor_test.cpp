// The swatches and the fill-pattern editor under Xvfb: pixels read back from the bitmaps and from
// a rendering of the editor's canvas, clicks as mouse events at points from the cell formula.

#include <gtest/gtest.h>
#include <wx/wx.h>

#include <functional>
#include <vector>

#include "colour_swatch.h"
#include "dialog_keys.h"
#include "expect_modal.h"
#include "fake_program_services.h"
#include "fill_editor.h"
#include "fill_pattern.h"

namespace {

// Tests swatches, pattern bitmaps and the editor by the pixels they yield. Expected patterns
// become cell lists through CellsOf, while Cells draws the canvas into a bitmap and samples it, so
// what the user would see is compared with the pattern. Mouse and Click hand events straight to
// the handlers and return once these have run, so state can be read at once. RunEditor wraps the
// modal dialog and returns both its answer and the pattern it leaves.
bool IsColour(wxImage const& image, int x, int y, wxColour const& c) {
  return image.GetRed(x, y) == c.Red() && image.GetGreen(x, y) == c.Green() &&
         image.GetBlue(x, y) == c.Blue();
}

TEST(SwatchTest, ColourSwatchIsAllColour) {
  const wxImage image = MakeColourSwatch(66, 34, *wxRED).ConvertToImage();
  // Size comes first, as the loop reads pixels up to 65,33 and must not leave the image.
  ASSERT_EQ(image.GetWidth(), 66);
  ASSERT_EQ(image.GetHeight(), 34);
  for (int y = 0; y < 34; ++y)
    for (int x = 0; x < 66; ++x)
      ASSERT_TRUE(IsColour(image, x, y, *wxRED))
          << x << "," << y << " " << int(image.GetRed(x, y)) << " " << int(image.GetGreen(x, y));
}

TEST(SwatchTest, FillSwatchesReadBack) {
  // Must exist before the swatches are made: with true as the last argument, MakeFillSwatch takes
  // its background from these settings.
  CFakeProgramServices services;
  services.settings.backgroundColor = {0, 0, 0};
  const wxColour blue(0, 0, 255);
  const wxImage lines = MakeFillSwatch(30, 14, blue, CVORNFillingEditorCanvas::GetStandardPattern(8),
                                       true).ConvertToImage();
  const wxImage emptyWhite =
      MakeFillSwatch(30, 14, blue, CVORNFillingEditorCanvas::GetStandardPattern(0), false)
          .ConvertToImage();
  // An invalid bitmap stands for no pattern and must give a solid swatch.
  const wxImage invalid = MakeFillSwatch(30, 14, blue, wxBitmap(), true).ConvertToImage();
  ASSERT_EQ(lines.GetWidth(), 30);
  ASSERT_EQ(lines.GetHeight(), 14);
  const uint8_t rows8[8] = {0xC0, 0x30, 0x0C, 0x03, 0xC0, 0x30, 0x0C, 0x03};
  for (int y = 0; y < 14; ++y)
    for (int x = 0; x < 30; ++x) {
      SCOPED_TRACE(testing::Message() << x << "," << y);
      const bool outline = x == 0 || y == 0 || x == 29 || y == 13;
      // The pattern starts at the swatch's own corner, under the outline, and repeats every 8
      // pixels with the high bit leftmost. At 10,1 the shift is 7 - 2 = 5 and 0x30 >> 5 is 1, so
      // the pixel is blue; at 9,1 the shift is 6 and the result 0, so the background shows.
      const bool set = outline || ((rows8[y % 8] >> (7 - x % 8)) & 1);
      EXPECT_TRUE(IsColour(lines, x, y, set ? blue : *wxBLACK));  // the view's black background
      EXPECT_TRUE(IsColour(emptyWhite, x, y, outline ? blue : *wxWHITE));
      EXPECT_TRUE(IsColour(invalid, x, y, blue));
    }
  // A swatch made before a change of the background keeps its pixels.
  const wxBitmap before = MakeFillSwatch(30, 14, blue, CVORNFillingEditorCanvas::GetStandardPattern(0), true);
  services.settings.backgroundColor = {255, 255, 0};
  // Pixel 5,5 lies inside the outline and pattern 0 is empty, so only the background can show
  // here.
  EXPECT_TRUE(IsColour(before.ConvertToImage(), 5, 5, *wxBLACK));
  EXPECT_TRUE(IsColour(MakeFillSwatch(30, 14, blue, CVORNFillingEditorCanvas::GetStandardPattern(0),
                                      true).ConvertToImage(), 5, 5, wxColour(255, 255, 0)));
}

TEST(SwatchTest, PatternBitmapsReadBack) {
  // The program's patterns: white set, black clear, masked on black; read back the same.
  const CVORNFillPattern cross = CVORNFillPattern::Standard(4);
  const wxBitmap bitmap = VORNMakeFillPatternBitmap(cross);
  EXPECT_TRUE(bitmap.GetMask() != nullptr);
  EXPECT_EQ(VORNReadFillPattern(bitmap), cross);
  // White under the mask and alpha 0 are clear.
  wxImage image(2, 1);
  image.SetRGB(0, 0, 255, 255, 255);
  image.SetRGB(1, 0, 255, 255, 255);
  // Creates the alpha channel without filling it, so both pixels need a value below. Their colour
  // is the same white, which leaves alpha alone to decide the result.
  image.SetAlpha();
  image.SetAlpha(1, 0, 0);
  image.SetAlpha(0, 0, 255);
  const CVORNFillPattern read = VORNReadFillPattern(wxBitmap(image));
  EXPECT_TRUE(read.IsSet(0, 0));
  EXPECT_FALSE(read.IsSet(1, 0));
  wxImage masked(2, 1);
  masked.SetRGB(0, 0, 255, 255, 255);
  masked.SetRGB(1, 0, 0, 0, 0);
  // Makes white the transparent colour, so pixel 0 is white yet masked out and must read as clear.
  masked.SetMaskColour(255, 255, 255);
  EXPECT_FALSE(VORNReadFillPattern(wxBitmap(masked)).IsSet(0, 0));
}

// The editor's canvas rendered into a bitmap; true for each cell whose centre is black.
std::vector<bool> Cells(CVORNFillingEditorCanvas* canvas) {
  const wxSize client = canvas->GetClientSize();
  wxBitmap picture(client.x, client.y);
  {
    // The inner block ends the DC before the bitmap is converted; a bitmap still selected into a
    // DC should not be read.
    wxMemoryDC dc(picture);
    canvas->OnDraw(dc);
  }
  const wxImage image = picture.ConvertToImage();
  // Only the size is used from this pattern. The cell states come from the drawn pixels, otherwise
  // a drawing error would go unnoticed.
  const CVORNFillPattern p = VORNReadFillPattern(canvas->GetPattern());
  std::vector<bool> cells;
  // A pattern without cells gives an empty list, after a check that the whole canvas is white.
  if (!VORNShowsCells(p.Width(), p.Height())) {
    for (int y = 0; y < client.y; ++y)
      for (int x = 0; x < client.x; ++x) EXPECT_TRUE(IsColour(image, x, y, *wxWHITE));
    return cells;
  }
  // There is one boundary more than there are cells, so i + 1 stays in range for the last cell.
  // Sampling halfway between two boundaries keeps clear of the grid lines: boundaries 0 and 20
  // give pixel 10.
  const auto xs = VORNCellBoundaries(client.x, p.Width());
  const auto ys = VORNCellBoundaries(client.y, p.Height());
  for (int j = 0; j < p.Height(); ++j)
    for (int i = 0; i < p.Width(); ++i)
      cells.push_back(IsColour(image, (xs[i] + xs[i + 1]) / 2, (ys[j] + ys[j + 1]) / 2, *wxBLACK));
  return cells;
}

// Lists cells row by row, the order Cells uses, so the two vectors can be compared directly.
std::vector<bool> CellsOf(CVORNFillPattern const& p) {
  std::vector<bool> cells;
  for (int j = 0; j < p.Height(); ++j)
    for (int i = 0; i < p.Width(); ++i) cells.push_back(p.IsSet(i, j));
  return cells;
}

// Takes x and y in the canvas's client coordinates, the same ones VORNCellBoundaries yields.
void Mouse(CVORNFillingEditorCanvas* canvas, wxEventType type, int x, int y) {
  wxMouseEvent event(type);
  event.SetPosition({x, y});
  event.SetEventObject(canvas);
  canvas->GetEventHandler()->ProcessEvent(event);
}

// Sends the button event to the dialog itself, so the dialog's handling of the id is tested and no
// real press is needed.
void Click(wxWindow* dialog, int id) {
  wxCommandEvent event(wxEVT_BUTTON, id);
  event.SetEventObject(dialog->FindWindow(id));
  dialog->GetEventHandler()->ProcessEvent(event);
}

// Runs the editor on pattern, the answer acting on it in place of the user.
bool RunEditor(wxBitmap const& pattern, std::function<int(CVORNFillingEditorFrame*)> answer,
               wxBitmap* result) {
  auto* parent = new wxFrame(nullptr, wxID_ANY, "owner");
  parent->Show();
  bool ran = false;
  {
    // The editor is on the stack but is also a child of parent. The block destroys it first; a
    // parent destroyed earlier would try to delete it.
    CVORNFillingEditorFrame editor(parent, wxID_ANY, pattern);
    wxTEST_DIALOG(ran = editor.Run(), CExpectDo<CVORNFillingEditorFrame>(answer));
    *result = editor.GetPattern();
  }
  parent->Destroy();
  return ran;
}

TEST(FillEditorTest, ButtonsAndResults) {
  const CVORNFillPattern solid = CVORNFillPattern::Standard(11);
  const CVORNFillPattern empty = CVORNFillPattern::Standard(0);
  // Every case opens on pattern 11. Shown and result differ only for Cancel: All Off empties the
  // canvas, yet Run returns false and the editor still gives the solid pattern. Restore goes back
  // to the opening pattern, not one step, as All Off and pattern 4 both come before it.
  const struct {
    char const* name;
    // Clicked in this order. Pattern buttons have the id 2600 + k, so 2604 picks standard pattern
    // 4.
    std::vector<int> clicks;
    int answer;
    bool ran;
    CVORNFillPattern shown;   // on the canvas after the clicks
    CVORNFillPattern result;  // the editor's pattern after Run
  } cases[] = {
      {"all off then OK", {CVORNFillingEditorFrame::kAllOffId}, wxID_OK, true, empty, empty},
      {"OK without an edit", {}, wxID_OK, true, solid, solid},
      {"restore after edits",
       {CVORNFillingEditorFrame::kAllOffId, 2604, CVORNFillingEditorFrame::kRestoreId}, wxID_OK,
       true, solid, solid},
      {"cancel after edits", {CVORNFillingEditorFrame::kAllOffId}, wxID_CANCEL, false, empty, solid},
      {"standard pattern 4", {2604}, wxID_OK, true, CVORNFillPattern::Standard(4),
       CVORNFillPattern::Standard(4)},
      {"all on after all off",
       {CVORNFillingEditorFrame::kAllOffId, CVORNFillingEditorFrame::kAllOnId}, wxID_OK, true,
       solid, solid},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.name);
    wxBitmap result;
    const bool ran = RunEditor(CVORNFillingEditorCanvas::GetStandardPattern(11),
                               [&](CVORNFillingEditorFrame* editor) {
                                 EXPECT_EQ(editor->GetTitle(), "Create your fill pattern");
                                 EXPECT_TRUE(quillon_test::AnswersEnterAndEscape(editor, wxID_OK));
                                 // Confirms the opening pattern before the clicks, so that the
                                 // later check shows their effect.
                                 EXPECT_EQ(Cells(editor->GetCanvas()), CellsOf(solid));
                                 for (int id : c.clicks) Click(editor, id);
                                 EXPECT_EQ(Cells(editor->GetCanvas()), CellsOf(c.shown));
                                 return c.answer;
                               },
                               &result);
    EXPECT_EQ(ran, c.ran);
    const CVORNFillPattern got = VORNReadFillPattern(result);
    EXPECT_EQ(CellsOf(got), CellsOf(c.result));
    // A cell list carries no width, so 64 cells alone would not prove an 8 x 8 pattern.
    EXPECT_EQ(got.Width(), 8);
  }
}

TEST(FillEditorTest, LabelsAndPatternButtons) {
  auto* parent = new wxFrame(nullptr, wxID_ANY, "owner");
  {
    // The dialog is never run: its child windows exist once the constructor returns.
    CVORNFillingEditorFrame editor(parent, wxID_ANY, CVORNFillingEditorCanvas::GetStandardPattern(11));
    EXPECT_EQ(editor.FindWindow(5111)->GetLabel(), "Restore");
    EXPECT_EQ(editor.FindWindow(5113)->GetLabel(), "All On");
    EXPECT_EQ(editor.FindWindow(5114)->GetLabel(), "All Off");
    for (int k = 0; k < 12; ++k) EXPECT_NE(editor.FindWindow(2600 + k), nullptr) << k;
  }
  parent->Destroy();
  const wxImage solid = CVORNFillingEditorFrame::MakePatternButtonBitmap(11).ConvertToImage();
  const wxImage empty = CVORNFillingEditorFrame::MakePatternButtonBitmap(0).ConvertToImage();
  ASSERT_EQ(solid.GetWidth(), 24);
  ASSERT_EQ(solid.GetHeight(), 24);
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 24; ++x) {
      // Only the inside tells the two buttons apart, since both have a black outline one pixel
      // wide.
      const bool outline = x == 0 || y == 0 || x == 23 || y == 23;
      EXPECT_TRUE(IsColour(solid, x, y, *wxBLACK));
      EXPECT_TRUE(IsColour(empty, x, y, outline ? *wxBLACK : *wxWHITE)) << x << "," << y;
    }
}

TEST(FillEditorTest, Clicks) {
  auto* frame = new wxFrame(nullptr, wxID_ANY, "canvas");
  // 165 is 8 cells of 20 pixels plus 5, the same sum the large-pattern test uses. The frame owns
  // the canvas and deletes it.
  auto* canvas = new CVORNFillingEditorCanvas(frame, wxDefaultPosition, wxSize(165, 165),
                                              CVORNFillingEditorCanvas::GetStandardPattern(0));
  frame->Show();
  // Click points are computed from the real client area, so a window border of any width does not
  // shift them.
  const wxSize client = canvas->GetClientSize();
  const auto xs = VORNCellBoundaries(client.x, 8);
  const auto ys = VORNCellBoundaries(client.y, 8);
  // Reads the pattern from the canvas anew at each call, so it sees every earlier toggle.
  auto set = [&](int i, int j) { return VORNReadFillPattern(canvas->GetPattern()).IsSet(i, j); };

  // On the line between columns 2 and 3: column 2.
  Mouse(canvas, wxEVT_LEFT_DOWN, xs[3], (ys[1] + ys[2]) / 2);
  // The press has already toggled the cell; the release must not toggle it back.
  Mouse(canvas, wxEVT_LEFT_UP, xs[3], (ys[1] + ys[2]) / 2);
  EXPECT_TRUE(set(2, 1));
  EXPECT_FALSE(set(3, 1));
  // On the right closing line: the last column.
  Mouse(canvas, wxEVT_LEFT_DOWN, xs[8], (ys[4] + ys[5]) / 2);
  Mouse(canvas, wxEVT_LEFT_UP, xs[8], (ys[4] + ys[5]) / 2);
  EXPECT_TRUE(set(7, 4));
  // GTK's double click: press, release, press, double click, release toggles twice.
  const int cx = (xs[5] + xs[6]) / 2, cy = (ys[5] + ys[6]) / 2;
  // Cell 5,5 starts clear: the first press sets it, the release does nothing and the second press
  // clears it. The double click that follows must then not count as a third toggle.
  for (wxEventType t : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_LEFT_DOWN}) Mouse(canvas, t, cx, cy);
  EXPECT_FALSE(set(5, 5));  // three events in: toggled twice so far
  Mouse(canvas, wxEVT_LEFT_DCLICK, cx, cy);
  Mouse(canvas, wxEVT_LEFT_UP, cx, cy);
  EXPECT_FALSE(set(5, 5));
  // A double click without a press before it (other toolkits) toggles too.
  Mouse(canvas, wxEVT_LEFT_DCLICK, cx, cy);
  EXPECT_TRUE(set(5, 5));
  Mouse(canvas, wxEVT_LEFT_UP, cx, cy);
  // Right click, motion and drags change nothing.
  const CVORNFillPattern before = VORNReadFillPattern(canvas->GetPattern());
  for (wxEventType t : {wxEVT_RIGHT_DOWN, wxEVT_RIGHT_UP, wxEVT_MOTION, wxEVT_MIDDLE_DOWN,
                        wxEVT_RIGHT_DCLICK})
    Mouse(canvas, t, (xs[0] + xs[1]) / 2, (ys[0] + ys[1]) / 2);
  EXPECT_EQ(VORNReadFillPattern(canvas->GetPattern()), before);

  // Grey pixels show clear and are black pixels after the first click.
  wxImage grey(8, 8);
  grey.SetRGB(wxRect(0, 0, 8, 8), 128, 128, 128);
  canvas->SetPattern(wxBitmap(grey));
  EXPECT_EQ(Cells(canvas), std::vector<bool>(64, false));
  Mouse(canvas, wxEVT_LEFT_DOWN, (xs[0] + xs[1]) / 2, (ys[0] + ys[1]) / 2);
  // The raw pixels are read because grey and black both count as clear in a pattern. Pixel 3,3 was
  // not clicked, so its black shows that the first edit rewrites the whole bitmap.
  const wxImage after = canvas->GetPattern().ConvertToImage();
  EXPECT_TRUE(IsColour(after, 0, 0, *wxWHITE));
  EXPECT_TRUE(IsColour(after, 3, 3, *wxBLACK));

  // A pattern under 8 pixels shows a white canvas (Cells checks it).
  canvas->SetPattern(wxBitmap(7, 8));
  EXPECT_TRUE(Cells(canvas).empty());
  frame->Destroy();
}

TEST(FillEditorTest, ALargePatternKeepsTheCanvasSize) {
  wxBitmap result;
  wxImage big(16, 16);
  big.SetRGB(wxRect(0, 0, 16, 16), 255, 255, 255);
  RunEditor(wxBitmap(big),
            [](CVORNFillingEditorFrame* editor) {
              CVORNFillingEditorCanvas* canvas = editor->GetCanvas();
              const wxSize size = canvas->GetSize();
              // Opening on 16 x 16 pixels gives 16 * 20 + 5 = 325 on each side.
              EXPECT_EQ(size, wxSize(16 * 20 + 5, 16 * 20 + 5));
              EXPECT_EQ(Cells(canvas).size(), 256u);
              Click(editor, 2604);
              EXPECT_EQ(canvas->GetSize(), size);
              // The 8 x 8 pattern now fills the canvas sized for 16 cells, so each cell is about
              // twice as wide; Cells follows because it works from the client size.
              EXPECT_EQ(Cells(canvas), CellsOf(CVORNFillPattern::Standard(4)));
              return wxID_OK;
            },
            &result);
  EXPECT_EQ(result.GetWidth(), 8);
}

}  // namespace
