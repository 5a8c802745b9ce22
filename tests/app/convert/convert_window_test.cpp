// The convert window in the running program, over corpus files opened through File > Open: its
// enabling rules, its help, the save flow through the file chooser and the dispatcher, and the
// files it writes as KLayout reads them.

#include <sys/stat.h>
#include <wx/checklst.h>
#include <wx/generic/msgdlgg.h>
#include <wx/spinctrl.h>
#include <wx/testing.h>
#include <wx/weakref.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <utility>
#include <vector>
#include <sstream>
#include <string>

#include "application_interface.h"
#include "checkbox_spin.h"
#include "conversion_report_dialog.h"
#include "child_canvas.h"
#include "convert_dialog.h"
#include "expect_modal.h"
#include "layers_control.h"
#include "open_fixture.h"
#include "option_help_dialog.h"
#include "structures_control.h"

namespace {

namespace fs = std::filesystem;

std::string ReadBytes(fs::path const& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The peers read the files back outside the sanitizer build, when they are installed.
#ifdef QUILLON_SANITIZED_BUILD
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
bool HasKLayout() { return !kSanitized && fs::exists("/usr/bin/klayout"); }

using LayerAreas = std::map<std::string, double>;

// The merged area per layer of each file as KLayout reads it, in one run (DXF unit 1 µm,
// database unit 1 nm); a file it could not read has none.
std::map<std::string, LayerAreas> KLayoutAreas(std::vector<fs::path> const& files) {
  std::map<std::string, LayerAreas> areas;
  if (files.empty()) return areas;
  const fs::path listing = files[0].parent_path() / "klayout.list";
  {
    std::ofstream list(listing);
    for (fs::path const& file : files) list << file.string() << " 1 0.001 area\n";
  }
  const std::string script = std::string(QUILLON_SOURCE_DIR) + "/tests/codec/dxf/klayout_check.py";
  const std::string command = "QT_QPA_PLATFORM=offscreen klayout -b -rd list='" +
                              listing.string() + "' -r '" + script + "' 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return areas;
  char line[1024];
  std::string current;
  bool ok = false;
  while (std::fgets(line, sizeof line, pipe) != nullptr) {
    std::istringstream in(line);
    std::string word, layer;
    in >> word;
    if (word == "file") {
      in >> current;
      ok = false;
    } else if (word == "status") {
      in >> word;
      ok = word == "ok";
    } else if (word == "area" && ok) {
      double area = 0;
      in >> layer >> area;
      if (layer.rfind("LAYER_", 0) == 0) layer = layer.substr(6);
      areas[current][layer] = area;
    }
  }
  pclose(pipe);
  fs::remove(listing);
  return areas;
}

bool HasEzdxf() {
  return !kSanitized && std::system("/usr/bin/python3 -c 'import ezdxf' >/dev/null 2>&1") == 0;
}

// What ezdxf says of a DXF file this system wrote (the DXF tests' checker): the lines of its
// report, "readfile ok", "audit 0" and "recover ok" among them for a clean file.
std::string EzdxfReport(fs::path const& file) {
  const std::string command = "/usr/bin/python3 '" + std::string(QUILLON_SOURCE_DIR) +
                              "/tests/codec/dxf/writer_check.py' '" + file.string() + "' 2>&1";
  std::string report;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return report;
  char line[1024];
  while (std::fgets(line, sizeof line, pipe) != nullptr) report += line;
  pclose(pipe);
  return report;
}

bool HasGerbv() { return !kSanitized && fs::exists("/usr/bin/gerbv"); }

// gerbv's picture of a file, scaled to fit 600 x 600 pixels, as dark pixels row by row; empty
// when gerbv could not draw it.
std::vector<bool> GerbvDark(fs::path const& file, fs::path const& png) {
  const std::string command = "/usr/bin/gerbv -x png -w 600x600 -B 0 -b '#ffffff' -f '#000000ff' -o '" +
                              png.string() + "' '" + file.string() + "' >/dev/null 2>&1";
  std::vector<bool> dark;
  if (std::system(command.c_str()) != 0) return dark;
  wxImage image;
  if (!image.LoadFile(wxString::FromUTF8(png.string()), wxBITMAP_TYPE_PNG)) return dark;
  for (int y = 0; y < image.GetHeight(); ++y)
    for (int x = 0; x < image.GetWidth(); ++x)
      dark.push_back(image.GetRed(x, y) + image.GetGreen(x, y) + image.GetBlue(x, y) < 3 * 128);
  return dark;
}

// The pixels of either picture whose value no pixel of the other has within one pixel (gerbv's
// own scaling of two files may differ by a pixel), and the first's dark pixels. Both pictures
// are 600 pixels wide.
std::pair<long long, long long> Differing(std::vector<bool> const& a, std::vector<bool> const& b) {
  const int width = 600;
  const int height = static_cast<int>(a.size()) / width;
  auto unmatched = [&](std::vector<bool> const& p, std::vector<bool> const& q) {
    long long n = 0;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        bool found = false;
        for (int dy = -1; dy <= 1 && !found; ++dy)
          for (int dx = -1; dx <= 1 && !found; ++dx) {
            const int yy = y + dy, xx = x + dx;
            found = yy >= 0 && yy < height && xx >= 0 && xx < width &&
                    q[size_t(yy) * width + xx] == p[size_t(y) * width + x];
          }
        n += !found;
      }
    return n;
  };
  long long darkA = 0;
  for (bool dark : a) darkA += dark;
  return {unmatched(a, b) + unmatched(b, a), darkA};
}

// The bytes of a small GDSII library, record by record.
class CGdsiiBytes {
 public:
  CGdsiiBytes() {
    Record(0x00, 2, 2);
    Put16(600);
    Date(0x01);
    Name(0x02, "LIB");
    // UNITS 0.001 and 1e-9 as excess-64 reals.
    Record(0x03, 5, 16);
    bytes += std::string("\x3e\x41\x89\x37\x4b\xc6\xa7\xf0\x39\x44\xb8\x2f\xa0\x9b\x5a\x54", 16);
  }
  void BeginStructure(std::string const& name) {
    Date(0x05);
    Name(0x06, name);
  }
  void EndStructure() { Record(0x07, 0, 0); }
  // A square of the side on layer 1 with its corner at (x, y).
  void Square(long long x, long long y, long long side = 10) {
    Record(0x08, 0, 0);
    Record(0x0d, 2, 2);
    Put16(1);
    Record(0x0e, 2, 2);
    Put16(0);
    Record(0x10, 3, 40);
    for (long long v : {x, y, x + side, y, x + side, y + side, x, y + side, x, y}) Put32(v);
    Record(0x11, 0, 0);
  }
  // An SREF of the structure at (1, 0).
  void Reference(std::string const& structure) {
    Record(0x0a, 0, 0);
    Name(0x12, structure);
    Record(0x10, 3, 8);
    Put32(1);
    Put32(0);
    Record(0x11, 0, 0);
  }
  // An AREF of columns x rows of the structure at 20 steps, rotated by 30 degrees.
  void RotatedArray(std::string const& structure, int columns, int rows) {
    Record(0x0b, 0, 0);
    Name(0x12, structure);
    Record(0x1a, 1, 2);
    Put16(0);
    Record(0x1c, 5, 8);  // ANGLE 30.0
    bytes += std::string("\x42\x1e\x00\x00\x00\x00\x00\x00", 8);
    Record(0x13, 2, 4);
    Put16(columns);
    Put16(rows);
    const double c = std::cos(std::numbers::pi / 6), n = std::sin(std::numbers::pi / 6);
    Record(0x10, 3, 24);
    for (long long v : {0LL, 0LL, std::llround(20.0 * columns * c), std::llround(20.0 * columns * n),
                        std::llround(-20.0 * rows * n), std::llround(20.0 * rows * c)})
      Put32(v);
    Record(0x11, 0, 0);
  }
  std::string End() {
    Record(0x04, 0, 0);
    return bytes;
  }

 private:
  void Put16(int v) {
    bytes += static_cast<char>((v >> 8) & 0xff);
    bytes += static_cast<char>(v & 0xff);
  }
  void Put32(long long v) {
    for (int shift = 24; shift >= 0; shift -= 8) bytes += static_cast<char>((v >> shift) & 0xff);
  }
  void Record(int type, int dataType, int length) {
    Put16(4 + length);
    bytes += static_cast<char>(type);
    bytes += static_cast<char>(dataType);
  }
  void Date(int type) {
    Record(type, 2, 24);
    for (int v : {2026, 1, 1, 0, 0, 0, 2026, 1, 1, 0, 0, 0}) Put16(v);
  }
  void Name(int type, std::string text) {
    if (text.size() % 2 != 0) text += '\0';
    Record(type, 6, static_cast<int>(text.size()));
    bytes += text;
  }
  std::string bytes;
};

// TOP places the square C0 by one rotated AREF of columns x rows.
std::string RotatedArrayLibrary(int columns, int rows) {
  CGdsiiBytes gds;
  gds.BeginStructure("C0");
  gds.Square(0, 0);
  gds.EndStructure();
  gds.BeginStructure("TOP");
  gds.RotatedArray("C0", columns, rows);
  gds.EndStructure();
  return gds.End();
}

// S0 places S1, which places S2, ... down to S(n-1), which holds a square.
std::string ChainLibrary(int n) {
  CGdsiiBytes gds;
  for (int i = 0; i + 1 < n; ++i) {
    gds.BeginStructure("S" + std::to_string(i));
    gds.Reference("S" + std::to_string(i + 1));
    gds.EndStructure();
  }
  gds.BeginStructure("S" + std::to_string(n - 1));
  gds.Square(0, 0);
  gds.EndStructure();
  return gds.End();
}

// TOP holds two squares of 1 mm, 5 mm apart.
std::string TwoSquaresLibrary() {
  CGdsiiBytes gds;
  gds.BeginStructure("TOP");
  gds.Square(0, 0, 1000000);
  gds.Square(5000000, 0, 1000000);
  gds.EndStructure();
  return gds.End();
}

// t10.gds as KLayout measures it, µm² per layer.
const std::map<std::string, double> kT10Areas = {
    {"1", 53.12},  {"2", 39.9},     {"3", 26.626}, {"4", 5.808},
    {"5", 0.968},  {"6", 38.0016},  {"7", 2.6875}, {"8", 57.92},
};

// The layers with an area (layers of texts only have none) against the expected ones.
void ExpectAreas(std::map<std::string, double> got, std::map<std::string, double> const& want) {
  std::erase_if(got, [](auto const& entry) { return entry.second == 0; });
  ASSERT_EQ(got.size(), want.size());
  for (auto const& [layer, area] : want) {
    ASSERT_EQ(got.count(layer), 1u) << layer;
    EXPECT_NEAR(got.at(layer), area, area * 1e-6) << layer;
  }
}

// Answers the format question of a Gerber file with its first candidate, detecting the rest.
class CFirstCandidate : public CVORNFileFormatQuestion {
 public:
  void Ask(wxWindow*, int, enumFileLoaderType const*, bool, bool, int& choice,
           enumCoordsZeroFormat& zeroFormat, enumLengthUnit& lengthUnit) override {
    choice = 0;
    zeroFormat = CoordsZeroFormatDetect;
    lengthUnit = LengthUnitDetect;
  }
};

// Records the export calls a conversion to a picture or to PostScript makes.
struct SExportLog {
  int calls = 0;
  CVORNChildCanvas* canvas = nullptr;
  CVORNBaseApplicationInterface* document = nullptr;
  int kind = 0;
  wxString name;
  bool postScript = false;
};

class CConvertWindowTest : public COpenTest {
 protected:
  void SetUp() override {
    COpenTest::SetUp();
    if (!HaveCorpus()) GTEST_SKIP() << "no shared corpus";
    ASSERT_NE(StartOnWholeFiles(), nullptr);
    VORNServiceRegistry().SetFileFormatQuestion(&question);
    frame->SetSize(0, 0, 1200, 900);
    out = home / "out";
    fs::create_directories(out);
  }
  void TearDown() override {
    VORNServiceRegistry().SetSavePicture(nullptr);
    VORNServiceRegistry().SetSavePostScript(nullptr);
    COpenTest::TearDown();
    VORNServiceRegistry().SetFileFormatQuestion(nullptr);
  }

  // Opens the file and the view's convert window (1330), pumped until its rules have run.
  CVORNConvertDialog* OpenConvert(std::string const& corpusFile) {
    return OpenConvertPath(CorpusFile(corpusFile));
  }
  CVORNConvertDialog* OpenConvertPath(wxString const& path) {
    if (!OpenByCommand({path}, Windows().size() + 1)) return nullptr;
    view = Windows().back()->GetCanvas();
    if (view == nullptr || !WaitUntilShown(view)) return nullptr;
    return AskConvert();
  }
  CVORNConvertDialog* AskConvert() {
    PostCommandTo(frame, 1330);
    CVORNConvertDialog* dialog = nullptr;
    Pump([&] {
      dialog = dynamic_cast<CVORNConvertDialog*>(view->GetTool());
      return dialog != nullptr && dialog->IsShown();
    });
    quillon_test::PumpFor(std::chrono::milliseconds(30));
    return dialog;
  }
  // Chooses the format entry as the user does: the selection, then its event.
  void ChooseFormat(CVORNConvertDialog* dialog, int format) {
    dialog->GetFormatChoice()->SetSelection(format);
    wxCommandEvent event(wxEVT_COMBOBOX, CVORNConvertDialog::kFormatId);
    dialog->GetEventHandler()->ProcessEvent(event);
  }
  void Click(wxWindow* window, int id, wxEventType type = wxEVT_BUTTON) {
    wxCommandEvent event(type, id);
    event.SetEventObject(window);
    window->GetEventHandler()->ProcessEvent(event);
  }
  // Ticks a check box of the window as a click does.
  void Tick(CVORNConvertDialog* dialog, wxString const& label, bool on) {
    wxCheckBox* box = FindBox(dialog, label);
    ASSERT_NE(box, nullptr) << label;
    box->SetValue(on);
    wxCommandEvent event(wxEVT_CHECKBOX, box->GetId());
    event.SetInt(on);
    event.SetEventObject(box);
    box->GetEventHandler()->ProcessEvent(event);
  }
  static wxCheckBox* FindBox(wxWindow* root, wxString const& label) {
    for (wxWindow* child : root->GetChildren()) {
      if (auto* box = dynamic_cast<wxCheckBox*>(child); box != nullptr && box->GetLabel() == label)
        return box;
      if (wxCheckBox* inner = FindBox(child, label)) return inner;
    }
    return nullptr;
  }
  // "Save File" with the chooser answering path (or cancelling), pumped until the window went.
  bool SaveAs(CVORNConvertDialog* dialog, wxString const& path, bool accept = true,
              int filterIndex = 0) {
    chooser->answer.clear();
    chooser->answer.Add(path);
    chooser->accept = accept;
    chooser->answerFilterIndex = filterIndex;
    Click(dialog, CVORNConvertDialog::kSaveId);
    return Pump([&] { return view->GetTool() == nullptr; });
  }
  ::testing::AssertionResult RulesHold(CVORNConvertDialog* dialog) {
    const SVORNConvertChoices c = dialog->GetChoices();
    const std::string got = Letters(dialog->GetEnabledStates());
    SVORNConvertEnabled rules = VORNConvertEnabled(c.format, view->GetFileType(), c.booleanUnion);
    // The remap box of the layer panel is enabled while remapping is allowed and the filter
    // ticked.
    rules.remap = rules.remap && c.layerFilter;
    const std::string want = Letters(rules);
    if (got == want) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "enabled " << got << ", the rules " << want;
  }
  // The enabled controls as letters, '.' for a disabled one.
  static std::string Letters(SVORNConvertEnabled const& e) {
    std::string s;
    for (bool on : {e.compression, e.layerFilter, e.remap, e.structureFilter, e.createPolygons,
                    e.circles, e.connect, e.disconnect, e.flatten, e.extraPoint, e.noZ,
                    e.booleanUnion, e.noText, e.arcResolution, e.stepRepeat, e.squares})
      s += on ? 'x' : '.';
    return s;
  }

  CVORNChildCanvas* view = nullptr;
  fs::path out;
  CFirstCandidate question;
};

TEST_F(CConvertWindowTest, OpensWithTheRulesAndIsRaisedAgain) {
  CVORNConvertDialog* dialog = OpenConvert("klayout/gds/t10.gds");
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->GetTitle().StartsWith("Convert the file - ["));
  EXPECT_TRUE(dialog->GetTitle().EndsWith("t10.gds]")) << dialog->GetTitle();
  EXPECT_TRUE(RulesHold(dialog));
  // GDSII to DXF: circles, connect and union grey.
  EXPECT_FALSE(dialog->GetEnabledStates().circles);
  EXPECT_FALSE(dialog->GetEnabledStates().booleanUnion);

  ChooseFormat(dialog, VORN_CONVERT_TO_GDSII);
  EXPECT_TRUE(RulesHold(dialog));
  // Remapping is allowed; its box waits for the layer filter.
  EXPECT_FALSE(dialog->GetEnabledStates().remap);
  dialog->GetLayersPanel()->SetFilter(true);
  ChooseFormat(dialog, VORN_CONVERT_TO_GDSII);
  EXPECT_TRUE(dialog->GetEnabledStates().remap);
  EXPECT_TRUE(RulesHold(dialog));
  EXPECT_TRUE(dialog->GetEnabledStates().noText);
  // The arc number stays grey until its box is ticked.
  EXPECT_FALSE(dialog->GetArcControl()->GetSpinControl()->IsEnabled());
  ChooseFormat(dialog, VORN_CONVERT_TO_EXCELLON);
  EXPECT_TRUE(dialog->GetEnabledStates().squares);

  // Asked again: the same window with its choices.
  EXPECT_EQ(AskConvert(), dialog);
  EXPECT_EQ(dialog->GetFormatChoice()->GetSelection(), VORN_CONVERT_TO_EXCELLON);

  // From the keyboard: Enter saves, Escape closes as Cancel does.
  auto* enter = dynamic_cast<wxButton*>(dialog->GetDefaultItem());
  ASSERT_NE(enter, nullptr);
  EXPECT_EQ(enter->GetId(), CVORNConvertDialog::kSaveId);
  EXPECT_EQ(dialog->GetEscapeId(), 1201);

  // Cancel closes it and the view forgets it.
  Click(dialog, 1201);
  EXPECT_TRUE(Pump([&] { return view->GetTool() == nullptr; }));
  // The close box too.
  dialog = AskConvert();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->GetFormatChoice()->GetSelection(), 0);
  dialog->Close();
  EXPECT_TRUE(Pump([&] { return view->GetTool() == nullptr; }));
}

TEST_F(CConvertWindowTest, GerberUnionGreysAndPictureEmptiesTheLayers) {
  CVORNConvertDialog* dialog = OpenConvert("tracespace/boards/clockblock/clockblock-F_Cu.gbr");
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(RulesHold(dialog));
  SVORNConvertEnabled e = dialog->GetEnabledStates();
  EXPECT_TRUE(e.booleanUnion && e.connect && e.circles);
  EXPECT_FALSE(e.disconnect);
  Tick(dialog, "Perform Boolean UNION", true);
  quillon_test::PumpFor(std::chrono::milliseconds(30));
  e = dialog->GetEnabledStates();
  EXPECT_FALSE(e.createPolygons || e.circles || e.flatten);
  EXPECT_TRUE(RulesHold(dialog));
  // Connect takes over: union cleared, the three boxes back.
  Tick(dialog, "Connect consecutive lines into polylines where possible", true);
  quillon_test::PumpFor(std::chrono::milliseconds(30));
  EXPECT_FALSE(dialog->GetChoices().booleanUnion);
  e = dialog->GetEnabledStates();
  EXPECT_TRUE(e.createPolygons && e.circles && e.flatten);

  dialog->GetLayersPanel()->SetFilter(true);
  ChooseFormat(dialog, VORN_CONVERT_TO_DXF);
  EXPECT_GT(dialog->GetLayersPanel()->GetList()->GetCount(), 0u);
  ChooseFormat(dialog, VORN_CONVERT_TO_PICTURE);
  EXPECT_EQ(dialog->GetLayersPanel()->GetList()->GetCount(), 0u);
  EXPECT_TRUE(RulesHold(dialog));
  EXPECT_FALSE(dialog->GetEnabledStates().layerFilter);
  EXPECT_FALSE(dialog->GetEnabledStates().structureFilter);
  ChooseFormat(dialog, VORN_CONVERT_TO_EXCELLON);
  EXPECT_FALSE(dialog->GetEnabledStates().squares);
}

TEST_F(CConvertWindowTest, EveryHelpButtonOpensItsTopic) {
  CVORNConvertDialog* dialog = OpenConvert("klayout/gds/t10.gds");
  ASSERT_NE(dialog, nullptr);
  const SVORNConvertChoices before = dialog->GetChoices();
  for (int id : {1340, 1341, 1342, 1343, 1344, 1345, 1346, 1348, 1349, 1354, 1355, 1356}) {
    SCOPED_TRACE(id);
    wxWindow* button = wxWindow::FindWindowById(id, dialog);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->GetLabel(), "?");
    wxString shown;
    wxTEST_DIALOG(Click(dialog, id), CExpectDo<CVORNSimpleHelpDialog>([&](CVORNSimpleHelpDialog* help) {
                    shown = help->GetTextControl()->GetValue();
                    return wxID_OK;
                  }));
    CVORNSimpleHelpDialog expected(dialog, id - 1339);
    EXPECT_EQ(shown, expected.GetTextControl()->GetValue());
    EXPECT_FALSE(shown.empty());
  }
  EXPECT_EQ(dialog->GetChoices().format, before.format);
  EXPECT_EQ(view->GetTool(), dialog);
}

TEST_F(CConvertWindowTest, SeveralFilesAllowOnlyPicturesAndPostScript) {
  // Two files in one window.
  ASSERT_TRUE(OpenByCommand({CorpusFile("klayout/gds/t10.gds")}, 1));
  view = Windows().back()->GetCanvas();
  ASSERT_TRUE(WaitUntilShown(view));
  ASSERT_TRUE(view->AddFile(CorpusFile("klayout/gds/EX2.gds")));
  ASSERT_TRUE(WaitUntilShown(view));
  ASSERT_GE(view->GetApplicationInterface()->GetNumFiles(), 2);
  CVORNConvertDialog* dialog = AskConvert();
  ASSERT_NE(dialog, nullptr);
  CRecordingPrompter prompter;
  ChooseFormat(dialog, VORN_CONVERT_TO_GDSII);
  const int asked = chooser->calls;
  Click(dialog, CVORNConvertDialog::kSaveId);
  ASSERT_EQ(prompter.messages.size(), 1u);
  EXPECT_EQ(prompter.messages[0].text,
            "You have several files opened in one window.\nFor now, the conversion to GDS, DXF, "
            "and Gerber is possible for one file only.");
  EXPECT_EQ(prompter.messages[0].caption, "Converting");
  EXPECT_EQ(chooser->calls, asked);
  quillon_test::PumpFor(std::chrono::milliseconds(30));
  EXPECT_EQ(view->GetTool(), dialog);
  // PostScript goes on to the file dialog.
  ChooseFormat(dialog, VORN_CONVERT_TO_POSTSCRIPT);
  EXPECT_TRUE(SaveAs(dialog, wxString::FromUTF8((out / "two").string()), false));
  EXPECT_EQ(chooser->calls, asked + 1);
  EXPECT_EQ(chooser->seenWildcard, "PostScript file(*.ps)|*.ps;*.PS");
}

TEST_F(CConvertWindowTest, CancelWritesNothingAndOkWritesTheFile) {
  CVORNConvertDialog* dialog = OpenConvert("klayout/gds/t10.gds");
  ASSERT_NE(dialog, nullptr);
  ChooseFormat(dialog, VORN_CONVERT_TO_GDSII);
  ASSERT_TRUE(SaveAs(dialog, wxString::FromUTF8((out / "cancelled").string()), false));
  EXPECT_EQ(chooser->seenMessage, "Save the converted file");
  EXPECT_EQ(chooser->seenDefaultFile, "t10_converted.gds");
  EXPECT_EQ(chooser->seenWildcard, "GDSII file(*.gds)|*.gds;*.GDS");
  EXPECT_TRUE(chooser->seenAskOverwrite);
  EXPECT_TRUE(fs::is_empty(out));

  // OK on a name without an extension: the filter's is added and the file written.
  dialog = AskConvert();
  ChooseFormat(dialog, VORN_CONVERT_TO_GDSII);
  {
    CRecordingPrompter prompter;
    ASSERT_TRUE(SaveAs(dialog, wxString::FromUTF8((out / "plain").string())));
    EXPECT_TRUE(prompter.messages.empty());
  }
  ASSERT_TRUE(fs::exists(out / "plain.gds"));
  EXPECT_EQ(ReadBytes(out / "plain.gds").substr(0, 4), std::string("\x00\x06\x00\x02", 4));

  // GZ: a gzip stream KLayout reads the same.
  dialog = AskConvert();
  ChooseFormat(dialog, VORN_CONVERT_TO_GDSII);
  dialog->GetCompressionChoice()->SetSelection(1);
  ASSERT_TRUE(SaveAs(dialog, wxString::FromUTF8((out / "packed.gds").string())));
  EXPECT_EQ(ReadBytes(out / "packed.gds").substr(0, 2), "\x1f\x8b");

  // DXF, flattened and not: LAYER_1 to LAYER_8 with the same areas.
  for (bool flatten : {false, true}) {
    SCOPED_TRACE(flatten ? "flattened" : "with blocks");
    dialog = AskConvert();
    ChooseFormat(dialog, VORN_CONVERT_TO_DXF);
    Tick(dialog, "Do not use block/structure insertions (i.e. flatten data)", flatten);
    const fs::path target = out / (flatten ? "flat.dxf" : "blocks.dxf");
    ASSERT_TRUE(SaveAs(dialog, wxString::FromUTF8(target.string())));
    ASSERT_TRUE(fs::exists(target));
  }
  if (HasEzdxf()) {
    for (char const* name : {"blocks.dxf", "flat.dxf"}) {
      SCOPED_TRACE(name);
      const std::string report = EzdxfReport(out / name);
      EXPECT_NE(report.find("readfile ok"), std::string::npos) << report;
      EXPECT_NE(report.find("audit 0"), std::string::npos) << report;
      EXPECT_EQ(report.find("\nfix "), std::string::npos) << report;
    }
  }
  if (!HasKLayout()) GTEST_SKIP() << "no KLayout to read the files back";
  const std::vector<fs::path> written = {out / "plain.gds", out / "packed.gds",
                                         out / "blocks.dxf", out / "flat.dxf"};
  const auto areas = KLayoutAreas(written);
  for (fs::path const& file : written) {
    SCOPED_TRACE(file.filename().string());
    ASSERT_EQ(areas.count(file.string()), 1u);
    ExpectAreas(areas.at(file.string()), kT10Areas);
  }
}

// A Gerber board written as Gerber, and a drill file as Excellon, draw in gerbv as their
// sources do; an existing target is replaced by the complete file.
TEST_F(CConvertWindowTest, GerberAndExcellonOutputDrawsAsTheSource) {
  if (!HasGerbv()) GTEST_SKIP() << "no gerbv";
  struct Case {
    char const* source;
    int format;
    char const* target;
  } cases[] = {
      {"tracespace/boards/clockblock/clockblock-F_Cu.gbr", VORN_CONVERT_TO_GERBER, "board.gbr"},
      {"tracespace/boards/clockblock/clockblock.drl", VORN_CONVERT_TO_EXCELLON, "holes.drl"},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.source);
    CVORNConvertDialog* dialog = OpenConvert(c.source);
    ASSERT_NE(dialog, nullptr);
    ChooseFormat(dialog, c.format);
    const fs::path target = out / c.target;
    std::ofstream(target) << "known bytes";
    wxTEST_DIALOG(ASSERT_TRUE(SaveAs(dialog, wxString::FromUTF8(target.string()))),
                  ExpectAnswer<CVORNConversionReportDialog>(wxID_OK));
    ASSERT_NE(ReadBytes(target), "known bytes");
    const std::vector<bool> source = GerbvDark(fs::path(CorpusFile(c.source).utf8_string()),
                                               out / "source.png");
    const std::vector<bool> written = GerbvDark(target, out / "written.png");
    ASSERT_FALSE(source.empty());
    ASSERT_EQ(source.size(), written.size());
    const auto [differing, dark] = Differing(source, written);
    EXPECT_GT(dark, 1000);
    EXPECT_LE(differing, std::max<long long>(100, dark / 100)) << "of " << dark;
  }
}

// The merged polygons of a file as KLayout reads it, every layer together.
struct SMerged {
  long long polygons = -1;
  double area = 0;
};
std::map<std::string, SMerged> KLayoutMerged(std::vector<fs::path> const& files) {
  std::string list;
  for (fs::path const& file : files) list += (list.empty() ? "" : ",") + file.string();
  const std::string script =
      std::string(QUILLON_SOURCE_DIR) + "/tests/app/convert/klayout_polygons.py";
  const std::string command = "QT_QPA_PLATFORM=offscreen klayout -b -rd files='" + list +
                              "' -r '" + script + "' 2>/dev/null";
  std::map<std::string, SMerged> merged;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return merged;
  char line[1024];
  std::string current;
  while (std::fgets(line, sizeof line, pipe) != nullptr) {
    std::istringstream in(line);
    std::string word;
    in >> word;
    if (word == "file") in >> current;
    if (word == "polygons") in >> merged[current].polygons;
    if (word == "area") in >> merged[current].area;
  }
  pclose(pipe);
  return merged;
}

// The POLYLINE entities of a DXF file.
size_t CountPolylines(std::string const& dxf) {
  size_t n = 0;
  for (size_t at = dxf.find("\nPOLYLINE"); at != std::string::npos; at = dxf.find("\nPOLYLINE", at + 1))
    ++n;
  return n;
}

// The Gerber board to DXF three ways: plain, with the union and with connected lines. The
// union's report says what it left out (code 10); every way KLayout merges the same polygons
// with the same area, and connected lines write fewer polylines.
TEST_F(CConvertWindowTest, GerberToDxfPlainUnitedAndConnected) {
  if (!HasKLayout()) GTEST_SKIP() << "no KLayout";
  struct Case {
    char const* id;
    char const* box;
    char const* target;
    char const* reportLine;  // null: no report
  } cases[] = {
      {"plain", nullptr, "plain.dxf", "does not contain any entities"},
      {"union", "Perform Boolean UNION", "united.dxf", "Some entities could not be converted"},
      {"connect", "Connect consecutive lines into polylines where possible", "connected.dxf",
       nullptr},
  };
  std::vector<fs::path> files;
  std::map<std::string, size_t> polylines;
  for (auto const& c : cases) {
    SCOPED_TRACE(c.id);
    CVORNConvertDialog* dialog =
        files.empty() ? OpenConvert("tracespace/boards/clockblock/clockblock-F_Cu.gbr")
                      : AskConvert();
    ASSERT_NE(dialog, nullptr);
    ChooseFormat(dialog, VORN_CONVERT_TO_DXF);
    if (c.box != nullptr) Tick(dialog, c.box, true);
    quillon_test::PumpFor(std::chrono::milliseconds(30));
    const wxString target = wxString::FromUTF8((out / c.target).string());
    if (c.reportLine != nullptr) {
      wxString report;
      wxTEST_DIALOG(ASSERT_TRUE(SaveAs(dialog, target)),
                    CExpectDo<CVORNConversionReportDialog>([&](CVORNConversionReportDialog* shown) {
                      report = shown->GetTextControl()->GetValue();
                      return wxID_OK;
                    }));
      EXPECT_TRUE(report.Contains(c.reportLine)) << report;
    } else {
      ASSERT_TRUE(SaveAs(dialog, target));
    }
    files.push_back(out / c.target);
    polylines[c.id] = CountPolylines(ReadBytes(out / c.target));
  }
  const auto byFile = KLayoutMerged(files);
  std::map<std::string, SMerged> merged;
  for (auto const& c : cases)
    if (byFile.count((out / c.target).string()) != 0) merged[c.id] = byFile.at((out / c.target).string());
  const SMerged plain = merged["plain"];
  EXPECT_EQ(plain.polygons, 269);
  ASSERT_GT(plain.area, 0);
  for (char const* id : {"union", "connect"}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(merged[id].polygons, plain.polygons);
    EXPECT_NEAR(merged[id].area, plain.area, plain.area * 0.005);
  }
  EXPECT_LT(polylines["connect"], polylines["plain"]);
}

// Squares of a GDSII document come back from the Excellon output as drill holes when asked.
TEST_F(CConvertWindowTest, SquaresBecomeDrills) {
  const fs::path source = out / "squares.gds";
  std::ofstream(source, std::ios::binary) << TwoSquaresLibrary();
  CVORNConvertDialog* dialog = OpenConvertPath(wxString::FromUTF8(source.string()));
  ASSERT_NE(dialog, nullptr);
  std::string written[2];
  for (bool squares : {false, true}) {
    if (dialog == nullptr) dialog = AskConvert();
    ChooseFormat(dialog, VORN_CONVERT_TO_EXCELLON);
    EXPECT_TRUE(dialog->GetEnabledStates().squares);
    Tick(dialog, "Transform squares to drills", squares);
    const fs::path target = out / (squares ? "drills.drl" : "plain.drl");
    ASSERT_TRUE(SaveAs(dialog, wxString::FromUTF8(target.string())));
    dialog = nullptr;
    written[squares] = ReadBytes(target);
  }
  auto hits = [](std::string const& text) {
    int n = 0;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) n += line.rfind("X", 0) == 0;
    return n;
  };
  EXPECT_EQ(hits(written[1]), 2) << written[1];
  // A hole of the square's side (1 mm, in inches) at each centre, 0.5 mm and 5.5 mm along.
  EXPECT_NE(written[1].find("T01C0.0393"), std::string::npos) << written[1];
  EXPECT_NE(written[1].find("X000197Y000197"), std::string::npos) << written[1];
  EXPECT_NE(written[1].find("X002165Y000197"), std::string::npos) << written[1];
  EXPECT_LT(hits(written[0]), 2) << written[0];
}

// A 284-byte library that places 32,767 x 32,767 rotated squares: Gerber and Excellon output
// is refused before the first byte with the writers' reason, and an existing target keeps its
// bytes; a 100 x 100 rotated array is still written element by element.
TEST_F(CConvertWindowTest, HugeRotatedArrayIsRefusedForGerberAndExcellon) {
  const fs::path huge = out / "huge.gds";
  std::ofstream(huge, std::ios::binary) << RotatedArrayLibrary(32767, 32767);
  CVORNConvertDialog* dialog = OpenConvertPath(wxString::FromUTF8(huge.string()));
  ASSERT_NE(dialog, nullptr);
  for (int format : {VORN_CONVERT_TO_GERBER, VORN_CONVERT_TO_EXCELLON}) {
    SCOPED_TRACE(format);
    if (dialog == nullptr) dialog = AskConvert();
    ASSERT_NE(dialog, nullptr);
    ChooseFormat(dialog, format);
    const fs::path target = out / (format == VORN_CONVERT_TO_GERBER ? "huge.gbr" : "huge.drl");
    const fs::path fresh = out / (format == VORN_CONVERT_TO_GERBER ? "fresh.gbr" : "fresh.drl");
    std::ofstream(target) << "known bytes";
    for (fs::path const& path : {target, fresh}) {
      if (dialog == nullptr) dialog = AskConvert();
      ChooseFormat(dialog, format);
      CRecordingPrompter prompter;
      ASSERT_TRUE(SaveAs(dialog, wxString::FromUTF8(path.string())));
      dialog = nullptr;
      ASSERT_EQ(prompter.messages.size(), 1u);
      EXPECT_TRUE(prompter.messages[0].text.StartsWith("The converted file could not be written: "))
          << prompter.messages[0].text;
      EXPECT_TRUE(prompter.messages[0].text.Contains("limit")) << prompter.messages[0].text;
      EXPECT_EQ(prompter.messages[0].caption, "Converting");
    }
    EXPECT_EQ(ReadBytes(target), "known bytes");
    EXPECT_FALSE(fs::exists(fresh));
  }

  const fs::path small = out / "small.gds";
  std::ofstream(small, std::ios::binary) << RotatedArrayLibrary(100, 100);
  dialog = OpenConvertPath(wxString::FromUTF8(small.string()));
  ASSERT_NE(dialog, nullptr);
  ChooseFormat(dialog, VORN_CONVERT_TO_GERBER);
  CRecordingPrompter prompter;
  ASSERT_TRUE(SaveAs(dialog, wxString::FromUTF8((out / "small.gbr").string())));
  EXPECT_TRUE(prompter.messages.empty());
  // Each square a region of its own.
  const std::string written = ReadBytes(out / "small.gbr");
  size_t regions = 0;
  for (size_t at = written.find("G36*"); at != std::string::npos; at = written.find("G36*", at + 1))
    ++regions;
  EXPECT_EQ(regions, 10000u);
}

// A chain of 100,000 structures, each placing the next: GDSII and DXF with blocks are written.
// Gerber, which writes the chain's content flattened, and DXF flattened are refused with the
// failure message, deeper than their writers follow, and keep an existing target: the Gerber
// save once wrote the file without the chain's square and answered success.
TEST_F(CConvertWindowTest, DeepChainIsRefusedFlattenedToDxfAndToGerber) {
  const fs::path source = out / "chain.gds";
  std::ofstream(source, std::ios::binary) << ChainLibrary(100000);
  CVORNConvertDialog* dialog = OpenConvertPath(wxString::FromUTF8(source.string()));
  ASSERT_NE(dialog, nullptr);
  {
    CRecordingPrompter prompter;
    ChooseFormat(dialog, VORN_CONVERT_TO_GDSII);
    ASSERT_TRUE(SaveAs(dialog, wxString::FromUTF8((out / "chain_converted.gds").string())));
    EXPECT_TRUE(prompter.messages.empty());
    EXPECT_TRUE(fs::exists(out / "chain_converted.gds"));
  }
  struct Case {
    char const* id;
    int format;
    bool flatten;
    char const* target;
    bool written;
    char const* why;
  } cases[] = {
      {"DXF with blocks", VORN_CONVERT_TO_DXF, false, "blocks.dxf", true, ""},
      {"Gerber", VORN_CONVERT_TO_GERBER, false, "chain.gbr", false,
       ": the hierarchy is nested more than 1024 levels deep"},
      {"DXF flattened", VORN_CONVERT_TO_DXF, true, "flat.dxf", false, ""},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.id);
    const fs::path target = out / c.target;
    std::ofstream(target) << "known bytes";
    if (c.flatten) {
      // Deeper than the DXF writer flattens; a short chain reaches its refusal at once.
      const fs::path shorter = out / "short_chain.gds";
      std::ofstream(shorter, std::ios::binary) << ChainLibrary(300);
      ASSERT_NE(OpenConvertPath(wxString::FromUTF8(shorter.string())), nullptr);
    }
    dialog = AskConvert();
    ASSERT_NE(dialog, nullptr);
    ChooseFormat(dialog, c.format);
    if (c.format == VORN_CONVERT_TO_DXF)
      Tick(dialog, "Do not use block/structure insertions (i.e. flatten data)", c.flatten);
    CRecordingPrompter prompter;
    ASSERT_TRUE(SaveAs(dialog, wxString::FromUTF8(target.string())));
    if (c.written) {
      EXPECT_TRUE(prompter.messages.empty());
      EXPECT_NE(ReadBytes(target), "known bytes");
    } else {
      ASSERT_EQ(prompter.messages.size(), 1u);
      EXPECT_EQ(prompter.messages[0].text,
                std::string("The converted file could not be written") + c.why +
                    ".\nAn existing file of that name has not been changed.");
      EXPECT_EQ(ReadBytes(target), "known bytes");
    }
  }
}

// The union's pre-check over a document that places more than 2,000,000 entities: refused
// before anything is written, with its message.
TEST_F(CConvertWindowTest, UnionOverTooManyEntitiesIsRefused) {
  const fs::path huge = out / "huge.gds";
  std::ofstream(huge, std::ios::binary) << RotatedArrayLibrary(32767, 32767);
  CVORNConvertDialog* dialog = OpenConvertPath(wxString::FromUTF8(huge.string()));
  ASSERT_NE(dialog, nullptr);
  ChooseFormat(dialog, VORN_CONVERT_TO_DXF);
  // The window offers the union for Gerber sources only: the record comes straight to the main
  // frame's SaveConverted, as another caller's would.
  SDllSaveOptions record;
  record.sourceInterface = view->GetApplicationInterface();
  record.outputFileType = FileLoaderTypeDXFAscii;
  record.booleanUnion = true;
  const std::string name = (out / "united.dxf").string();
  std::vector<char> bytes(name.begin(), name.end());
  bytes.push_back('\0');
  record.fileName = bytes.data();
  CRecordingPrompter prompter;
  bool proceed = true;
  EXPECT_FALSE(frame->SaveConverted(proceed, &record, dialog));
  ASSERT_EQ(prompter.messages.size(), 1u);
  EXPECT_EQ(prompter.messages[0].text,
            "The document places 1073676289 entities: too many for the Boolean UNION or the "
            "connection of lines (at most 2000000).\nNothing has been written.");
  EXPECT_FALSE(fs::exists(out / "united.dxf"));
}

// The corpus SRAM macro united into DXF, the record straight to the main frame's SaveConverted
// (the window offers the union for Gerber sources only): the save answers false, since texts
// have no polygon form, and writes the whole file; KLayout's merged area of each layer equals
// the SRAM's own in the peer's statistics within 0.01 %.
TEST_F(CConvertWindowTest, SramUnitedIntoDxfKeepsTheAreaOfEveryLayer) {
  if (!HasKLayout()) GTEST_SKIP() << "no KLayout";
  const std::string file = "gf180mcu/gf180mcu_fd_ip_sram__sram512x8m8wm1.gds";
  // The peer's merged area per layer number (the DXF layers are named by it), in µm².
  std::map<std::string, double> want;
  {
    std::ifstream tsv(Corpus() + "/peer-oracles/klayout-0.28.5_layout_stats.tsv");
    std::string line;
    while (std::getline(tsv, line)) {
      std::vector<std::string> cells;
      std::stringstream row(line);
      for (std::string cell; std::getline(row, cell, '\t');) cells.push_back(cell);
      if (cells.size() < 11 || cells[0] != file || cells[7].empty() || cells[7] == "*") continue;
      const double area = std::atof(cells[10].c_str());
      if (area > 0) want[cells[7].substr(0, cells[7].find('/'))] += area;
    }
  }
  ASSERT_FALSE(want.empty());
  CVORNConvertDialog* dialog = OpenConvert(file);
  ASSERT_NE(dialog, nullptr);
  // The record as the window's filler makes it for DXF, the units the document's.
  SDllSaveOptions record;
  record.sourceInterface = view->GetApplicationInterface();
  record.sourceFileType = FileLoaderTypeGDSIIBinary;
  record.outputFileType = FileLoaderTypeDXFAscii;
  record.userUnit = record.sourceInterface->GetUnit(VORNUnitUser);
  record.metersPerUnit = record.sourceInterface->GetUnit(VORNUnitMetersPerUnit);
  record.booleanUnion = true;
  const fs::path target = out / "sram_united.dxf";
  const std::string name = target.string();
  std::vector<char> bytes(name.begin(), name.end());
  bytes.push_back('\0');
  record.fileName = bytes.data();
  bool proceed = false;  // not interactive: no report
  EXPECT_FALSE(frame->SaveConverted(proceed, &record, dialog));
  ASSERT_TRUE(fs::exists(target));
  const LayerAreas got = KLayoutAreas({target})[name];
  for (auto const& [layer, area] : want) {
    const auto it = got.find(layer);
    ASSERT_NE(it, got.end()) << layer;
    EXPECT_NEAR(it->second, area, area * 1e-4) << layer;
  }
}

// A library of a million empty structures converted through the window: the report is shown
// with its first 1,000 problem lines and the count of the rest, and the file is written.
TEST_F(CConvertWindowTest, AMillionEmptyStructuresKeepTheReportBounded) {
  // Outside the sanitizer build: its instrumented load of the file is slow and adds nothing to
  // the bounded report.
  if (kSanitized) GTEST_SKIP() << "sanitizer build";
  CGdsiiBytes gds;
  for (int i = 0; i < 1000000; ++i) {
    gds.BeginStructure("E" + std::to_string(i));
    gds.EndStructure();
  }
  const fs::path source = out / "empty.gds";
  std::ofstream(source, std::ios::binary) << gds.End();
  CVORNConvertDialog* dialog = OpenConvertPath(wxString::FromUTF8(source.string()));
  ASSERT_NE(dialog, nullptr);
  ChooseFormat(dialog, VORN_CONVERT_TO_GDSII);
  wxString report;
  wxTEST_DIALOG(
      ASSERT_TRUE(SaveAs(dialog, wxString::FromUTF8((out / "empty_converted.gds").string()))),
      CExpectDo<CVORNConversionReportDialog>([&](CVORNConversionReportDialog* shown) {
        report = shown->GetTextControl()->GetValue();
        return wxID_OK;
      }));
  size_t listed = 0;
  for (size_t at = report.find("does not contain any entities"); at != wxString::npos;
       at = report.find("does not contain any entities", at + 1))
    ++listed;
  EXPECT_EQ(listed, 1000u);
  EXPECT_TRUE(report.Contains("999000 further problems are not listed.")) << report.Right(300);
  EXPECT_TRUE(fs::exists(out / "empty_converted.gds"));
}

// GDSII with the layer filter (8/0 off), a remap of 5/0 to 9 and "Do not save text", then DXF
// with the layer filter (2/0 off) and the structure filter on one structure.
TEST_F(CConvertWindowTest, LayerFilterRemapAndStructureFilter) {
  if (!HasKLayout()) GTEST_SKIP() << "no KLayout";
  CVORNConvertDialog* dialog = OpenConvert("klayout/gds/t10.gds");
  ASSERT_NE(dialog, nullptr);
  ChooseFormat(dialog, VORN_CONVERT_TO_GDSII);
  CVORNLayersControl* layers = dialog->GetLayersPanel();
  layers->SetFilter(true);
  ChooseFormat(dialog, VORN_CONVERT_TO_GDSII);
  Tick(dialog, "Remap layers", true);
  Tick(dialog, "Do not save text", true);
  CVORNLayerFilterModel& model = layers->GetModel();
  ASSERT_EQ(layers->GetList()->GetCount(), static_cast<unsigned>(model.GetCount()));
  auto recordOf = [&](int layer, int datatype) -> CVORNLayerInfo* {
    for (int16_t i = 0; i < model.GetCount(); ++i) {
      CVORNLayerInfo* r = model.GetArray()[i];
      if (r != nullptr && r->layer == layer && r->datatype == datatype) return r;
    }
    return nullptr;
  };
  for (int16_t i = 0; i < model.GetCount(); ++i) {
    CVORNLayerInfo* r = model.GetArray()[i];
    if (r != nullptr && r->layer == 8) layers->GetList()->Check(i, false);
  }
  CVORNLayerInfo* five = recordOf(5, 0);
  ASSERT_NE(five, nullptr);
  model.GetLayerMap()[five->index] = 9;
  ASSERT_TRUE(layers->HasLayerMap());
  ASSERT_TRUE(SaveAs(dialog, wxString::FromUTF8((out / "remapped.gds").string())));
  const std::string gds = ReadBytes(out / "remapped.gds");
  // No TEXT record (length, type 0x0C, data type 0).
  bool text = false;
  for (size_t at = 0; at + 4 <= gds.size();) {
    const size_t length = (static_cast<unsigned char>(gds[at]) << 8) | static_cast<unsigned char>(gds[at + 1]);
    if (gds[at + 2] == 0x0c) text = true;
    if (length < 4) break;
    at += length;
  }
  EXPECT_FALSE(text);

  dialog = AskConvert();
  ChooseFormat(dialog, VORN_CONVERT_TO_DXF);
  layers = dialog->GetLayersPanel();
  layers->SetFilter(true);
  ChooseFormat(dialog, VORN_CONVERT_TO_DXF);
  CVORNLayerFilterModel& dxfModel = layers->GetModel();
  for (int16_t i = 0; i < dxfModel.GetCount(); ++i) {
    CVORNLayerInfo* r = dxfModel.GetArray()[i];
    if (r != nullptr && r->layer == 2) layers->GetList()->Check(i, false);
  }
  CVORNStructuresControl* structures = dialog->GetStructuresPanel();
  structures->SetFilter(true);
  ChooseFormat(dialog, VORN_CONVERT_TO_DXF);
  // The first listed structure that is not the whole file.
  ASSERT_GT(structures->CountStructures(false), 1);
  structures->SelectStructure(1);
  ASSERT_NE(structures->GetSelectedStructure(), nullptr);
  ASSERT_TRUE(SaveAs(dialog, wxString::FromUTF8((out / "part.dxf").string())));

  const auto areas = KLayoutAreas({out / "remapped.gds", out / "part.dxf"});
  ASSERT_EQ(areas.count((out / "remapped.gds").string()), 1u);
  std::map<std::string, double> want = kT10Areas;
  want.erase("8");
  want["9"] = want["5"];
  want.erase("5");
  ExpectAreas(areas.at((out / "remapped.gds").string()), want);
  ASSERT_EQ(areas.count((out / "part.dxf").string()), 1u);
  std::map<std::string, double> part = areas.at((out / "part.dxf").string());
  std::erase_if(part, [](auto const& entry) { return entry.second == 0; });
  EXPECT_EQ(part.count("2"), 0u);
  // Only the structure's content: less than the whole file on some layer.
  double partTotal = 0, wholeTotal = 0;
  for (auto const& [layer, area] : part) partTotal += area;
  for (auto const& [layer, area] : kT10Areas) if (layer != "2") wholeTotal += area;
  EXPECT_GT(partTotal, 0);
  EXPECT_LT(partTotal, wholeTotal);
}

// A window made by the toolkit's dynamic creation has no view and no document and is never
// shown.
TEST_F(CConvertWindowTest, DynamicallyCreatedWindowIsNeverShown) {
  wxObject* made = wxCreateDynamicObject("CVORNConvertDialog");
  auto* dialog = dynamic_cast<CVORNConvertDialog*>(made);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->GetCanvas(), nullptr);
  EXPECT_EQ(dialog->GetDocument(), nullptr);
  EXPECT_FALSE(dialog->UpdateOverlay(true));
  EXPECT_FALSE(dialog->ShowTool());
}

TEST_F(CConvertWindowTest, ExistingTargetIsAskedAboutAndKeptOnNo) {
  CVORNConvertDialog* dialog = OpenConvert("klayout/gds/t10.gds");
  ASSERT_NE(dialog, nullptr);
  const fs::path target = out / "kept.gds";
  std::ofstream(target) << "known bytes";
  ChooseFormat(dialog, VORN_CONVERT_TO_GDSII);
  class CNoPrompter : public CVORNPrompter {
   public:
    int Ask(wxString const& text, wxString const& caption, long style, wxWindow*) override {
      seen = text;
      seenCaption = caption;
      seenStyle = style;
      return wxNO;
    }
    wxString seen, seenCaption;
    long seenStyle = 0;
  } no;
  VORNServiceRegistry().SetPrompter(&no);
  const bool closed = SaveAs(dialog, wxString::FromUTF8((out / "kept").string()));
  VORNServiceRegistry().SetPrompter(nullptr);
  ASSERT_TRUE(closed);
  EXPECT_EQ(no.seen, "The file \"" + wxString::FromUTF8(target.string()) +
                         "\" already exists.\nDo you want to replace it?");
  EXPECT_EQ(no.seenCaption, "Save the converted file");
  EXPECT_EQ(no.seenStyle, wxYES_NO | wxICON_EXCLAMATION);
  EXPECT_EQ(ReadBytes(target), "known bytes");
}

TEST_F(CConvertWindowTest, ADirectoryTargetFailsAndStaysADirectory) {
  CVORNConvertDialog* dialog = OpenConvert("klayout/gds/t10.gds");
  ASSERT_NE(dialog, nullptr);
  const fs::path target = out / "folder.gds";
  fs::create_directories(target / "inside");
  ChooseFormat(dialog, VORN_CONVERT_TO_GDSII);
  CRecordingPrompter prompter;
  ASSERT_TRUE(SaveAs(dialog, wxString::FromUTF8(target.string())));
  ASSERT_EQ(prompter.messages.size(), 1u);
  EXPECT_EQ(prompter.messages[0].text,
            "The converted file could not be written.\nAn existing file of that name has not "
            "been changed.");
  EXPECT_EQ(prompter.messages[0].caption, "Converting");
  EXPECT_TRUE(fs::is_directory(target / "inside"));
}

TEST_F(CConvertWindowTest, EmptyStructureShowsTheReport) {
  CVORNConvertDialog* dialog = OpenConvert("klayout/gds/EX2.gds");
  ASSERT_NE(dialog, nullptr);
  ChooseFormat(dialog, VORN_CONVERT_TO_GDSII);
  wxString report;
  wxTEST_DIALOG(
      ASSERT_TRUE(SaveAs(dialog, wxString::FromUTF8((out / "ex2.gds").string()))),
      CExpectDo<CVORNConversionReportDialog>([&](CVORNConversionReportDialog* shown) {
        report = shown->GetTextControl()->GetValue();
        return wxID_OK;
      }));
  EXPECT_EQ(report,
            "Warning: The structure/block \"TOP\" does not contain any entities. All references "
            "to it are ignored.\n\nReport has been successfully completed.\n\n");
  EXPECT_TRUE(fs::exists(out / "ex2.gds"));
}

TEST_F(CConvertWindowTest, PictureAndPostScriptGoToTheExportEntries) {
  CVORNConvertDialog* dialog = OpenConvert("klayout/gds/t10.gds");
  ASSERT_NE(dialog, nullptr);
  SExportLog log;
  VORNServiceRegistry().SetSavePicture([&](CVORNChildCanvas* canvas,
                                           CVORNBaseApplicationInterface* document, bool& proceed,
                                           int kind, wxString const& name) {
    ++log.calls;
    log.canvas = canvas;
    log.document = document;
    log.kind = kind;
    log.name = name;
    return proceed;
  });
  VORNServiceRegistry().SetSavePostScript([&](CVORNChildCanvas* canvas,
                                              CVORNBaseApplicationInterface* document,
                                              bool& proceed, wxString const& name) {
    ++log.calls;
    log.postScript = true;
    log.canvas = canvas;
    log.document = document;
    log.name = name;
    return proceed;
  });
  ChooseFormat(dialog, VORN_CONVERT_TO_PICTURE);
  ASSERT_TRUE(SaveAs(dialog, wxString::FromUTF8((out / "picture").string()), true, 2));
  EXPECT_EQ(log.calls, 1);
  EXPECT_EQ(log.canvas, view);
  EXPECT_EQ(log.document, view->GetApplicationInterface());
  EXPECT_EQ(log.kind, 12);
  EXPECT_EQ(log.name, wxString::FromUTF8((out / "picture.png").string()));

  dialog = AskConvert();
  ChooseFormat(dialog, VORN_CONVERT_TO_POSTSCRIPT);
  ASSERT_TRUE(SaveAs(dialog, wxString::FromUTF8((out / "page").string())));
  EXPECT_EQ(log.calls, 2);
  EXPECT_TRUE(log.postScript);
  EXPECT_EQ(log.canvas, view);
  EXPECT_EQ(log.name, wxString::FromUTF8((out / "page.ps").string()));
  EXPECT_TRUE(fs::is_empty(out));

  // Without the entries: the failure message, nothing written.
  VORNServiceRegistry().SetSavePicture(nullptr);
  dialog = AskConvert();
  ChooseFormat(dialog, VORN_CONVERT_TO_PICTURE);
  CRecordingPrompter prompter;
  ASSERT_TRUE(SaveAs(dialog, wxString::FromUTF8((out / "none").string())));
  ASSERT_EQ(prompter.messages.size(), 1u);
  EXPECT_EQ(prompter.messages[0].caption, "Converting");
  EXPECT_TRUE(fs::is_empty(out));
}

TEST_F(CConvertWindowTest, ClosingTheDocumentWindowTakesTheConvertWindow) {
  CVORNConvertDialog* dialog = OpenConvert("klayout/gds/t10.gds");
  ASSERT_NE(dialog, nullptr);
  ChooseFormat(dialog, VORN_CONVERT_TO_GDSII);
  dialog->GetLayersPanel()->SetFilter(true);
  ChooseFormat(dialog, VORN_CONVERT_TO_GDSII);
  ASSERT_GT(dialog->GetLayersPanel()->GetList()->GetCount(), 0u);
  dialog->GetLayersPanel()->GetModel().GetLayerMap()[0] = 9;
  wxWeakRef<wxWindow> weak(dialog);
  Windows().back()->Close(true);
  EXPECT_TRUE(Pump([&] { return Windows().empty() && weak.get() == nullptr; }));
}

}  // namespace

namespace {

// Shows each message in a generic message box over its parent, modal for real, until a
// screenshot is taken; then answers OK.
class CScreenshotPrompter : public CVORNPrompter {
 public:
  explicit CScreenshotPrompter(std::string shot) : shot(std::move(shot)) {
    VORNServiceRegistry().SetPrompter(this);
  }
  ~CScreenshotPrompter() override { VORNServiceRegistry().SetPrompter(nullptr); }
  int Ask(wxString const& text, wxString const& caption, long style, wxWindow* parent) override {
    wxGenericMessageDialog box(parent, text, caption, style);
    quillon_test::CRealModalDialogs real;
    wxTimer timer;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
      taken = quillon_test::SaveScreen(QUILLON_SCREENSHOT_DIR, shot);
      box.EndModal(wxID_OK);
    });
    timer.StartOnce(400);
    box.ShowModal();
    return wxOK;
  }
  std::string shot;
  bool taken = false;
};

void Shoot(wxTopLevelWindow* window, char const* name) {
  window->Raise();
  quillon_test::PumpFor(std::chrono::milliseconds(300));
  EXPECT_TRUE(quillon_test::SaveScreen(QUILLON_SCREENSHOT_DIR, name)) << name;
}

TEST_F(CConvertWindowTest, ScreenTheWindowItsMessageAndItsReport) {
  // Over t10.gds: GDSII Binary with the layer filter, remapping and the structure filter on.
  CVORNConvertDialog* dialog = OpenConvert("klayout/gds/t10.gds");
  ASSERT_NE(dialog, nullptr);
  dialog->GetLayersPanel()->SetFilter(true);
  dialog->GetStructuresPanel()->SetFilter(true);
  ChooseFormat(dialog, VORN_CONVERT_TO_GDSII);
  Tick(dialog, "Remap layers", true);
  ChooseFormat(dialog, VORN_CONVERT_TO_GDSII);
  Shoot(dialog, "convert-window-gdsii.png");
  Click(dialog, 1201);
  ASSERT_TRUE(Pump([&] { return view->GetTool() == nullptr; }));

  // Over the Gerber board: DXF ASCII with the union, its three boxes grey.
  dialog = OpenConvert("tracespace/boards/clockblock/clockblock-F_Cu.gbr");
  ASSERT_NE(dialog, nullptr);
  ChooseFormat(dialog, VORN_CONVERT_TO_DXF);
  Tick(dialog, "Perform Boolean UNION", true);
  quillon_test::PumpFor(std::chrono::milliseconds(30));
  Shoot(dialog, "convert-window-gerber-union.png");

  // Two files in one window: the several-files message.
  ASSERT_TRUE(view->AddFile(CorpusFile("tracespace/boards/clockblock/clockblock-B_Cu.gbr")));
  ASSERT_TRUE(WaitUntilShown(view));
  {
    CScreenshotPrompter prompter("convert-several-files.png");
    Click(dialog, CVORNConvertDialog::kSaveId);
    EXPECT_TRUE(prompter.taken);
  }
  Click(dialog, 1201);
  ASSERT_TRUE(Pump([&] { return view->GetTool() == nullptr; }));

  // EX2.gds to GDSII: the report of its empty structure.
  dialog = OpenConvert("klayout/gds/EX2.gds");
  ASSERT_NE(dialog, nullptr);
  ChooseFormat(dialog, VORN_CONVERT_TO_GDSII);
  wxTEST_DIALOG(
      ASSERT_TRUE(SaveAs(dialog, wxString::FromUTF8((out / "ex2.gds").string()))),
      CExpectDo<CVORNConversionReportDialog>([&](CVORNConversionReportDialog* shown) {
        shown->Show();
        Shoot(shown, "convert-report-ex2.png");
        shown->Hide();
        return wxID_OK;
      }));
}

}  // namespace
