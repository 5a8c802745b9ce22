// The picture and PostScript exports and the saving of the view's picture in the running
// program, over a corpus GDSII file opened through File > Open.

#include <sys/stat.h>
#include <wx/cmndata.h>
#include <wx/image.h>
#include <wx/spinctrl.h>
#include <wx/testing.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "child_canvas.h"
#include "export_entries.h"
#include "export_values.h"
#include "format_text.h"
#include "fake_view.h"
#include "open_fixture.h"
#include "print_test_support.h"
#include "raster_surface.h"
#include "save_picture_dialog.h"
#include "save_postscript_dialog.h"

namespace {

// Answers every message box with a set answer and keeps its text.
class CAnsweringPrompter : public CVORNPrompter {
 public:
  // The member initialiser runs before the body, so the old prompter is read before this one takes
  // its place. With the two lines the other way round the destructor would put back a pointer to
  // itself.
  CAnsweringPrompter() : previous(VORNServiceRegistry().GetPrompter()) {
    VORNServiceRegistry().SetPrompter(this);
  }
  // Puts the earlier prompter back when the test's scope ends, even after a failed ASSERT has
  // returned early. Several of these must therefore end in the reverse order of their creation.
  ~CAnsweringPrompter() override { VORNServiceRegistry().SetPrompter(previous); }
  // The message is recorded before whileAsking runs, and the answer is read after it, so the hook
  // can look at the message and still change the answer. A box with yes or no buttons gets the set
  // answer; a plain one gets wxOK, so an error message needs no preparation.
  int Ask(wxString const& message, wxString const& caption, long style, wxWindow*) override {
    messages.push_back(message);
    captions.push_back(caption);
    styles.push_back(style);
    if (whileAsking) whileAsking();
    return (style & wxYES_NO) != 0 ? answer : wxOK;
  }
  std::vector<wxString> messages;
  std::vector<wxString> captions;
  std::vector<long> styles;
  int answer = wxYES;
  // Runs inside Ask, while the program waits for its answer, to let a test change the view at that
  // moment. Empty by default, hence the check before the call.
  std::function<void()> whileAsking;

 private:
  CVORNPrompter* previous;
};

// Shared ground of the export tests: OpenFeatures brings up a document and its view, Render draws
// the expected picture straight from that view, and Differences compares a saved file with it.
// Tests that need no corpus file call Start themselves and leave window and view null.
class CExportTest : public COpenTest {
 protected:
  // Returns false at the first step that does not succeed, and the tests turn that into a skip.
  // The order matters: Windows()[0] needs the window that the open command makes, and the canvas
  // must exist before it can be waited for.
  bool OpenFeatures() {
    if (!HaveCorpus() || StartOnWholeFiles() == nullptr) return false;
    if (!OpenByCommand({CorpusFile("synthetic/features.gds")}, 1)) return false;
    window = Windows()[0];
    view = window->GetCanvas();
    return view != nullptr && view->GetApplicationInterface() != nullptr && WaitUntilShown(view);
  }
  // Reads through view, so it may be called only after OpenFeatures has returned true.
  CVORNBaseApplicationInterface* Document() const { return view->GetApplicationInterface(); }
  // What the view draws into a picture of that size for the record.
  void Render(CVORNRasterSurface& s, int w, int h, SVORNViewGeometry const& g) {
    // A failed ASSERT returns from this function alone, and the test that called it runs on. The
    // failure still counts against that test.
    ASSERT_TRUE(s.Create(w, h));
    view->DrawToPicture(s, g);
  }
  // Counts the pixels that differ, or gives -1 when the sizes do not match. Comparing the result
  // with 0 therefore checks size and content together.
  static int Differences(wxImage const& image, CVORNRasterSurface const& s) {
    if (image.GetWidth() != s.Width() || image.GetHeight() != s.Height()) return -1;
    int n = 0;
    for (int y = 0; y < s.Height(); ++y)
      for (int x = 0; x < s.Width(); ++x) {
        // The surface packs a pixel as red, green and blue from bit 16 downwards, and the casts to
        // uint8_t cut out one channel at a time. 0x3366CC gives 0x33, 0x66 and 0xCC; the top byte
        // plays no part.
        const uint32_t p = s.Pixel(x, y);
        // The whole chain of || is one bool, so a pixel adds 1 however many of its channels
        // differ.
        n += image.GetRed(x, y) != uint8_t(p >> 16) || image.GetGreen(x, y) != uint8_t(p >> 8) ||
             image.GetBlue(x, y) != uint8_t(p);
      }
    return n;
  }

  // Both stay null until OpenFeatures sets them.
  CVORNChildFrame* window = nullptr;
  CVORNChildCanvas* view = nullptr;
  // Takes every file these tests write. Several tests list its entries at the end to prove that a
  // refused export left nothing behind, so helper files must not be put here without adjusting
  // those lists.
  CScratch dir;
};

using CPictureAnswer = CAnswer<CVORNSavePictureDialog>;
using CPostScriptAnswer = CAnswer<CVORNSavePostScriptDialog>;

// Cancel is not a failure: SavePicture returns true and clears proceed, writes no file and leaves
// the remembered size and monochrome flag as they were.
TEST_F(CExportTest, PictureDialogControlsAndCancel) {
  if (!OpenFeatures()) GTEST_SKIP() << "corpus or document library missing";
  // Set before the dialog opens, because its controls start from these values: the width 640 and
  // the checked box are read back below.
  frame->conversionBmpSize = {640, 480};
  frame->conversionMonoBitmap = true;
  bool proceed = true;
  // Shows that the callback ran. If no dialog came up, none of the expectations inside it would be
  // evaluated.
  bool seen = false;
  const std::string name = dir.File("cancel.png");
  // wxTEST_DIALOG expands to a statement and has no value, so the lambda carries the result out
  // into a const.
  const bool result = [&] {
    bool r = false;
    wxTEST_DIALOG(r = SavePicture(view, Document(), proceed, 12, name),
                  CPictureAnswer([&](CVORNSavePictureDialog* d) {
                    seen = true;
                    EXPECT_EQ(d->GetTitle(), "Saving into picture file");
                    EXPECT_EQ(d->GetParent(), view);
                    // PNG: the box keeps its value but is disabled.
                    EXPECT_FALSE(d->GetMonochromeCheck()->IsEnabled());
                    EXPECT_TRUE(d->GetMonochromeCheck()->GetValue());
                    EXPECT_EQ(d->GetWidthSpin()->GetValue(), 640);
                    // The checked box does not count while it is disabled, so the colour limit
                    // applies. The bitmap kind with the same flag gets 1000000.
                    EXPECT_EQ(d->GetWidthSpin()->GetMax(), 10000);
                    for (int i = 0; i < 4; ++i) EXPECT_FALSE(d->GetBoxField(i)->IsEnabled());
                    // Goes into entry 2 twice and out of it twice, to 1 and to 0, so that both
                    // enabling and disabling of the box fields are seen.
                    for (int entry : {2, 1, 2, 0}) {
                      d->GetRangeRadio()->SetSelection(entry);
                      // SetSelection changes the radio box without sending an event. The event a
                      // click would cause is built here and sent by hand, or the dialog's handler
                      // would not run and the fields would keep their state.
                      wxCommandEvent e(wxEVT_RADIOBOX, CVORNSavePictureDialog::ID_RANGE);
                      e.SetInt(entry);
                      d->GetEventHandler()->ProcessEvent(e);
                      EXPECT_EQ(d->GetBoxField(0)->IsEnabled(), entry == 2) << entry;
                    }
                    // The note has no accessor, so it is looked for among the child windows by its
                    // text. One match is enough, and the line break with its nine spaces is part
                    // of what must match.
                    bool note = false;
                    for (wxWindow* child : d->GetChildren())
                      if (auto* text = dynamic_cast<wxStaticText*>(child))
                        note |= text->GetLabel().Contains("pixels\n         (1000000 by");
                    EXPECT_TRUE(note);
                    return wxID_CANCEL;
                  }));
    return r;
  }();
  EXPECT_TRUE(seen);
  EXPECT_TRUE(result);
  // proceed started as true, so this proves that SavePicture cleared it.
  EXPECT_FALSE(proceed);
  EXPECT_FALSE(std::ifstream(name).good());
  EXPECT_EQ(frame->conversionBmpSize, (SVORNPixelSize{640, 480}));
  EXPECT_TRUE(frame->conversionMonoBitmap);
  Finish();
}

// One rendering of the view serves as the reference for several file kinds. The size and the
// rendering are compared after loading the file back, so the writers and their pixel order are
// covered too.
TEST_F(CExportTest, PicturesOfTheWholeDocumentEqualTheViewsRendering) {
  if (!OpenFeatures()) GTEST_SKIP() << "corpus or document library missing";
  // Kind 10 honours the monochrome flag; with it set, that file could not equal the colour
  // rendering.
  frame->conversionMonoBitmap = false;
  SVORNViewGeometry g = view->GetViewGeometry();
  // The callback leaves the range radio alone, so the export uses the entry the dialog opens with.
  // Mode 2 is what entry 0 maps to.
  g.rangeMode = 2;
  CVORNRasterSurface expected;
  Render(expected, 300, 200, g);
  for (int kind : {10, 12, 13, 11}) {
    SCOPED_TRACE(kind);
    // The name has no extension, so the format can come only from the kind. LoadFile recognises it
    // from the file's content.
    const std::string name = dir.File("whole" + std::to_string(kind));
    bool proceed = true, result = false;
    wxTEST_DIALOG(result = SavePicture(view, Document(), proceed, kind, name),
                  CPictureAnswer([&](CVORNSavePictureDialog* d) {
                    EXPECT_EQ(d->GetMonochromeCheck()->IsEnabled(), kind == 10);
                    d->GetWidthSpin()->SetValue(300);
                    d->GetHeightSpin()->SetValue(200);
                    return wxID_OK;
                  }));
    EXPECT_TRUE(result);
    EXPECT_TRUE(proceed);
    wxImage back;
    ASSERT_TRUE(back.LoadFile(name));
    // Kind 11 is held to the size alone, while the other three must match the reference pixel for
    // pixel.
    if (kind == 11) {
      EXPECT_EQ(back.GetWidth(), 300);
      EXPECT_EQ(back.GetHeight(), 200);
    } else {
      EXPECT_EQ(Differences(back, expected), 0);
    }
  }
  // An accepted dialog stores its size in the frame, the counterpart of the cancelled one, which
  // keeps the old size.
  EXPECT_EQ(frame->conversionBmpSize, (SVORNPixelSize{300, 200}));
  Finish();
}

// Two saves in a row: the first with the box fields used just as the dialog fills them, the second
// onto a path that cannot be written, which must still store the settings.
TEST_F(CExportTest, TypedBoxAndFailedSaveStoreTheSettings) {
  if (!OpenFeatures()) GTEST_SKIP() << "corpus or document library missing";
  // Stands over both saves, so the single message counted at the end also proves that the
  // successful first save raised none.
  CAnsweringPrompter prompter;
  double box[4];
  ASSERT_TRUE(view->GetDrawingBoundingBox(4, box, false));
  const std::string name = dir.File("box.png");
  bool proceed = true, result = false;
  wxTEST_DIALOG(result = SavePicture(view, Document(), proceed, 12, name),
                CPictureAnswer([&](CVORNSavePictureDialog* d) {
                  d->GetWidthSpin()->SetValue(200);
                  d->GetHeightSpin()->SetValue(100);
                  // The radio is set without its event, so the box has to be taken from the
                  // radio's state at OK and not from what the event handler did.
                  d->GetRangeRadio()->SetSelection(2);
                  return wxID_OK;
                }));
  ASSERT_TRUE(result);
  // The fields show the extents without margin; left as shown they give that box.
  SVORNViewGeometry g = view->GetViewGeometry();
  // Mode 3 is what radio entry 2 maps to: the range comes from the four box members filled below.
  g.rangeMode = 3;
  const double unit = Document()->GetUnit(VORNUnitUser);
  // The members are reached by index from boxMinX, which relies on boxMinX, boxMinY, boxMaxX and
  // boxMaxY standing next to each other in that order, the order of box and of the dialog's
  // fields.
  for (int i = 0; i < 4; ++i) {
    double v = 0;
    // The extents take the same way through text as in the dialog. Using box[i] directly would
    // miss the digits that the formatting drops, and the two pictures could then differ by a
    // pixel. The text is in user units, so dividing by the unit leads back: 1.5 at a unit of 0.001
    // is 1500.
    ASSERT_TRUE(FormatCoordinate(box[i], Document()).ToCDouble(&v));
    (&g.boxMinX)[i] = v / unit;
  }
  CVORNRasterSurface expected;
  Render(expected, 200, 100, g);
  wxImage back;
  ASSERT_TRUE(back.LoadFile(name));
  EXPECT_EQ(Differences(back, expected), 0);

  // Onto a directory: the format's message, false, and the settings stored all the same.
  ASSERT_EQ(::mkdir(dir.File("sub.png").c_str(), 0700), 0);
  wxTEST_DIALOG(result = SavePicture(view, Document(), proceed, 12, dir.File("sub.png")),
                CPictureAnswer([&](CVORNSavePictureDialog* d) {
                  // Differs from the 200 stored by the first save, so finding 123 afterwards shows
                  // that this failed save stored its own settings.
                  d->GetWidthSpin()->SetValue(123);
                  return wxID_OK;
                }));
  EXPECT_FALSE(result);
  ASSERT_EQ(prompter.messages.size(), 1u);
  EXPECT_EQ(prompter.messages[0], "Could not save a PNG file");
  EXPECT_EQ(prompter.captions[0], "Error");
  EXPECT_EQ(frame->conversionBmpSize.width, 123);
  Finish();
}

// Covers both ways to a monochrome file: up to 10000 pixels a side the picture is drawn whole,
// beyond that in tiles. The first is compared byte for byte, the second by its size, its header
// and its having content.
TEST_F(CExportTest, MonochromePicturesUntiledAndTiled) {
  if (!OpenFeatures()) GTEST_SKIP() << "corpus or document library missing";
  // The dialog opens with the box checked because of this, which also raises the width limit
  // checked below.
  frame->conversionMonoBitmap = true;
  // Untiled: the view's picture drawn in black, through the writer's pixel rule.
  const std::string small = dir.File("small.bmp");
  bool proceed = true, result = false;
  wxTEST_DIALOG(result = SavePicture(view, Document(), proceed, 10, small),
                CPictureAnswer([&](CVORNSavePictureDialog* d) {
                  EXPECT_TRUE(d->GetMonochromeCheck()->IsEnabled());
                  EXPECT_EQ(d->GetWidthSpin()->GetMax(), 1000000);
                  // 333 is no multiple of 8, so the rows end in a partly used byte followed by
                  // padding.
                  d->GetWidthSpin()->SetValue(333);
                  d->GetHeightSpin()->SetValue(222);
                  return wxID_OK;
                }));
  ASSERT_TRUE(result);
  SVORNViewGeometry g = view->GetViewGeometry();
  g.rangeMode = 2;
  g.colourMode = 2;
  CVORNRasterSurface picture;
  Render(picture, 333, 222, g);
  ASSERT_TRUE(CVORNSavePictureDialog::WriteMonochromeBitmap(dir.File("expected.bmp"), picture));
  const std::string bytes = ReadWhole(small);
  // 333 bits need 42 bytes, rounded up to 44 for whole 4-byte words. With the 62 bytes before the
  // pixels that makes 62 + 222 * 44 = 9830.
  EXPECT_EQ(bytes.size(), 62u + 222u * 44u);
  // Compared as a bool, so that a mismatch does not print thousands of raw bytes.
  EXPECT_TRUE(bytes == ReadWhole(dir.File("expected.bmp")));

  // Tiled: 10,001 x 1,200 in 11 x 2 tiles.
  const std::string large = dir.File("large.bmp");
  wxTEST_DIALOG(result = SavePicture(view, Document(), proceed, 10, large),
                CPictureAnswer([&](CVORNSavePictureDialog* d) {
                  // One pixel past the limit of 10000 is enough to choose the tiled writer.
                  d->GetWidthSpin()->SetValue(10001);
                  d->GetHeightSpin()->SetValue(1200);
                  return wxID_OK;
                }));
  ASSERT_TRUE(result);
  const std::string tiled = ReadWhole(large);
  // 10001 bits need 1251 bytes, rounded up to 1252. An ASSERT, because the lines below index into
  // the content.
  ASSERT_EQ(tiled.size(), 62u + 1200u * 1252u);
  // The BMP width starts at byte 18, low byte first. 10001 is 0x2711, so the bytes are 0x11 and
  // 0x27; the shift binds tighter than the bitwise or.
  EXPECT_EQ(uint8_t(tiled[18]) | uint8_t(tiled[19]) << 8, 10001);
  // Something was drawn and something was left as paper.
  size_t ones = 0;
  for (size_t i = 62; i < tiled.size(); ++i) ones += tiled[i] != 0;
  EXPECT_GT(ones, 0u);
  EXPECT_LT(ones, tiled.size() - 62);
  EXPECT_EQ(frame->conversionBmpSize, (SVORNPixelSize{10001, 1200}));
  Finish();
}

// A typed box so small that the document's full size at its scale leaves the device range:
// every export refuses it and leaves nothing.
TEST_F(CExportTest, PlacementsBeyondTheDeviceRangeLeaveNoFile) {
  if (!OpenFeatures()) GTEST_SKIP() << "corpus or document library missing";
  CAnsweringPrompter prompter;
  // Takes the field accessor as a callable, so the picture and the PostScript dialog can share it
  // although they are different classes. ChangeValue sets the text without sending a text event.
  auto tinyBox = [](wxRadioBox* range, auto field) {
    range->SetSelection(2);
    char const* const texts[4] = {"0", "0", "1e-7", "1e-7"};
    for (int i = 0; i < 4; ++i) field(i)->ChangeValue(texts[i]);
  };
  // A null message means that the export fails without a message box, which is what the tiled
  // writer does.
  struct SCase {
    int kind;
    bool mono;
    int width;
    char const* message;
  };
  // Width 12000 passes the limit of 10000 and so reaches the tiled writer; the two cases of 300 go
  // through the writers that draw the picture whole.
  const SCase cases[] = {{12, false, 300, "Could not save a PNG file"},
                         {10, true, 300, "Could not save a bitmap file"},
                         {10, true, 12000, nullptr}};
  for (SCase const& c : cases) {
    SCOPED_TRACE(c.width);
    frame->conversionMonoBitmap = c.mono;
    // Cleared for each case, so the count below belongs to this export alone.
    prompter.messages.clear();
    // Starts as true so that the false expected below must come from SavePicture.
    bool proceed = true, result = true;
    wxTEST_DIALOG(result = SavePicture(view, Document(), proceed, c.kind, dir.File("tiny")),
                  CPictureAnswer([&](CVORNSavePictureDialog* d) {
                    tinyBox(d->GetRangeRadio(), [d](int i) { return d->GetBoxField(i); });
                    d->GetWidthSpin()->SetValue(c.width);
                    d->GetHeightSpin()->SetValue(200);
                    return wxID_OK;
                  }));
    EXPECT_FALSE(result);
    if (c.message != nullptr) {
      ASSERT_EQ(prompter.messages.size(), 1u);
      EXPECT_EQ(prompter.messages[0], c.message);
    } else {
      EXPECT_TRUE(prompter.messages.empty());
    }
  }
  bool report = true, result = true;
  wxTEST_DIALOG(result = SavePostScript(view, Document(), report, dir.File("tiny.ps")),
                CPostScriptAnswer([&](CVORNSavePostScriptDialog* d) {
                  tinyBox(d->GetRangeRadio(), [d](int i) { return d->GetBoxField(i); });
                  return wxID_OK;
                }));
  EXPECT_FALSE(result);
  // Checked once after the three pictures and the PostScript file: neither a target nor a
  // temporary file may remain from any of them.
  EXPECT_TRUE(test_support::DirectoryEntries(dir.path).empty());
  Finish();
}

// The shell gives a non-zero status when it cannot find gs. The PostScript test then leaves out
// the interpreter run and keeps its checks of the text.
bool HaveGhostscript() { return std::system("gs --version >/dev/null 2>&1") == 0; }

// Follows SavePostScript through Cancel, two accepted exports and a path that cannot be written.
// Here report plays the part that proceed has for pictures: false after Cancel, true after OK.
TEST_F(CExportTest, PostScriptDialogAndFile) {
  if (!OpenFeatures()) GTEST_SKIP() << "corpus or document library missing";
  bool report = true, result = false;
  const std::string cancelled = dir.File("cancel.ps");
  wxTEST_DIALOG(result = SavePostScript(view, Document(), report, cancelled),
                CPostScriptAnswer([&](CVORNSavePostScriptDialog* d) {
                  EXPECT_EQ(d->GetTitle(), "Converting into the PostScript file");
                  EXPECT_EQ(d->GetPaperList()->GetCount(), 35u);
                  EXPECT_EQ(d->GetResolutionList()->GetCount(), 9u);
                  EXPECT_FALSE(d->GetResolutionSpin()->IsEnabled());
                  // Entry 8 is "User Defined...", the one that takes its value from the spin. As
                  // with the radio box, SetSelection sends no event, so the choice event follows
                  // by hand to enable the spin.
                  d->GetResolutionList()->SetSelection(8);
                  wxCommandEvent e(wxEVT_CHOICE, CVORNSavePostScriptDialog::ID_RESOLUTION);
                  e.SetInt(8);
                  d->GetEventHandler()->ProcessEvent(e);
                  EXPECT_TRUE(d->GetResolutionSpin()->IsEnabled());
                  return wxID_CANCEL;
                }));
  EXPECT_TRUE(result);
  EXPECT_FALSE(report);
  EXPECT_FALSE(std::ifstream(cancelled).good());

  // The numbers are positions in the dialog's controls, not the values they stand for. The first
  // case is Letter at 300 dpi over the whole document; the second is A4 at 720 dpi, landscape,
  // with the box as the fields show it.
  struct SCase {
    int paper, resolution, orientation, range;
    char const* paperName;
    char const* orientationName;
  };
  const SCase cases[] = {{0, 5, 0, 0, "Letter", "Portrait"}, {2, 0, 1, 2, "A4", "Landscape"}};
  for (SCase const& c : cases) {
    SCOPED_TRACE(c.paperName);
    const std::string name = dir.File(std::string(c.paperName) + ".ps");
    // Needed because the cancelled dialog before the loop has left it false.
    report = true;
    wxTEST_DIALOG(result = SavePostScript(view, Document(), report, name),
                  CPostScriptAnswer([&](CVORNSavePostScriptDialog* d) {
                    d->GetPaperList()->SetSelection(c.paper);
                    d->GetResolutionList()->SetSelection(c.resolution);
                    d->GetOrientationRadio()->SetSelection(c.orientation);
                    d->GetRangeRadio()->SetSelection(c.range);
                    return wxID_OK;
                  }));
    EXPECT_TRUE(result);
    EXPECT_TRUE(report);
    const std::string ps = ReadWhole(name);
    // Searching backwards from position 0 can match only at the very start, so this is a test for
    // the prefix.
    EXPECT_EQ(ps.rfind("%!PS-Adobe", 0), 0u);
    // These are plain strings and no printf format, so both percent signs are looked for as
    // written.
    EXPECT_NE(ps.find(std::string("%%Orientation: ") + c.orientationName), std::string::npos);
    EXPECT_NE(ps.find(std::string("%%DocumentPaperSizes: ") + c.paperName), std::string::npos);
    // The toolkit writes no trailer: the page ends the file.
    EXPECT_NE(ps.rfind("showpage"), std::string::npos);
    EXPECT_EQ(ps.find("%%Title"), std::string::npos);
    // The nullpage device runs the whole program without producing output, so the exit status
    // alone tells whether the file is valid PostScript.
    if (HaveGhostscript()) {
      const std::string command =
          "gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=nullpage '" + name + "' >/dev/null 2>&1";
      EXPECT_EQ(std::system(command.c_str()), 0);
    }
  }
  // Onto a directory: false, and nothing left beside it.
  ASSERT_EQ(::mkdir(dir.File("d.ps").c_str(), 0700), 0);
  wxTEST_DIALOG(result = SavePostScript(view, Document(), report, dir.File("d.ps")),
                CPostScriptAnswer([](CVORNSavePostScriptDialog*) { return wxID_OK; }));
  EXPECT_FALSE(result);
  // The list is in byte order, capitals before small letters. The cancelled file is absent and
  // d.ps is the directory made above.
  EXPECT_EQ(test_support::DirectoryEntries(dir.path),
            (std::vector<std::string>{"A4.ps", "Letter.ps", "d.ps"}));
  Finish();
}

// Drives the saving of the view's picture from the posted command, through the file chooser, to
// the file. The prompter's message list is not cleared on the way, so its counts add up from step
// to step.
TEST_F(CExportTest, SaveViewPictureThroughTheCommand) {
  if (!OpenFeatures()) GTEST_SKIP() << "corpus or document library missing";
  CAnsweringPrompter prompter;
  CVORNRasterSurface buffer;
  // Taken before any command is posted, as the reference for the PNG file.
  ASSERT_TRUE(view->CopyBufferBitmap(buffer));
  // The filter chosen beside the name: 0 bitmap, 1 JPEG, 2 PNG.
  auto saveAs = [&](std::string const& path, int filter) {
    // Emptied first, or the path of the call before would still be in the answer.
    chooser->answer.clear();
    chooser->answer.Add(wxString::FromUTF8(path));
    chooser->answerFilterIndex = filter;
    // Read before the command is posted, since the rise of this count is the sign that the chooser
    // has been asked. A false result means that it was not asked while Pump waited.
    const int before = chooser->calls;
    PostCommandTo(frame, 1009);
    return Pump([&] { return chooser->calls > before; });
  };
  // PNG: the buffer pixel for pixel; the dialog's question as the view puts it.
  ASSERT_TRUE(saveAs(dir.File("view.png"), 2));
  // saveAs returns once the chooser was called, when the file may not be written yet. The result
  // of the wait is not needed, as the LoadFile below fails if the file is missing.
  Pump([&] { return std::ifstream(dir.File("view.png")).good(); });
  EXPECT_EQ(chooser->seenMessage, "Save the picture of the current view");
  EXPECT_EQ(chooser->seenDefaultFile, VORNDefaultPictureName(window->GetTitle()));
  EXPECT_TRUE(chooser->seenAskOverwrite);
  EXPECT_EQ(chooser->seenParent, view);
  wxImage back;
  ASSERT_TRUE(back.LoadFile(dir.File("view.png")));
  EXPECT_EQ(Differences(back, buffer), 0);
  EXPECT_TRUE(prompter.messages.empty());

  // A JPEG save that fails (the name is a directory), answered No: nothing more.
  ASSERT_EQ(::mkdir(dir.File("no.jpg").c_str(), 0700), 0);
  prompter.answer = wxNO;
  ASSERT_TRUE(saveAs(dir.File("no.jpg"), 1));
  Pump([&] { return !prompter.messages.empty(); });
  ASSERT_EQ(prompter.messages.size(), 1u);
  EXPECT_EQ(prompter.messages[0],
            "The application was not able to save a JPEG file.\nTry to save as bitmap file ?");
  EXPECT_EQ(prompter.captions[0], "Error");
  // The mask leaves out other style bits, so further flags on the box do not matter. wxNO_DEFAULT
  // makes No the button that Enter presses.
  EXPECT_EQ(prompter.styles[0] & (wxYES_NO | wxICON_ERROR | wxNO_DEFAULT),
            long(wxYES_NO | wxICON_ERROR | wxNO_DEFAULT));
  EXPECT_FALSE(std::ifstream(dir.File("no.bmp")).good());

  // Answered Yes while the view draws again and hands a new image over: the bitmap beside it
  // holds the image of the moment of the save.
  ASSERT_EQ(::mkdir(dir.File("yes.jpg").c_str(), 0700), 0);
  prompter.answer = wxYES;
  // Copied before the save starts, because the hook below makes the view draw again and its buffer
  // may then hold a different image.
  CVORNRasterSurface before;
  ASSERT_TRUE(view->CopyBufferBitmap(before));
  // Called from Ask, so after the JPEG save has failed and before the bitmap is written. A
  // fallback that read the view's buffer only after the answer would pick up the new drawing.
  prompter.whileAsking = [&] {
    view->Redraw(true);
    WaitUntilShown(view);
  };
  ASSERT_TRUE(saveAs(dir.File("yes.jpg"), 1));
  Pump([&] { return std::ifstream(dir.File("yes.bmp")).good(); });
  ASSERT_TRUE(back.LoadFile(dir.File("yes.bmp")));
  EXPECT_EQ(Differences(back, before), 0);
  // One question from the No step and one from this step; writing the bitmap itself asked nothing.
  EXPECT_EQ(prompter.messages.size(), 2u);

  // Cancel does nothing.
  prompter.whileAsking = nullptr;
  chooser->accept = false;
  // Compared as a whole after the cancelled command, so a new file of whatever name would be
  // noticed.
  const auto entries = test_support::DirectoryEntries(dir.path);
  const int calls = chooser->calls;
  PostCommandTo(frame, 1009);
  Pump([&] { return chooser->calls > calls; });
  EXPECT_EQ(test_support::DirectoryEntries(dir.path), entries);
  EXPECT_EQ(prompter.messages.size(), 2u);
  Finish();
}

// A document without extents: the box fields show zeros, and "Whole document" gives the tiled
// writer no rectangle, so it fails without a file or a message.
TEST_F(CExportTest, EmptyDocumentHasNoWholeDocumentForTheTiledWriter) {
  // Starts without the corpus file, so this test is not skipped when the corpus is missing.
  ASSERT_NE(Start(), nullptr);
  CRecordingPrompter prompter;
  // The window and canvas are put together by hand, with a fresh document into which nothing is
  // loaded. The fixture's view stays null here, so Document() cannot be used.
  CVORNChildFrame* empty = frame->CreateDocumentWindow(frame, "empty.gds");
  CVORNChildCanvas* canvas = frame->CreateCanvas(empty);
  empty->SetCanvas(canvas);
  empty->Show();
  canvas->SetApplicationInterface(frame->CreateApplicationInterface());
  frame->conversionMonoBitmap = true;
  bool proceed = true, result = true;
  wxTEST_DIALOG(result = SavePicture(canvas, canvas->GetApplicationInterface(), proceed, 10,
                                     dir.File("empty.bmp")),
                CPictureAnswer([&](CVORNSavePictureDialog* d) {
                  for (int i = 0; i < 4; ++i)
                    EXPECT_EQ(d->GetBoxField(i)->GetValue(),
                              FormatCoordinate(0.0, canvas->GetApplicationInterface()));
                  // Past 10000 with the monochrome flag set, which leads to the tiled writer.
                  d->GetWidthSpin()->SetValue(20000);
                  d->GetHeightSpin()->SetValue(10);
                  return wxID_OK;
                }));
  EXPECT_FALSE(result);
  // The dialog was accepted, so proceed stays true; the failure shows in the result alone.
  EXPECT_TRUE(proceed);
  EXPECT_TRUE(prompter.messages.empty());
  EXPECT_TRUE(test_support::DirectoryEntries(dir.path).empty());
  Finish();
}

// The frame has print data from the start, with Letter as its paper, and SetPrintData replaces it
// with what it is given.
TEST_F(CExportTest, PrintDataStartsAsLetterAndTakesANewPaper) {
  ASSERT_NE(Start(), nullptr);
  ASSERT_NE(frame->GetPrintData(), nullptr);
  EXPECT_EQ(frame->GetPrintData()->GetPaperId(), wxPAPER_LETTER);
  wxPrintData a4;
  a4.SetPaperId(wxPAPER_A4);
  frame->SetPrintData(a4);
  EXPECT_EQ(frame->GetPrintData()->GetPaperId(), wxPAPER_A4);
  // Checked when the test is compiled: print options and view geometry are one type under two
  // names, so they can be passed for one another without conversion.
  static_assert(std::is_same_v<SVORNPrintOptions, SVORNViewGeometry>);
  Finish();
}

// Takes a picture of each dialog and makes no check of its own. Both dialogs end in Cancel, so no
// export is written.
TEST_F(CExportTest, ScreenTheExportDialogs) {
  if (!OpenFeatures()) GTEST_SKIP() << "corpus or document library missing";
  bool proceed = true;
  wxTEST_DIALOG(SavePicture(view, Document(), proceed, 10, dir.File("s.bmp")),
                CPictureAnswer([&](CVORNSavePictureDialog* d) {
                  // The test hook stands in for ShowModal, so the dialog is not on the screen by
                  // itself. It has to be shown and raised before the shot and hidden again before
                  // the callback returns.
                  d->Show();
                  d->Raise();
                  ShootScreen("picture-export");
                  d->Hide();
                  return wxID_CANCEL;
                }));
  wxTEST_DIALOG(SavePostScript(view, Document(), proceed, dir.File("s.ps")),
                CPostScriptAnswer([&](CVORNSavePostScriptDialog* d) {
                  d->Show();
                  d->Raise();
                  ShootScreen("postscript-export");
                  d->Hide();
                  return wxID_CANCEL;
                }));
  Finish();
}

}  // namespace
