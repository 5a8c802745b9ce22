// The format question on the way from Open to a document: a copy of libmodelapi.so in a
// scratch directory, with the fake format libraries of the loader's tests beside it (the loader
// takes them from its own directory), bound by the frame in place of build/bin's.

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "dynlib.h"
#include "open_fixture.h"

namespace {

namespace fs = std::filesystem;

class CFormatQuestionTest : public COpenTest {
 protected:
  void SetUp() override {
    COpenTest::SetUp();
    scratch = home / "library";
    fs::create_directories(scratch);
    fs::copy_file(fs::path(dynlib::LibraryDirectory()) / "libmodelapi.so",
                  scratch / "libmodelapi.so");
    for (auto const& entry : fs::directory_iterator(FAKE_CODEC_OWN)) {
      fs::copy_file(entry.path(), scratch / entry.path().filename());
    }
    logPath = (home / "codecs.log").string();
    setenv("QUILLON_FAKE_CODEC_LOG", logPath.c_str(), 1);
    ASSERT_NE(StartWithChooser(), nullptr);
    dynlib::Free(frame->appInterfaceLibrary);
    frame->appInterfaceLibrary = dynlib::LoadAbsolute((scratch / "libmodelapi.so").c_str());
    ASSERT_NE(frame->appInterfaceLibrary, nullptr);
  }
  void TearDown() override {
    COpenTest::TearDown();
    unsetenv("QUILLON_FAKE_CODEC_LOG");
  }
  // A file the fakes read by its first line.
  wxString Write(std::string const& name, std::string const& firstLine) {
    const fs::path path = home / name;
    std::ofstream(path) << firstLine << "\n";
    return wxString::FromUTF8(path.string());
  }
  // The log's "ask" lines.
  std::vector<std::string> Asks() const {
    std::ifstream in(logPath);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
      if (line.find(" ask ") != std::string::npos) lines.push_back(line);
    }
    return lines;
  }

  fs::path scratch;
  std::string logPath;
};

int ChooseMetricTrailing(CVORNFileFormatDialog* dialog) {
  FindRadio(dialog, "Length Unit")->SetStringSelection("Metric");
  FindRadio(dialog, "Coordinate Format")->SetStringSelection("Trailing Zeros");
  return wxID_OK;
}

int AnswerMode(CVORNOpenSeveralFilesDialog* dialog, int mode) {
  FindRadio(dialog, "")->SetSelection(mode);
  return wxID_OK;
}

TEST_F(CFormatQuestionTest, OneFileAsksTheUser) {
  bool opened = false;
  wxTEST_DIALOG(opened = OpenByCommand({Write("a.gbr", "gerber:type=2:ask")}, 1),
                CAnswer<CVORNFileFormatDialog>(ChooseMetricTrailing));
  EXPECT_TRUE(opened);
  EXPECT_EQ(Asks(), std::vector<std::string>{"gerber ask choice=0 unit=3 zeros=3"});
  EXPECT_EQ(Windows()[0]->GetFileType(), 2);
}

TEST_F(CFormatQuestionTest, SeveralFilesAskNothing) {
  const std::vector<wxString> files = {Write("a.gbr", "gerber:type=2:ask"),
                                       Write("b.gbr", "gerber:type=2:ask"),
                                       Write("c.gbr", "gerber:type=2:ask")};
  for (int mode : {0, 1}) {
    SCOPED_TRACE(mode);
    fs::remove(logPath);
    const size_t before = Windows().size();
    bool opened = false;
    wxTEST_DIALOG(opened = OpenByCommand(files, before + (mode == 0 ? 3 : 1)),
                  CAnswer<CVORNOpenSeveralFilesDialog>(
                      [mode](CVORNOpenSeveralFilesDialog* d) { return AnswerMode(d, mode); }));
    EXPECT_TRUE(opened);
    EXPECT_EQ(Asks(), std::vector<std::string>(3, "gerber ask no answer"));
    EXPECT_TRUE(frame->questionsAllowed);
  }
}

// The codecs report each file's type while a group loads; the window active then keeps its own.
TEST_F(CFormatQuestionTest, AGroupLeavesTheActiveWindowsTypeAlone) {
  ASSERT_TRUE(OpenByCommand({Write("first.gds", "gdsii:type=1")}, 1));
  CVORNChildFrame* gdsii = Windows()[0];
  ASSERT_EQ(gdsii->GetFileType(), 1);
  bool opened = false;
  wxTEST_DIALOG(opened = OpenByCommand({Write("a.gbr", "gerber:type=2"),
                                        Write("b.gbr", "gerber:type=2")},
                                       2),
                CAnswer<CVORNOpenSeveralFilesDialog>(
                    [](CVORNOpenSeveralFilesDialog* d) { return AnswerMode(d, 1); }));
  ASSERT_TRUE(opened);
  EXPECT_EQ(gdsii->GetFileType(), 1);
  EXPECT_EQ(Windows()[1]->GetFileType(), 2);
}

}  // namespace
