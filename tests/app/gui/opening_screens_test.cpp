// Screenshots for a person to look at: three document windows with the markup toolbar open in
// the active one, and the two questions of opening files.

#include "open_fixture.h"

namespace {

TEST_F(COpenTest, ScreenThreeTabsWithTheMarkupToolbar) {
  if (!HaveCorpus()) GTEST_SKIP() << "no shared corpus";
  CFakeMarkup::SLog log;
  SetMarkupControllerFactory(
      [&](CVORNChildCanvas*, CVORNBaseApplicationInterface*) { return new CFakeMarkup(log); });
  ASSERT_NE(StartWithChooser(), nullptr);
  size_t n = 0;
  for (char const* file : {"synthetic/features.gds", "gdspy/photonics.gds", "klayout/gds/t10.gds"}) {
    ASSERT_TRUE(OpenByCommand({CorpusFile(file)}, ++n));
  }
  Windows().back()->SetMarkupMode();
  quillon_test::PumpFor(std::chrono::milliseconds(400));
  SaveScreen("quillon-three-tabs-markup.png");
  Finish();
  SetMarkupControllerFactory(nullptr);
}

TEST_F(COpenTest, ScreenTheOpeningQuestions) {
  ASSERT_NE(Start(), nullptr);
  const enumFileLoaderType candidates[] = {FileLoaderTypeGerber, FileLoaderTypeExcellon};
  {
    CVORNFileFormatDialog format(frame, 2, candidates, true, true);
    format.Show();
    quillon_test::PumpFor(std::chrono::milliseconds(400));
    SaveScreen("quillon-file-format-dialog.png");
  }
  {
    CVORNOpenSeveralFilesDialog several;
    several.Show();
    quillon_test::PumpFor(std::chrono::milliseconds(400));
    SaveScreen("quillon-open-several-dialog.png");
  }
}

}  // namespace
