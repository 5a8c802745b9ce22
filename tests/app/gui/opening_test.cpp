// The roads from Open, dropped files and the recent files into document windows.

#include <wx/msgdlg.h>
#include <wx/weakref.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "child_canvas.h"
#include "application_interface.h"
#include "dynlib.h"
#include "open_fixture.h"

namespace {

// Drives the main frame from outside: tests post menu commands or drop events, let the fake
// chooser name corpus files, and then check the document windows, recent files, status bar and the
// frame's own fields. OpenByCommand pumps until the chooser was asked and the expected number of
// windows exists, so later checks see a finished command. A question that comes up on the way is
// modal, so the opening call runs inside wxTEST_DIALOG with an answer ready. The fixture also logs
// when a view is asked for its TOP structures.
const char kFeatures[] = "synthetic/features.gds";
const char kPhotonics[] = "gdspy/photonics.gds";
const char kT10[] = "klayout/gds/t10.gds";
const char kPng[] = "gerbv/golden/test-layer-mode-1.png";

// Leaves the dialog's preselected choice alone, which gives each file its own window.
int AnswerOk(CVORNOpenSeveralFilesDialog*) { return wxID_OK; }
// Choice 1 puts all the chosen files into one window.
int AnswerAllInOne(CVORNOpenSeveralFilesDialog* dialog) {
  FindRadio(dialog, "")->SetSelection(1);
  return wxID_OK;
}

// Needs the corpus and a started frame. The structure chooser set here only takes notes, so a test
// can tell for which canvases it was called and in what order.
class COpeningTest : public COpenTest {
 protected:
  void SetUp() override {
    COpenTest::SetUp();
    // The skip leaves SetUp before a frame is started, and the test body does not run.
    if (!HaveCorpus()) GTEST_SKIP() << "no shared corpus";
    ASSERT_NE(StartWithChooser(), nullptr);
    VORNServiceRegistry().SetTopStructureChooser([this](CVORNChildCanvas* canvas) {
      chooserCanvases.push_back(canvas);
      // Notes whether the canvas already had its document when the chooser was called; looking
      // after the test would not show that order.
      chooserSawDocument.push_back(canvas->GetApplicationInterface() != nullptr);
    });
  }
  std::vector<CVORNChildCanvas*> chooserCanvases;
  std::vector<bool> chooserSawDocument;
};

TEST_F(COpeningTest, OneFile) {
  ASSERT_TRUE(OpenByCommand({CorpusFile(kFeatures)}, 1));
  CVORNChildFrame* window = Windows()[0];
  EXPECT_EQ(window->GetTitle(), "features.gds");
  EXPECT_EQ(window->GetFileType(), 1);
  ASSERT_NE(window->GetCanvas(), nullptr);
  EXPECT_NE(window->GetCanvas()->GetApplicationInterface(), nullptr);
  EXPECT_EQ(StatusField(2), "GDSII Binary");
  EXPECT_EQ(StatusField(0), "");
  EXPECT_EQ(frame->GetMenuBar()->GetLabel(1021), "&1  features.gds");
  // The directory is remembered without a trailing separator, unlike the directory part of a
  // recent-file entry.
  EXPECT_EQ(frame->lastFilePath, CorpusFile("synthetic"));
  EXPECT_EQ(chooser->seenMessage, "Open files");
  EXPECT_EQ(chooserCanvases, std::vector<CVORNChildCanvas*>{window->GetCanvas()});
  EXPECT_EQ(chooserSawDocument, std::vector<bool>{true});
  EXPECT_TRUE(frame->questionsAllowed);
}

TEST_F(COpeningTest, EachFileInItsOwnWindow) {
  bool opened = false;
  // OpenByCommand has to run inside the macro: the question opens while it pumps, and an
  // unanswered modal dialog would not be let through.
  wxTEST_DIALOG(opened = OpenByCommand({CorpusFile(kFeatures), CorpusFile(kPhotonics),
                                        CorpusFile(kT10)},
                                       3),
                CAnswer<CVORNOpenSeveralFilesDialog>(AnswerOk));
  EXPECT_TRUE(opened);
  std::vector<wxString> titles;
  for (CVORNChildFrame* window : Windows()) titles.push_back(window->GetTitle());
  // Windows come in the order of the selection, while the recent files run the other way: the last
  // one opened, t10.gds, takes place 1.
  EXPECT_EQ(titles, (std::vector<wxString>{"features.gds", "photonics.gds", "t10.gds"}));
  EXPECT_TRUE(frame->questionsAllowed);
  EXPECT_EQ(frame->GetMenuBar()->GetLabel(1021), "&1  t10.gds");
  // One call for each window, in contrast to the load into one window, which makes none.
  EXPECT_EQ(chooserCanvases.size(), 3u);
}

TEST_F(COpeningTest, AllFilesInOneWindow) {
  // A marker entry: if the group load wrote to the recent files, old.gds would move from the first
  // place.
  frame->lastLoadedFiles[0] = {"old.gds", "/old/"};
  bool opened = false;
  wxTEST_DIALOG(opened = OpenByCommand({CorpusFile(kFeatures), CorpusFile(kPhotonics),
                                        CorpusFile(kT10)},
                                       1),
                CAnswer<CVORNOpenSeveralFilesDialog>(AnswerAllInOne));
  ASSERT_TRUE(opened);
  CVORNChildFrame* window = Windows()[0];
  // The window of a group is titled with the full path of its first file, not with the bare name
  // that a single file gets.
  EXPECT_EQ(window->GetTitle(), CorpusFile(kFeatures));
  EXPECT_EQ(window->GetFileType(), 1);
  EXPECT_NE(window->GetCanvas()->GetApplicationInterface(), nullptr);
  // All three files sit in one document, so the count is read from the one application interface.
  EXPECT_EQ(window->GetCanvas()->GetApplicationInterface()->GetNumFiles(), 3);
  EXPECT_EQ(frame->lastLoadedFiles[0].fileName, "old.gds");
  EXPECT_TRUE(frame->lastLoadedFiles[1].fileName.empty());
  EXPECT_TRUE(chooserCanvases.empty());
  EXPECT_TRUE(frame->questionsAllowed);
  EXPECT_FALSE(frame->groupLoadRunning);
}

// The PNG comes first because the window takes its file type from the first file. When that one
// fails the type stays 0, yet the other two still load, so the count is 2 of 3. The remembered
// directory is left as it was.
TEST_F(COpeningTest, AllInOneWithAFailedFirstFile) {
  frame->lastFilePath = "/before";
  bool opened = false;
  wxTEST_DIALOG(opened = OpenByCommand({CorpusFile(kPng), CorpusFile(kPhotonics),
                                        CorpusFile(kT10)},
                                       1),
                CAnswer<CVORNOpenSeveralFilesDialog>(AnswerAllInOne));
  ASSERT_TRUE(opened);
  CVORNChildFrame* window = Windows()[0];
  EXPECT_EQ(window->GetFileType(), 0);
  EXPECT_EQ(window->GetCanvas()->GetApplicationInterface()->GetNumFiles(), 2);
  EXPECT_EQ(frame->lastFilePath, "/before");
}

// The handle is set to null after the library is freed, so the frame is not left with a handle to
// a freed library. The group load then ends quietly: no window, and no dialog beyond the question
// of how to open the files.
TEST_F(COpeningTest, AllInOneWithoutLibrary) {
  dynlib::Free(frame->appInterfaceLibrary);
  frame->appInterfaceLibrary = nullptr;
  wxTEST_DIALOG(
      {
        chooser->answer = {};
        chooser->answer.Add(CorpusFile(kFeatures));
        chooser->answer.Add(CorpusFile(kT10));
        PostCommandTo(frame, 5000);
        quillon_test::PumpFor(std::chrono::milliseconds(50));
      },
      CAnswer<CVORNOpenSeveralFilesDialog>(AnswerAllInOne));
  EXPECT_TRUE(Windows().empty());
  EXPECT_TRUE(frame->questionsAllowed);
  EXPECT_EQ(quillon_test::RefusedDialogCount(), 0);
}

// Unlike the group load, a single file reports the failure in a message box. It still enters the
// recent files, and the structure chooser is not called as there is no view.
TEST_F(COpeningTest, OneFileWithoutLibrary) {
  dynlib::Free(frame->appInterfaceLibrary);
  frame->appInterfaceLibrary = nullptr;
  bool opened = false;
  // The expected number of windows is 0 before the command too, so here the wait ends on the
  // chooser's call count.
  wxTEST_DIALOG(opened = OpenByCommand({CorpusFile(kFeatures)}, 0),
                CAnswer<wxMessageDialog>([](wxMessageDialog* box) {
                  EXPECT_EQ(box->GetMessage(),
                            "Could not load the file:\n" + CorpusFile(kFeatures));
                  return wxID_OK;
                }));
  ASSERT_TRUE(opened);
  EXPECT_TRUE(Windows().empty());
  EXPECT_EQ(StatusField(2), "No file");
  EXPECT_EQ(frame->lastLoadedFiles[0].fileName, "features.gds");
  EXPECT_TRUE(chooserCanvases.empty());
}

TEST_F(COpeningTest, ReplacingTheActiveWindow) {
  ASSERT_TRUE(OpenByCommand({CorpusFile(kFeatures)}, 1));
  // The weak reference becomes null when the window is deleted, so the later check does not touch
  // a dangling pointer.
  wxWeakRef<CVORNChildFrame> old(Windows()[0]);
  int destroyed = 0;
  size_t windowsWhenDestroyed = 0;
  old->Bind(wxEVT_DESTROY, [&](wxWindowDestroyEvent& event) {
    // Destroy events are command events and travel up from child windows, so those of the frame's
    // own children must not be counted.
    if (event.GetEventObject() == old.get()) {
      ++destroyed;
      windowsWhenDestroyed = frame->GetDocumentWindows().size();
    }
    // Skipping lets the other handlers of the event run as usual.
    event.Skip();
  });
  // With the setting off the count stays 1 because the new window replaces the active one;
  // switched on again below, the next file adds a second.
  frame->newWindowForEachFile = false;
  ASSERT_TRUE(OpenByCommand({CorpusFile(kT10)}, 1));
  EXPECT_FALSE(old);
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(windowsWhenDestroyed, 1u) << "the new window existed before the old one went";
  EXPECT_EQ(Windows()[0]->GetTitle(), "t10.gds");

  frame->newWindowForEachFile = true;
  ASSERT_TRUE(OpenByCommand({CorpusFile(kFeatures)}, 2));
}

// Opening the same file twice gives two windows but one recent entry.
TEST_F(COpeningTest, RecentFilesOnEveryMenuBar) {
  ASSERT_TRUE(OpenByCommand({CorpusFile(kFeatures)}, 1));
  ASSERT_TRUE(OpenByCommand({CorpusFile(kFeatures)}, 2));
  EXPECT_EQ(frame->lastLoadedFiles[0].fileName, "features.gds");
  EXPECT_TRUE(frame->lastLoadedFiles[1].fileName.empty());

  // Starting from features.gds, the first four files push it back and out of the four places: t9,
  // t11, photonics, t10. Opening it again puts it in front, and t10 drops off the end.
  const char* const five[] = {kT10, kPhotonics, "klayout/gds/t11.gds", "klayout/gds/t9.gds",
                              kFeatures};
  size_t expected = 2;
  for (char const* file : five) ASSERT_TRUE(OpenByCommand({CorpusFile(file)}, ++expected));
  const wxString labels[] = {"&1  features.gds", "&2  t9.gds", "&3  t11.gds",
                             "&4  photonics.gds"};
  // Seven windows are open by now, so with the frame's own bar eight menu bars must show the same
  // four labels.
  std::vector<wxMenuBar*> bars = {frame->GetMenuBar()};
  for (CVORNChildFrame* window : Windows()) bars.push_back(window->GetMenuBar());
  for (wxMenuBar* bar : bars) {
    for (int i = 0; i < 4; ++i) EXPECT_EQ(bar->GetLabel(1021 + i), labels[i]) << i;
  }
}

// The event owns the array of names, as the toolkit's own drop does.
void Drop(wxWindow* frame, std::vector<wxString> const& names) {
  // An empty drop passes a null array and a count of 0; the copy below then has nothing to write.
  auto* files = names.empty() ? nullptr : new wxString[names.size()];
  std::copy(names.begin(), names.end(), files);
  wxDropFilesEvent event(wxEVT_DROP_FILES, static_cast<int>(names.size()), files);
  // The event is handled before this call returns, so the callers check the windows without
  // pumping.
  frame->ProcessWindowEvent(event);
}

TEST_F(COpeningTest, DroppedFiles) {
  Drop(frame, {});
  EXPECT_TRUE(Windows().empty());
  Drop(frame, {CorpusFile(kFeatures)});
  ASSERT_EQ(Windows().size(), 1u);
  EXPECT_EQ(Windows()[0]->GetTitle(), "features.gds");
  wxTEST_DIALOG(Drop(frame, {CorpusFile(kT10), CorpusFile(kPhotonics)}),
                CAnswer<CVORNOpenSeveralFilesDialog>(AnswerOk));
  EXPECT_EQ(Windows().size(), 3u);
  // Dropped files already have their paths, so the file chooser is not asked.
  EXPECT_EQ(chooser->calls, 0);
}

TEST_F(COpeningTest, RecentFileItems) {
  const wxFileName features(CorpusFile(kFeatures));
  // An entry holds the bare name and the directory with its trailing separator, so that the two
  // can simply be joined.
  frame->lastLoadedFiles[0] = {features.GetFullName(),
                               features.GetPath(wxPATH_GET_VOLUME | wxPATH_GET_SEPARATOR)};
  frame->lastLoadedFiles[1] = {"gone.gds", "/nonexistent/"};
  // Command 1021 stands for entry 0; the following ids stand for the entries after it.
  PostCommandTo(frame, 1021);
  ASSERT_TRUE(Pump([&] { return Windows().size() == 1; }));
  EXPECT_EQ(frame->lastFilePath, CorpusFile("synthetic"));

  // Answers the question about the missing file with Yes or No. The style is masked because the
  // box may carry other flags as well.
  auto missing = [](bool yes) {
    return CAnswer<wxMessageDialog>([yes](wxMessageDialog* box) {
      EXPECT_EQ(box->GetMessage(),
                "Could not find the file:\n/nonexistent/gone.gds\n\nOpen another file?");
      EXPECT_EQ(box->GetCaption(), "Error");
      EXPECT_EQ(box->GetMessageDialogStyle() & (wxYES_NO | wxICON_ERROR), wxYES_NO | wxICON_ERROR);
      return yes ? wxID_YES : wxID_NO;
    });
  };
  // After opening features.gds the missing entry is second.
  ASSERT_EQ(frame->lastLoadedFiles[1].fileName, "gone.gds");
  bool result = true;
  wxTEST_DIALOG(result = frame->OpenRecentFile(1), missing(false));
  // No gives false and leaves the missing entry in its place.
  EXPECT_FALSE(result);
  EXPECT_EQ(frame->lastLoadedFiles[1].fileName, "gone.gds");
  EXPECT_EQ(chooser->calls, 0);

  // Yes leads to the file chooser. The result is true even though the chooser is then cancelled,
  // so it does not mean that a file was opened.
  chooser->accept = false;
  wxTEST_DIALOG(result = frame->OpenRecentFile(1), missing(true));
  EXPECT_TRUE(result);
  EXPECT_EQ(chooser->calls, 1);

  // Indexes outside the four places, 4 and -1, and the unfilled place 3 return false without a
  // dialog.
  EXPECT_FALSE(frame->OpenRecentFile(4));
  EXPECT_FALSE(frame->OpenRecentFile(-1));
  EXPECT_FALSE(frame->OpenRecentFile(3));
  EXPECT_EQ(Windows().size(), 1u);
}

// Files the codecs read only in part or as nothing: an empty window or a partial drawing, the
// right title, nothing else.
TEST_F(COpeningTest, BadInput) {
  const std::string dir = (std::filesystem::path(home) / "bad").string();
  std::filesystem::create_directories(dir);
  std::string features;
  {
    std::ifstream in(Corpus() + "/" + kFeatures, std::ios::binary);
    features.assign(std::istreambuf_iterator<char>(in), {});
  }
  // The temporary stream is closed at the end of its statement, so the bytes are on disk before
  // the path is returned.
  auto write = [&](std::string const& name, std::string const& bytes) {
    std::ofstream(dir + "/" + name, std::ios::binary) << bytes;
    return wxString::FromUTF8(dir + "/" + name);
  };
  struct SCase {
    wxString path;
    wxString title;
  };
  const std::vector<SCase> cases = {
      {write("empty.gds", ""), "empty.gds"},
      {write("header.gds", std::string("\x00\x06\x00\x02", 4)), "header.gds"},
      {write("half.gds", features.substr(0, features.size() / 2)), "half.gds"},
      {write("Z\xc3\xa4hler.gds", features), wxString::FromUTF8("Z\xc3\xa4hler.gds")},
  };
  size_t expected = 0;
  // The windows are kept open, so the expected number grows from 1 to 4 and the newest window is
  // the last in the list.
  for (SCase const& c : cases) {
    SCOPED_TRACE(c.path.ToStdString());
    // The Gerber codec may ask about a file it cannot place (the empty one).
    bool opened = false;
    wxTEST_DIALOG(opened = OpenByCommand({c.path}, ++expected),
                  CAnswer<CVORNFileFormatDialog>([](CVORNFileFormatDialog*) { return wxID_OK; })
                      .Optional());
    ASSERT_TRUE(opened);
    EXPECT_EQ(Windows().back()->GetTitle(), c.title);
    EXPECT_EQ(frame->GetMenuBar()->GetLabel(1021), "&1  " + c.title);
  }
  EXPECT_EQ(Windows().back()->GetFileType(), 1) << "the copy with a non-ASCII name";
}

// A file that does not load opens no window: the reader's message, or a plain one when it
// gave none, comes in an error box, and the file still goes to the recent files. A named
// pipe is refused at once, from Open and from the recent files alike.
TEST_F(COpeningTest, FailedLoadsSayWhy) {
  const std::string dir = (std::filesystem::path(home) / "failing").string();
  std::filesystem::create_directories(dir);
  const std::string pipe = dir + "/pipe.gds";
  // Opening a pipe that nobody writes to would block, so the refusal must come before the file is
  // opened for reading.
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  const wxString wxDir = wxString::FromUTF8(dir);
  const wxString wxPipe = wxString::FromUTF8(pipe);
  // This file is not created at all; it stands for one that has gone since it was chosen.
  const wxString deleted = wxString::FromUTF8(dir + "/deleted.gds");
  struct SCase {
    wxString path;
    wxString message;
    wxString recent;
  };
  const std::vector<SCase> cases = {
      {CorpusFile(kPng), "Could not load the file:\n" + CorpusFile(kPng), "test-layer-mode-1.png"},
      {wxDir, "not a regular file: " + wxDir, "failing"},
      {deleted, "Could not load the file:\n" + deleted, "deleted.gds"},
      {wxPipe, "not a regular file: " + wxPipe, "pipe.gds"},
  };
  auto box = [](wxString const& message) {
    return CAnswer<wxMessageDialog>([message](wxMessageDialog* dialog) {
      EXPECT_EQ(dialog->GetMessage(), message);
      EXPECT_EQ(dialog->GetCaption(), "Error");
      EXPECT_EQ(dialog->GetMessageDialogStyle() & wxICON_ERROR, wxICON_ERROR);
      return wxID_OK;
    });
  };
  for (SCase const& c : cases) {
    SCOPED_TRACE(c.path.ToStdString());
    bool opened = false;
    // No window is expected, so the pump ends once the chooser has been asked and the command has
    // finished.
    wxTEST_DIALOG(opened = OpenByCommand({c.path}, 0), box(c.message));
    ASSERT_TRUE(opened);
    EXPECT_TRUE(Windows().empty());
    EXPECT_EQ(frame->lastLoadedFiles[0].fileName, c.recent);
  }
  // The pipe again, as the second recent file, beside a window that stays.
  frame->newWindowForEachFile = true;
  ASSERT_EQ(frame->lastLoadedFiles[0].fileName, "pipe.gds");
  ASSERT_TRUE(OpenByCommand({CorpusFile(kFeatures)}, 1));
  // Opening features.gds moved the pipe from place 0 to place 1, the index used below.
  ASSERT_EQ(frame->lastLoadedFiles[1].fileName, "pipe.gds");
  bool result = true;
  wxTEST_DIALOG(result = frame->OpenRecentFile(1), box("not a regular file: " + wxPipe));
  EXPECT_FALSE(result);
  EXPECT_EQ(Windows().size(), 1u);
  EXPECT_EQ(Windows()[0]->GetTitle(), "features.gds");
  ::unlink(pipe.c_str());
}

// Every GDSII file of the corpus opens into its own window and closes again.
TEST_F(COpeningTest, CorpusSweep) {
  std::vector<std::filesystem::path> files;
  for (auto const& entry : std::filesystem::recursive_directory_iterator(Corpus())) {
    const std::string name = entry.path().filename().string();
    if (entry.is_regular_file() && entry.path().string().find("peer-oracles") == std::string::npos &&
        (name.ends_with(".gds") || name.ends_with(".gds.gz"))) {
      files.push_back(entry.path());
    }
  }
  // Directory iteration has no fixed order; sorting makes runs repeat in the same sequence.
  std::sort(files.begin(), files.end());
  // A lower bound, so that a corpus with most files absent does not pass by testing next to
  // nothing.
  EXPECT_GE(files.size(), 37u);
  for (auto const& file : files) {
    SCOPED_TRACE(file.string());
    ASSERT_TRUE(OpenByCommand({wxString::FromUTF8(file.string())}, 1));
    EXPECT_EQ(StatusField(2), "GDSII Binary");
    Windows()[0]->Close();
    // The window leaves the list some time after Close, and the next round counts on starting from
    // none.
    ASSERT_TRUE(Pump([&] { return Windows().empty(); }));
  }
}

}  // namespace
