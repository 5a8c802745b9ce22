// The layer settings of a document window: Load Layer Settings (1002) and Save Layer Settings
// (1008) through the main frame, the load's failure message, and a colour scheme taken from a
// saved file into the picture of a real GDSII document.

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "child_canvas.h"
#include "layer_settings_file.h"
#include "open_fixture.h"

namespace {

namespace fs = std::filesystem;

const SVORNColour kUnused{17, 201, 83, true};

size_t CountPixels(CVORNChildCanvas* view, SVORNColour colour) {
  CVORNRasterSurface const& image = view->GetPresentationImage();
  uint32_t const* pixels = image.Pixels();
  return size_t(std::count(pixels, pixels + size_t(image.Width()) * size_t(image.Height()),
                           colour.Pixel()));
}

std::string ReadBytes(fs::path const& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void WriteBytes(fs::path const& path, std::string const& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::vector<CVORNLayerDisplaySettings> ReadList(fs::path const& path) {
  std::vector<CVORNLayerDisplaySettings> list;
  CVORNLayerSettingsFile file(wxString(path.string()));
  EXPECT_TRUE(file.Read(list)) << path;
  return list;
}

std::vector<CVORNLayerDisplaySettings> ViewList(CVORNChildCanvas* view) {
  std::vector<CVORNLayerDisplaySettings> list;
  EXPECT_TRUE(view->GetLayerSettings(list));
  return list;
}

// What a load gives back of a record: the layer, colour, fill rows, visibility and (by ID)
// display name.
std::string Shown(CVORNLayerDisplaySettings const& r) {
  std::ostringstream out;
  out << r.keyType << ":" << r.layerKey << ":" << r.fileId << ":" << r.dataType << " "
      << int(r.colour.r) << "," << int(r.colour.g) << "," << int(r.colour.b) << " ";
  for (uint8_t row : r.brush.rows) out << int(row) << ".";
  out << " " << r.visible;
  if (r.keyType == CVORNLayerDisplaySettings::kByNumber) out << " [" << r.displayName << "]";
  return out.str();
}

// Takes the most probable format of a doubtful file (a Gerber file is asked about), while it is
// the registry's question.
class CFirstFormat : public CVORNFileFormatQuestion {
 public:
  CFirstFormat() : previous(VORNServiceRegistry().GetFileFormatQuestion()) {
    VORNServiceRegistry().SetFileFormatQuestion(this);
  }
  ~CFirstFormat() override { VORNServiceRegistry().SetFileFormatQuestion(previous); }
  CFirstFormat(CFirstFormat const&) = delete;
  CFirstFormat& operator=(CFirstFormat const&) = delete;
  void Ask(wxWindow*, int, enumFileLoaderType const*, bool, bool, int& choice,
           enumCoordsZeroFormat&, enumLengthUnit&) override {
    choice = 0;
  }

 private:
  CVORNFileFormatQuestion* previous;
};

class CLayerSettingsTest : public COpenTest {
 protected:
  void SetUp() override {
    COpenTest::SetUp();
    if (!HaveCorpus()) GTEST_SKIP() << "no shared corpus";
    ASSERT_NE(StartOnWholeFiles(), nullptr);
    frame->SetSize(0, 0, 1200, 900);
    dir = fs::temp_directory_path() /
          ("quillon-lsm-" + std::to_string(::getpid()) + "-" +
           testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    frame->lastFilePath = wxString(dir.string());
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(dir, ignored);
    COpenTest::TearDown();
  }
  // Opens the corpus file into a new window and waits for its first picture.
  CVORNChildFrame* OpenAndShow(std::string const& relative) {
    const size_t before = Windows().size();
    if (!OpenByCommand({CorpusFile(relative)}, before + 1)) return nullptr;
    CVORNChildFrame* window = Windows().back();
    if (!WaitUntilShown(window->GetCanvas())) return nullptr;
    return window;
  }
  // Posts the command with the chooser's answer (none: Cancel) and pumps until it was asked.
  bool RunWithAnswer(int command, fs::path const& answer) {
    chooser->answer.clear();
    chooser->accept = !answer.empty();
    if (!answer.empty()) chooser->answer.Add(wxString(answer.string()));
    const int before = chooser->calls;
    PostCommandTo(frame, command);
    const bool asked = Pump([&] { return chooser->calls > before; });
    quillon_test::PumpFor(std::chrono::milliseconds(20));
    return asked;
  }

  fs::path dir;
  CRecordingPrompter prompter;
};

// Both commands ask the chooser with their title, the last folder, "<title stem>.lsm" and their
// filters; Cancel writes nothing, changes nothing and shows nothing.
TEST_F(CLayerSettingsTest, ChooserQuestionsAndCancel) {
  CVORNChildFrame* window = OpenAndShow("klayout/gds/t10.gds");
  ASSERT_NE(window, nullptr);
  CVORNChildCanvas* view = window->GetCanvas();
  const std::vector<CVORNLayerDisplaySettings> before = ViewList(view);
  const int renders = view->GetRenderCount();
  // The folder the open left.
  const wxString folder = frame->lastFilePath;
  struct SRow {
    int command;
    char const* title;
    char const* wildcard;
    bool save;
  } const rows[] = {
      {1002, "Load layer settings", kLayerSettingsWildcard, false},
      {1008, "Save layer settings", kLayerSettingsSaveWildcard, true},
  };
  for (SRow const& row : rows) {
    SCOPED_TRACE(row.title);
    ASSERT_TRUE(RunWithAnswer(row.command, {}));
    EXPECT_EQ(chooser->seenMessage, row.title);
    EXPECT_EQ(chooser->seenDirectory, folder);
    EXPECT_EQ(chooser->seenDefaultFile, "t10.lsm");
    EXPECT_EQ(chooser->seenWildcard, row.wildcard);
    EXPECT_EQ(chooser->seenSave, row.save);
    if (row.save) {
      EXPECT_TRUE(chooser->seenAskOverwrite);
    }
    EXPECT_EQ(chooser->seenParent, window);
  }
  EXPECT_EQ(kLayerSettingsWildcard, std::string("Layer settings file(*.lsm)|*.lsm;*.LSM|Any file (*.*)|*"));
  EXPECT_EQ(kLayerSettingsSaveWildcard, std::string("Layer settings file(*.lsm)|*.lsm;*.LSM"));
  EXPECT_TRUE(fs::is_empty(dir));
  EXPECT_TRUE(prompter.messages.empty());
  EXPECT_EQ(frame->lastFilePath, folder);
  EXPECT_FALSE(view->GetRedrawRequest());
  EXPECT_EQ(view->GetRenderCount(), renders);
  std::vector<std::string> a, b;
  for (auto const& r : before) a.push_back(Shown(r));
  for (auto const& r : ViewList(view)) b.push_back(Shown(r));
  EXPECT_EQ(a, b);
}

// Save writes one record per layer identity; after every layer was changed, loading the saved
// file gives each layer its saved colour, fill, visibility and display name back. A name typed
// without an extension gets ".lsm".
TEST_F(CLayerSettingsTest, SaveThenLoadRestoresEveryLayer) {
  CVORNChildFrame* window = OpenAndShow("klayout/gds/t10.gds");
  ASSERT_NE(window, nullptr);
  CVORNChildCanvas* view = window->GetCanvas();
  const wxString folder = frame->lastFilePath;
  // The folder's dot does not count.
  fs::create_directories(dir / "v1.2");
  const fs::path scheme = dir / "v1.2" / "scheme.lsm";
  ASSERT_TRUE(RunWithAnswer(1008, dir / "v1.2" / "scheme"));
  EXPECT_TRUE(prompter.messages.empty());
  ASSERT_TRUE(fs::exists(scheme));
  EXPECT_FALSE(fs::exists(dir / "v1.2" / "scheme"));
  // A name with a dot is taken as it is.
  ASSERT_TRUE(RunWithAnswer(1008, dir / "v1.2" / "scheme.txt"));
  EXPECT_TRUE(fs::exists(dir / "v1.2" / "scheme.txt"));
  EXPECT_FALSE(fs::exists(dir / "v1.2" / "scheme.txt.lsm"));
  const std::vector<CVORNLayerDisplaySettings> saved = ReadList(scheme);
  const std::vector<CVORNLayerDisplaySettings> layers = ViewList(view);
  ASSERT_FALSE(layers.empty());
  std::vector<CVORNLayerDisplaySettings> merged;
  for (auto const& r : layers) {
    auto same = std::find_if(merged.begin(), merged.end(),
                             [&](auto const& m) { return SameLayer(m, r); });
    if (same == merged.end()) {
      merged.push_back(r);
    } else {
      *same = r;
    }
  }
  ASSERT_EQ(saved.size(), merged.size());
  for (size_t i = 0; i < saved.size(); ++i) EXPECT_TRUE(SameLayer(saved[i], merged[i])) << i;

  // Every layer changed.
  std::vector<CVORNLayerDisplaySettings> changed = layers;
  for (auto& r : changed) {
    r.colour = {1, 2, 3, true};
    r.brush = SVORNBrush::Stipple(r.colour, {0x81, 0, 0, 0, 0, 0, 0, 0x18});
    r.visible = !r.visible;
    r.displayName = "changed";
  }
  view->ApplyLayerSettings(changed, false, false);
  for (auto const& r : ViewList(view)) EXPECT_EQ(r.colour, (SVORNColour{1, 2, 3, true}));

  ASSERT_TRUE(WaitUntilShown(view));
  const int renders = view->GetRenderCount();
  ASSERT_TRUE(RunWithAnswer(1002, scheme));
  EXPECT_TRUE(prompter.messages.empty());
  ASSERT_TRUE(WaitUntilShown(view));
  EXPECT_GT(view->GetRenderCount(), renders);
  std::vector<std::string> expected, got;
  for (auto const& r : saved) expected.push_back(Shown(r));
  for (auto const& r : ViewList(view)) {
    auto in = std::find_if(saved.begin(), saved.end(), [&](auto const& s) { return SameLayer(s, r); });
    if (in != saved.end()) got.push_back(Shown(r));
  }
  std::sort(expected.begin(), expected.end());
  std::sort(got.begin(), got.end());
  got.erase(std::unique(got.begin(), got.end()), got.end());
  EXPECT_EQ(got, expected);
  // Neither dialog moves the folder the file dialogs start in.
  EXPECT_EQ(frame->lastFilePath, folder);
}

// A missing file, a bad header, a directory and a FIFO each show the message naming the file
// over the window, and nothing changes; a file without records, or whose records find no layer,
// shows nothing and renders anew.
TEST_F(CLayerSettingsTest, LoadFailureMessageAndHarmlessFiles) {
  CVORNChildFrame* window = OpenAndShow("klayout/gds/t10.gds");
  ASSERT_NE(window, nullptr);
  CVORNChildCanvas* view = window->GetCanvas();
  const std::string header = CVORNLayerSettingsFile::kHeaderV3;
  WriteBytes(dir / "bad.lsm", header + " \r\nEND_OF_FILE\r\n");
  WriteBytes(dir / "empty.lsm", header + "\r\nEND_OF_FILE\r\n");
  WriteBytes(dir / "elsewhere.lsm", header + "\r\nLAYER_ID=30000\r\nFILE_ID=0\r\nDATA_TYPE=0\r\n"
                                    "COLOR=17,201,83\r\nVISIBILITY=0\r\nDISPLAY_NAME=x\r\n"
                                    "END_OF_FILE\r\n");
  ASSERT_EQ(::mkfifo((dir / "fifo.lsm").c_str(), 0600), 0);
  std::vector<std::string> before;
  for (auto const& r : ViewList(view)) before.push_back(Shown(r));

  struct SRow {
    char const* name;
    bool fails;
  } const rows[] = {{"missing.lsm", true}, {"bad.lsm", true},       {"fifo.lsm", true},
                    {"", true},            {"empty.lsm", false},    {"elsewhere.lsm", false}};
  for (SRow const& row : rows) {
    SCOPED_TRACE(row.name);
    prompter.messages.clear();
    view->SetRedrawRequest(false);
    const wxString name((dir / row.name).string());
    const int renders = view->GetRenderCount();
    ASSERT_TRUE(RunWithAnswer(1002, dir / row.name));
    if (row.fails) {
      ASSERT_EQ(prompter.messages.size(), 1u);
      EXPECT_EQ(prompter.messages[0].text, LayerSettingsLoadFailure(name));
      EXPECT_EQ(prompter.messages[0].caption, "Failure");
      EXPECT_EQ(prompter.messages[0].style, wxOK | wxICON_EXCLAMATION);
      EXPECT_EQ(prompter.messages[0].parent, window);
      EXPECT_FALSE(view->GetRedrawRequest());
      EXPECT_EQ(view->GetRenderCount(), renders);
      EXPECT_FALSE(window->LoadLayerSettingsFile(name));
    } else {
      EXPECT_TRUE(prompter.messages.empty());
      ASSERT_TRUE(WaitUntilShown(view));
      EXPECT_GT(view->GetRenderCount(), renders);
      EXPECT_TRUE(window->LoadLayerSettingsFile(name));
    }
    std::vector<std::string> after;
    for (auto const& r : ViewList(view)) after.push_back(Shown(r));
    EXPECT_EQ(after, before);
    ASSERT_TRUE(WaitUntilShown(view));
  }
  // The exact text, with the blank before the first line end.
  EXPECT_EQ(LayerSettingsLoadFailure("f"),
            "Could not load the layer settings file: \nf\n\nPlease set the correct layer "
            "settings file\nor disable it in the Options dialog.");
}

// A document without layers, and a target that cannot be written, show the save's failure
// message; no file is written and an old file keeps its bytes.
TEST_F(CLayerSettingsTest, SaveFailures) {
  CVORNChildFrame* window = OpenAndShow("klayout/gds/t10.gds");
  ASSERT_NE(window, nullptr);
  fs::create_directories(dir / "target.lsm");
  struct SRow {
    fs::path target;
  } const rows[] = {{dir / "target.lsm"}, {dir / "no" / "such" / "dir.lsm"}};
  for (SRow const& row : rows) {
    SCOPED_TRACE(row.target.string());
    prompter.messages.clear();
    ASSERT_TRUE(RunWithAnswer(1008, row.target));
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_EQ(prompter.messages[0].text, "Operation was completed with errors.");
    EXPECT_EQ(prompter.messages[0].caption, "Failure");
    EXPECT_EQ(prompter.messages[0].style, wxOK | wxICON_EXCLAMATION);
    EXPECT_EQ(prompter.messages[0].parent, window);
  }
  EXPECT_TRUE(fs::is_directory(dir / "target.lsm"));
  EXPECT_FALSE(fs::exists(dir / "no"));

  // An old file stays as it was when the window's view has no layers to give.
  WriteBytes(dir / "old.lsm", "old bytes");
  CVORNChildFrame* empty = frame->CreateDocumentWindow(frame, "empty.gds");
  CVORNChildCanvas* canvas = frame->CreateCanvas(empty);
  empty->SetCanvas(canvas);
  empty->Show();
  empty->SetFileType(1);
  canvas->SetApplicationInterface(frame->CreateApplicationInterface());
  empty->Activate();
  ASSERT_TRUE(Pump([&] { return frame->GetActiveChild() == empty; }));
  prompter.messages.clear();
  ASSERT_TRUE(RunWithAnswer(1008, dir / "old.lsm"));
  ASSERT_EQ(prompter.messages.size(), 1u);
  EXPECT_EQ(prompter.messages[0].text, "Operation was completed with errors.");
  EXPECT_EQ(prompter.messages[0].parent, empty);
  EXPECT_EQ(ReadBytes(dir / "old.lsm"), "old bytes");
  prompter.messages.clear();
  ASSERT_TRUE(RunWithAnswer(1008, dir / "new.lsm"));
  EXPECT_EQ(prompter.messages.size(), 1u);
  EXPECT_FALSE(fs::exists(dir / "new.lsm"));
}

// The load reaches the window that loads, not the one that is active (right after an open the
// new tab may not be active yet).
TEST_F(CLayerSettingsTest, LoadAppliesToTheWindowThatLoads) {
  CVORNChildFrame* first = OpenAndShow("klayout/gds/t10.gds");
  ASSERT_NE(first, nullptr);
  CVORNChildFrame* second = OpenAndShow("klayout/gds/t10.gds");
  ASSERT_NE(second, nullptr);
  std::vector<CVORNLayerDisplaySettings> list = ViewList(second->GetCanvas());
  for (auto& r : list) r.colour = kUnused;
  CVORNLayerSettingsFile file(wxString((dir / "green.lsm").string()));
  ASSERT_TRUE(file.Write(list));
  ASSERT_EQ(frame->GetActiveChild(), second);
  EXPECT_TRUE(first->LoadLayerSettingsFile(wxString((dir / "green.lsm").string())));
  for (auto const& r : ViewList(first->GetCanvas())) EXPECT_EQ(r.colour, kUnused);
  for (auto const& r : ViewList(second->GetCanvas())) EXPECT_NE(r.colour, kUnused);
}

// Through the program: save t10's settings, give one layer that shows in the fitted view an
// unused colour and a solid fill in the saved file, load it: the picture holds the colour. Then
// a new window of the same file, with the file as the automatic by-ID settings, shows it from
// its first picture on.
TEST_F(CLayerSettingsTest, EndToEndColourReachesThePicture) {
  CVORNChildFrame* window = OpenAndShow("klayout/gds/t10.gds");
  ASSERT_NE(window, nullptr);
  CVORNChildCanvas* view = window->GetCanvas();
  ASSERT_TRUE(RunWithAnswer(1008, dir / "t10.lsm"));
  ASSERT_TRUE(prompter.messages.empty());
  ASSERT_EQ(CountPixels(view, kUnused), 0u);
  const std::vector<CVORNLayerDisplaySettings> saved = ReadList(dir / "t10.lsm");
  ASSERT_FALSE(saved.empty());
  const uint8_t solid[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  size_t shown = 0;
  size_t chosen = 0;
  // The first visible layer that has area in the fitted view.
  for (size_t i = 0; i < saved.size() && shown < 100; ++i) {
    if (!saved[i].visible) continue;
    std::vector<CVORNLayerDisplaySettings> edited = saved;
    edited[i].colour = kUnused;
    edited[i].brush = SVORNBrush::Stipple(kUnused, solid);
    CVORNLayerSettingsFile file(wxString((dir / "t10.lsm").string()));
    ASSERT_TRUE(file.Write(edited));
    ASSERT_TRUE(RunWithAnswer(1002, dir / "t10.lsm"));
    ASSERT_TRUE(prompter.messages.empty());
    ASSERT_TRUE(WaitUntilShown(view));
    // Each try writes every layer's saved values, so the one tried before is back as it was.
    shown = CountPixels(view, kUnused);
    chosen = i;
  }
  ASSERT_GE(shown, 100u) << "no layer of t10.gds shows in the fitted view";
  // The colour is that layer's: hidden, the colour is gone from the picture.
  {
    std::vector<CVORNLayerDisplaySettings> hidden = ReadList(dir / "t10.lsm");
    hidden[chosen].visible = false;
    CVORNLayerSettingsFile file(wxString((dir / "hidden.lsm").string()));
    ASSERT_TRUE(file.Write(hidden));
    ASSERT_TRUE(window->LoadLayerSettingsFile(wxString((dir / "hidden.lsm").string())));
    ASSERT_TRUE(WaitUntilShown(view));
    EXPECT_EQ(CountPixels(view, kUnused), 0u);
  }
  EXPECT_NE(ReadBytes(dir / "t10.lsm").find("COLOR=17,201,83\r\nBRUSH=8,8,255,255,255,255,255,"
                                            "255,255,255\r\n"),
            std::string::npos);

  window->Close(true);
  ASSERT_TRUE(Pump([&] { return Windows().empty(); }));
  frame->loadLayerSettingsAutoById = true;
  frame->layerSettingsFilenameById = wxString((dir / "t10.lsm").string());
  CVORNChildFrame* again = OpenAndShow("klayout/gds/t10.gds");
  ASSERT_NE(again, nullptr);
  EXPECT_TRUE(prompter.messages.empty());
  EXPECT_GE(CountPixels(again->GetCanvas(), kUnused), 100u);
}

// After an open the window takes the automatic settings of its kind: by ID for GDSII, by name
// for DXF and Gerber; by name alone loads nothing for GDSII. A window already open keeps its
// colours, and a missing automatic file shows the load message once per open.
TEST_F(CLayerSettingsTest, AutomaticLoadAfterOpening) {
  CFirstFormat firstFormat;
  const SVORNColour byIdColour{10, 20, 30, true};
  const SVORNColour byNameColour{40, 50, 60, true};
  struct SFile {
    char const* file;
    fs::path byId, byName;
  };
  std::vector<SFile> files = {{"klayout/gds/t10.gds", {}, {}},
                              {"synthetic/r12_all_entities.dxf", {}, {}},
                              {"synthetic/synth_g1k.gbr", {}, {}}};
  // Each file's own layers, in two colours.
  for (SFile& f : files) {
    SCOPED_TRACE(f.file);
    CVORNChildFrame* window = OpenAndShow(f.file);
    ASSERT_NE(window, nullptr);
    std::vector<CVORNLayerDisplaySettings> list = ViewList(window->GetCanvas());
    ASSERT_FALSE(list.empty());
    const std::string stem = fs::path(f.file).stem().string();
    for (auto const& [colour, path] : {std::pair{byIdColour, &f.byId}, {byNameColour, &f.byName}}) {
      for (auto& r : list) r.colour = colour;
      *path = dir / (stem + (colour == byIdColour ? ".id.lsm" : ".name.lsm"));
      CVORNLayerSettingsFile file(wxString(path->string()));
      ASSERT_TRUE(file.Write(list));
    }
    window->Close(true);
    ASSERT_TRUE(Pump([&] { return Windows().empty(); }));
  }
  struct SRow {
    size_t file;
    bool byId, byName;
    SVORNColour const* expected;  // null: the file's own colours
  } const rows[] = {
      {0, true, false, &byIdColour},  {0, false, true, nullptr},       {0, true, true, &byIdColour},
      {1, false, true, &byNameColour}, {1, true, true, &byNameColour}, {1, true, false, nullptr},
      {2, false, true, &byNameColour}, {2, true, true, &byNameColour},
  };
  for (SRow const& row : rows) {
    SFile const& f = files[row.file];
    SCOPED_TRACE(std::string(f.file) + (row.byId ? " by-ID" : "") + (row.byName ? " by-name" : ""));
    frame->loadLayerSettingsAutoById = row.byId;
    frame->layerSettingsFilenameById = wxString(f.byId.string());
    frame->loadLayerSettingsAutoByName = row.byName;
    frame->layerSettingsFilenameByName = wxString(f.byName.string());
    CVORNChildFrame* window = OpenAndShow(f.file);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(prompter.messages.empty());
    for (auto const& r : ViewList(window->GetCanvas())) {
      if (row.expected != nullptr) {
        EXPECT_EQ(r.colour, *row.expected) << r.layerKey;
      } else {
        EXPECT_NE(r.colour, byIdColour) << r.layerKey;
        EXPECT_NE(r.colour, byNameColour) << r.layerKey;
      }
    }
    window->Close(true);
    ASSERT_TRUE(Pump([&] { return Windows().empty(); }));
  }

  // A second window gets the settings; the first keeps its own.
  frame->loadLayerSettingsAutoById = false;
  frame->loadLayerSettingsAutoByName = false;
  CVORNChildFrame* first = OpenAndShow(files[0].file);
  ASSERT_NE(first, nullptr);
  frame->loadLayerSettingsAutoById = true;
  frame->layerSettingsFilenameById = wxString(files[0].byId.string());
  CVORNChildFrame* second = OpenAndShow(files[0].file);
  ASSERT_NE(second, nullptr);
  for (auto const& r : ViewList(second->GetCanvas())) EXPECT_EQ(r.colour, byIdColour);
  for (auto const& r : ViewList(first->GetCanvas())) EXPECT_NE(r.colour, byIdColour);

  // A missing automatic file: its message once for each open.
  const wxString missing((dir / "gone.lsm").string());
  frame->layerSettingsFilenameById = missing;
  for (size_t opened = 1; opened <= 2; ++opened) {
    ASSERT_NE(OpenAndShow(files[0].file), nullptr);
    ASSERT_EQ(prompter.messages.size(), opened);
    EXPECT_EQ(prompter.messages.back().text, LayerSettingsLoadFailure(missing));
    EXPECT_EQ(prompter.messages.back().parent, Windows().back());
  }
}

}  // namespace
