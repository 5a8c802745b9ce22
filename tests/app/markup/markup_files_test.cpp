// Opening and saving markup files through the controller, the fake host's dialogs and the real
// loader with the markup library beside the test.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "document.h"
#include "entity_classes.h"
#include "markup_fakes.h"
#include "markup_line.h"
#include "temp_path.h"

namespace markup_test {
namespace {

using Log = std::vector<std::string>;
using test_support::TempPath;

TEST(MarkupDefaultName, CutsTheTitleBeforeItsLastDot) {
  struct Case {
    char const* title;
    char const* name;
  } cases[] = {{"board.gbr", "board_markup"}, {"board", "board_markup"},
               {".gbr", ".gbr_markup"},       {"a.b.gds", "a.b_markup"},
               {"", "_markup"}};
  for (auto const& c : cases) EXPECT_EQ(VORNMarkupDefaultName(c.title), c.name) << c.title;
}

class FilesTest : public ::testing::Test {
 protected:
  FilesTest() { markup = std::make_unique<CVORNMarkup>(&view, &doc, &host); }
  // Draws a line with the Line tool from (x, y) to (x + 1, y + 2).
  void Draw(double x, double y) {
    markup->SetTool(3, false);
    markup->OnLeftDown(x, y, 0);
    markup->OnLeftUp(x + 1, y + 2, 0);
  }
  std::vector<double> FirstXs() {
    std::vector<double> xs;
    for (SVORNBaseEntity* e : markup->GetEntityList())
      xs.push_back(dynamic_cast<SVORN2DBaseEntity*>(e)->GetXYCoord(0));
    return xs;
  }
  CVORN2DApplicationInterface doc;
  CRecordingView view;
  CFakeHost host;
  std::unique_ptr<CVORNMarkup> markup;
  TempPath file{"markup_files_", "board_markup.mrk"};
};

TEST_F(FilesTest, SaveFillsTheRecordAndSaysWhenItFailed) {
  EXPECT_FALSE(markup->Save());  // nothing to save: no dialog
  EXPECT_TRUE(host.dialogs.empty());
  Draw(1, 1);
  doc.SetUnit(VORNUnitMetersPerUnit, 1e-9, true);
  doc.SetUnit(VORNUnitUser, 0.001, true);
  host.saveAnswer = file.str();
  EXPECT_TRUE(markup->Save());
  EXPECT_EQ(host.dialogs, (Log{"save|Save the markup file|/last/dir|board_markup|"
                               "Markup file(*.mrk)|*.mrk;*.MRK"}));
  ASSERT_EQ(host.saves.size(), 1u);
  auto const& s = host.saves[0];
  EXPECT_EQ(s.fileName, file.str());
  EXPECT_EQ(s.source, &doc);
  EXPECT_EQ(s.sourceType, 7);
  EXPECT_EQ(s.outputType, 7);
  EXPECT_FALSE(s.unitsGiven);
  EXPECT_EQ(s.userUnit, doc.GetUnit(VORNUnitUser));
  EXPECT_EQ(s.metersPerUnit, doc.GetUnit(VORNUnitMetersPerUnit));
  EXPECT_FALSE(s.proceed);
  EXPECT_EQ(host.busy, (Log{"begin", "end"}));
  EXPECT_TRUE(host.messages.empty());
  EXPECT_TRUE(std::filesystem::exists(file.str()));

  host.saveResult = false;
  EXPECT_TRUE(markup->Save());
  EXPECT_EQ(host.messages, Log{"Failure: Operation was completed with errors. [!]"});

  // A cancelled dialog saves nothing; without a document window the name is "_markup".
  host.saveAnswer.clear();
  host.hasTitle = false;
  EXPECT_TRUE(markup->Save());
  EXPECT_EQ(host.dialogs.back(),
            "save|Save the markup file|/last/dir|_markup|Markup file(*.mrk)|*.mrk;*.MRK");
  EXPECT_EQ(host.saves.size(), 2u);
  // Without a main window: no dialog, nothing saved.
  host.mainWindow = false;
  const size_t dialogs = host.dialogs.size();
  EXPECT_TRUE(markup->Save());
  EXPECT_EQ(host.dialogs.size(), dialogs);
  EXPECT_EQ(host.saves.size(), 2u);
}

TEST_F(FilesTest, OpenReplacesAddsAndKeepsTheMarkupOnABadFile) {
  Draw(10, 0);
  host.saveAnswer = file.str();
  ASSERT_TRUE(markup->Save());
  ASSERT_TRUE(host.messages.empty());
  Draw(20, 0);
  Draw(30, 0);
  ASSERT_EQ(FirstXs(), (std::vector<double>{10, 20, 30}));

  // Cancelled: true and a repaint, nothing changed.
  view.Take();
  EXPECT_TRUE(markup->Open(false));
  EXPECT_EQ(host.dialogs.back(), "open|Open a markup file|/last/dir|Markup file (*.mrk)|*.mrk;*.MRK");
  EXPECT_EQ(view.Take(), Log{"redraw"});
  EXPECT_EQ(FirstXs(), (std::vector<double>{10, 20, 30}));

  // Not a markup file, or a damaged one: the first message, the markup kept, no repaint.
  TempPath other{"markup_files_", "not_markup.mrk"};
  std::ofstream(other.str()) << "G04 a gerber file*\nM02*\n";
  TempPath damaged{"markup_files_", "damaged.mrk"};
  {
    std::ifstream in(file.str(), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    std::ofstream(damaged.str(), std::ios::binary) << bytes.substr(0, bytes.size() - 3);
  }
  for (TempPath const* bad : {&other, &damaged}) {
    SCOPED_TRACE(bad->str());
    host.messages.clear();
    host.openAnswers = {bad->str()};
    EXPECT_FALSE(markup->Open(false));
    EXPECT_EQ(host.messages,
              Log{"Error: There was a problem reading the file.\nPerhaps the file could not "
                  "open or it was not a markup file. [error]"});
    EXPECT_EQ(FirstXs(), (std::vector<double>{10, 20, 30}));
    EXPECT_EQ(doc.GetNumEntities(VORNEntityCategoryMarkup), 3);
    EXPECT_EQ(view.Take(), Log{});
  }

  // Add twice gives both copies after the markup there was; replace gives the file's alone.
  host.messages.clear();
  host.openAnswers = {file.str(), file.str()};
  EXPECT_TRUE(markup->Open(true));
  EXPECT_TRUE(markup->Open(true));
  EXPECT_EQ(FirstXs(), (std::vector<double>{10, 20, 30, 10, 10}));
  host.openAnswers = {file.str()};
  EXPECT_TRUE(markup->Open(false));
  EXPECT_EQ(FirstXs(), (std::vector<double>{10}));
  EXPECT_EQ(doc.GetNumEntities(VORNEntityCategoryMarkup), 1);
  EXPECT_TRUE(host.messages.empty());

  // A load that fails after the check: the second message.
  host.loadFails = true;
  host.openAnswers = {file.str()};
  EXPECT_FALSE(markup->Open(true));
  EXPECT_EQ(host.messages, Log{"Error: There was a problem reading the file.\nPerhaps the file "
                               "could not open or it was corrupted. [error]"});

  // Without a main window Open answers false at once.
  host.mainWindow = false;
  const size_t dialogs = host.dialogs.size();
  EXPECT_FALSE(markup->Open(false));
  EXPECT_EQ(host.dialogs.size(), dialogs);
}

// A replace while the tool holds a half-built line leaves the tool alone (and under ASan shows
// no use of a deleted entity).
TEST_F(FilesTest, ReplaceLeavesTheToolAlone) {
  Draw(1, 1);
  host.saveAnswer = file.str();
  ASSERT_TRUE(markup->Save());
  markup->OnLeftDown(5, 5, 0);
  host.openAnswers = {file.str()};
  EXPECT_TRUE(markup->Open(false));
  EXPECT_FALSE(markup->GetTool()->IsEmpty());
  markup->OnLeftUp(6, 6, 0);
  EXPECT_EQ(markup->GetEntityList().size(), 2u);
  markup.reset();
  EXPECT_EQ(doc.GetNumEntities(VORNEntityCategoryMarkup), 0);
}

}  // namespace
}  // namespace markup_test
