// The application callback against the running main frame.

#include <filesystem>
#include <regex>

#include "app_fixture.h"
#include "child_frame.h"
#include "dynlib.h"
#include "program_callback.h"
#include "vorn_entry_points.h"
#include "vorn_options.h"

namespace {

// Stands in for the format dialog: it keeps the arguments of its last call and gives fixed
// answers, so a test can tell what the callback handed in and what it handed back.
class CFakeQuestion : public CVORNFileFormatQuestion {
 public:
  void Ask(wxWindow* parent, int count, enumFileLoaderType const* candidates, bool askZeroFormat,
           bool askLengthUnit, int& choice, enumCoordsZeroFormat& zeroFormat,
           enumLengthUnit& lengthUnit) override {
    ++calls;
    seenParent = parent;
    seenCount = count;
    seenCandidates = candidates;
    seenAskZero = askZeroFormat;
    seenAskUnit = askLengthUnit;
    // A question answers all three; the callback passes on only what was asked for.
    choice = 1;
    zeroFormat = CoordsZeroFormatTrailingKept;
    lengthUnit = LengthUnitInch;
  }
  int calls = 0;
  wxWindow* seenParent = nullptr;
  int seenCount = 0;
  enumFileLoaderType const* seenCandidates = nullptr;
  bool seenAskZero = false;
  bool seenAskUnit = false;
};

// Records the last report and returns the answer a test has set; lastCode starts at 0, which lets
// a test see that no report came in.
class CFakeSink : public CVORNReportSink {
 public:
  bool OnReportEvent(int code, SVORNBaseEntity* entity) override {
    lastCode = code;
    lastEntity = entity;
    return answer;
  }
  int lastCode = 0;
  SVORNBaseEntity* lastEntity = nullptr;
  bool answer = true;
};

// A negative status leaves the bar alone, so the text set beforehand survives -1, while 0 and 100
// check both ends of the percentage.
TEST_F(CAppRunTest, ReadingStatusShowsTheLoadingPercentage) {
  ASSERT_NE(Start(), nullptr);
  CVORNApplicationCallback callback;
  wxStatusBar* bar = frame->GetStatusBar();
  bar->SetStatusText("before", 0);
  callback.SetReadingStatus(-1);
  EXPECT_EQ(bar->GetStatusText(0), "before");
  callback.SetReadingStatus(0);
  EXPECT_EQ(bar->GetStatusText(0), "Loading: 0%");
  callback.SetReadingStatus(100);
  EXPECT_EQ(bar->GetStatusText(0), "Loading: 100%");
}

TEST_F(CAppRunTest, FileFormatQuestion) {
  ASSERT_NE(Start(), nullptr);
  CVORNApplicationCallback callback;
  enumFileLoaderType candidates[] = {FileLoaderTypeGerber, FileLoaderTypeExcellon};
  // Start values the fake question does not hand back, so a write through one of the three
  // references shows up.
  constexpr int kChoiceSentinel = -7;
  const auto sentinelUnit = static_cast<enumLengthUnit>(99);
  const auto sentinelZero = static_cast<enumCoordsZeroFormat>(98);
  int choice = kChoiceSentinel;
  enumLengthUnit unit = sentinelUnit;
  enumCoordsZeroFormat zero = sentinelZero;
  auto untouched = [&] {
    return choice == kChoiceSentinel && unit == sentinelUnit && zero == sentinelZero;
  };

  CFakeQuestion question;
  VORNServiceRegistry().SetFileFormatQuestion(&question);
  // None of these calls may reach the question: no candidate list, a count of 0, then a frame that
  // forbids questions. Each returns false and leaves the three outputs as they were.
  EXPECT_FALSE(callback.AskForFileFormat(choice, unit, zero, 2, nullptr, true, true));
  EXPECT_FALSE(callback.AskForFileFormat(choice, unit, zero, 0, candidates, true, true));
  frame->questionsAllowed = false;
  EXPECT_FALSE(callback.AskForFileFormat(choice, unit, zero, 2, candidates, true, true));
  frame->questionsAllowed = true;
  EXPECT_EQ(question.calls, 0);
  EXPECT_TRUE(untouched());

  // With no question registered there is nobody to ask, which must end like a refusal instead of a
  // call through null.
  VORNServiceRegistry().SetFileFormatQuestion(nullptr);
  EXPECT_FALSE(callback.AskForFileFormat(choice, unit, zero, 2, candidates, true, true));
  EXPECT_TRUE(untouched());

  VORNServiceRegistry().SetFileFormatQuestion(&question);
  EXPECT_TRUE(callback.AskForFileFormat(choice, unit, zero, 2, candidates, true, true));
  EXPECT_EQ(question.calls, 1);
  EXPECT_EQ(question.seenParent, frame);
  EXPECT_EQ(question.seenCount, 2);
  EXPECT_EQ(question.seenCandidates, candidates);
  EXPECT_EQ(choice, 1);
  EXPECT_EQ(zero, CoordsZeroFormatTrailingKept);
  EXPECT_EQ(unit, LengthUnitInch);

  choice = kChoiceSentinel;
  unit = sentinelUnit;
  zero = sentinelZero;
  // The fake still writes inch and trailing zeros here; the callback must drop both because
  // neither was asked for, and pass on the choice alone.
  EXPECT_TRUE(callback.AskForFileFormat(choice, unit, zero, 2, candidates, false, false));
  EXPECT_FALSE(question.seenAskZero);
  EXPECT_FALSE(question.seenAskUnit);
  EXPECT_EQ(choice, 1);
  EXPECT_EQ(unit, sentinelUnit);
  EXPECT_EQ(zero, sentinelZero);
  // The registry keeps a pointer to the local question, so it is cleared before that object goes.
  VORNServiceRegistry().SetFileFormatQuestion(nullptr);
}

TEST_F(CAppRunTest, FileTypeGoesToTheActiveWindowUnlessAGroupLoads) {
  ASSERT_NE(Start(), nullptr);
  CVORNApplicationCallback callback;
  CVORNChildFrame* window = MakeDocumentWindow("doc");
  ASSERT_EQ(frame->GetActiveDocumentWindow(), window);

  EXPECT_TRUE(callback.SetFileType(1));
  EXPECT_EQ(frame->GetStatusBar()->GetStatusText(2), "GDSII Binary");
  EXPECT_EQ(window->GetFileType(), 1);

  // During a group load the type 3 changes the status bar to DXF, yet the window keeps the 1 it
  // got before.
  frame->groupLoadRunning = true;
  EXPECT_TRUE(callback.SetFileType(3));
  frame->groupLoadRunning = false;
  EXPECT_EQ(window->GetFileType(), 1);
  EXPECT_EQ(frame->GetStatusBar()->GetStatusText(2), "DXF");
}

TEST_F(CAppRunTest, ReportGoesToTheSinkInTheContext) {
  ASSERT_NE(Start(), nullptr);
  CVORNApplicationCallback callback;
  EXPECT_FALSE(callback.Report(nullptr, 2, nullptr));
  CFakeSink sink;
  CFakeSink other;
  // The save installs its sink; a context naming another sink reaches none.
  VORNServiceRegistry().SetReportSink(&sink);
  // The guard is declared after both sinks, so it is destroyed first and the registry lets go of
  // the sink while it still exists, even when an assertion leaves the test early.
  struct CUninstall {
    ~CUninstall() { VORNServiceRegistry().SetReportSink(nullptr); }
  } uninstall;
  EXPECT_FALSE(callback.Report(VORNReportContext(&other), 2, nullptr));
  EXPECT_EQ(other.lastCode, 0);
  EXPECT_EQ(sink.lastCode, 0);
  auto* entity = reinterpret_cast<SVORNBaseEntity*>(&sink);  // only passed through
  void* context = VORNReportContext(&sink);
  EXPECT_TRUE(callback.Report(context, 8, entity));
  EXPECT_EQ(sink.lastCode, 8);
  EXPECT_EQ(sink.lastEntity, entity);
  sink.answer = false;
  EXPECT_FALSE(callback.Report(context, 1, nullptr));
  EXPECT_EQ(sink.lastCode, 1);
  EXPECT_EQ(sink.lastEntity, nullptr);
}

TEST_F(CAppRunTest, LoadingThroughTheFramesLibraryReportsProgressAndType) {
  ASSERT_NE(Start(), nullptr);
  ASSERT_NE(frame->appInterfaceLibrary, nullptr) << "libmodelapi.so beside the test";
  // Both functions are looked up by name in the library the frame has already loaded. The second
  // is needed to free the interface object that the load leaves in the options.
  auto load = reinterpret_cast<FVORNLoadFile>(
      dynlib::FindSymbol(frame->appInterfaceLibrary, "api_load_file"));
  auto remove = reinterpret_cast<FVORNDeleteApplicationInterface>(
      dynlib::FindSymbol(frame->appInterfaceLibrary, "api_delete_application_interface"));
  ASSERT_NE(load, nullptr);
  ASSERT_NE(remove, nullptr);

  std::string path =
      (std::filesystem::path(QUILLON_SOURCE_DIR) / "fuzz/seeds/gdsii/reference.gds").string();
  ASSERT_TRUE(std::filesystem::exists(path));
  SDllLoadOptions options;
  options.fileName = path.data();
  // Using the frame's own callback sends progress and file type to its status bar, fields 0 and 2,
  // which are read below.
  options.callback = frame->applicationCallback;
  EXPECT_EQ(load(&options, 1), 1);
  EXPECT_NE(options.applicationInterface, nullptr);
  // The last percentage depends on the loader, so the text is matched by pattern and not against a
  // fixed number.
  const std::string progress = frame->GetStatusBar()->GetStatusText(0).ToStdString();
  EXPECT_TRUE(std::regex_match(progress, std::regex("Loading: [0-9]+%"))) << progress;
  EXPECT_EQ(frame->GetStatusBar()->GetStatusText(2), "GDSII Binary");
  remove(&options.applicationInterface);
}

}  // namespace
