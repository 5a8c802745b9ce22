// The rules of opening files that need no window.

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "app_test_support.h"
#include "opening_rules.h"

namespace {

using Files = SVORNRecentFile[kRecentFileCount];

// The list after adding the paths one after another to an empty list, as "name@directory".
std::string ListAfter(std::initializer_list<char const*> paths) {
  // Starts from empty entries, so paths are added in the given order and the last one ends up
  // first.
  Files files;
  for (char const* path : paths) AddToRecentFiles(files, wxFileName(path));
  std::string out;
  // Unused entries are printed as a bare "@", so the expected texts also pin the length of the
  // list and the place of its gaps.
  for (SVORNRecentFile const& f : files) {
    if (!out.empty()) out += " ";
    out += (f.fileName + "@" + f.directory).ToStdString();
  }
  return out;
}

// Name and directory together, with case, identify a file. Opening d, c, b, a gives the list a b c
// d; opening c again takes it out of the third place and puts it first, giving c a b d without
// losing an entry.
TEST(OpeningRules, RecentFileList) {
  struct Case {
    char const* what;
    std::initializer_list<char const*> paths;
    char const* expected;
  } const cases[] = {
      {"first", {"/d1/a.gds"}, "a.gds@/d1/ @ @ @"},
      {"fifth drops the oldest", {"/d/a", "/d/b", "/d/c", "/d/d", "/d/e"},
       "e@/d/ d@/d/ c@/d/ b@/d/"},
      {"again moves to the head", {"/d/d", "/d/c", "/d/b", "/d/a", "/d/c"},
       "c@/d/ a@/d/ b@/d/ d@/d/"},
      {"same name elsewhere", {"/d1/a.gds", "/d2/a.gds"}, "a.gds@/d2/ a.gds@/d1/ @ @"},
      {"case counts", {"/d1/A.gds", "/d1/a.gds"}, "a.gds@/d1/ A.gds@/d1/ @ @"},
      {"twice", {"/d1/a.gds", "/d1/a.gds"}, "a.gds@/d1/ @ @ @"},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ListAfter(c.paths), c.expected);
  }
}

// A directory written by hand without its trailing separator names the same file.
TEST(OpeningRules, RecentFileOfAHandWrittenDirectoryIsNotListedTwice) {
  Files files;
  files[0] = {"a.gds", "/d1"};
  files[1] = {"b.gds", "/d1"};
  // "/d1" and "/d1/" count as the same directory, so the old entry is replaced by the form with
  // the separator. The entry for b.gds is not rewritten, and the third place stays empty.
  AddToRecentFiles(files, wxFileName("/d1/a.gds"));
  EXPECT_EQ(files[0], (SVORNRecentFile{"a.gds", "/d1/"}));
  EXPECT_EQ(files[1], (SVORNRecentFile{"b.gds", "/d1"}));
  EXPECT_EQ(files[2], SVORNRecentFile{});
  // "/d1x" merely begins with "/d1" and is another directory, so the earlier a.gds moves down
  // instead of being replaced.
  AddToRecentFiles(files, wxFileName("/d1x/a.gds"));
  EXPECT_EQ(files[1], (SVORNRecentFile{"a.gds", "/d1/"}));
}

// The list a, b, c, d (newest first: d, c, b, a opened in that order) plus e.
TEST(OpeningRules, RecentFileListNewestFirst) {
  EXPECT_EQ(ListAfter({"/d/d", "/d/c", "/d/b", "/d/a", "/d/e"}), "e@/d/ a@/d/ b@/d/ c@/d/");
}

// The two forms differ on purpose: the last file path drops the separator, while a recent entry
// keeps it so that directory and name can be joined directly.
TEST(OpeningRules, LastFilePathHasNoTrailingSeparator) {
  EXPECT_EQ(GetLastFilePathOf(wxFileName("/d1/a.gds")), "/d1");
  EXPECT_EQ(MakeRecentFile(wxFileName("/d1/a.gds")).directory, "/d1/");
  EXPECT_EQ(MakeRecentFile(wxFileName("/d1/a.gds")).fileName, "a.gds");
}

TEST(OpeningRules, LayerSettingsChoice) {
  // The loop runs past both ends of the known file types, 1 to 17, so unknown codes are shown to
  // fall under the choice by id.
  for (int type = -1; type <= 18; ++type) {
    SCOPED_TRACE(type);
    // Types 2 to 5 are GERBER and the DXF kinds.
    const bool byName = type >= 2 && type <= 5;
    EXPECT_EQ(GetLayerSettingsKind(type) == eVORNLayerSettingsKind::ByName, byName);

    SVORNLiveSettings live;
    live.layerSettingsFilenameByName = "name.lsm";
    live.layerSettingsFilenameById = "id.lsm";
    wxString file = "untouched";
    EXPECT_FALSE(ChooseAutoLayerSettingsFile(type, live, file));
    EXPECT_EQ(file, "untouched");
    (byName ? live.loadLayerSettingsAutoById : live.loadLayerSettingsAutoByName) = true;
    // Switching on the kind that does not match the file type must not load anything.
    EXPECT_FALSE(ChooseAutoLayerSettingsFile(type, live, file)) << "the other kind is on";
    (byName ? live.loadLayerSettingsAutoByName : live.loadLayerSettingsAutoById) = true;
    // Both switches are on now, so the file type alone decides which of the two names is taken.
    EXPECT_TRUE(ChooseAutoLayerSettingsFile(type, live, file));
    EXPECT_EQ(file, byName ? "name.lsm" : "id.lsm");
  }
}

TEST(OpeningRules, FileFormatAnswers) {
  // Selections 0 to 2 give the selection plus one; anything else, including wxNOT_FOUND, which is
  // -1, gives 0.
  const int expected[][2] = {{-1, 0}, {0, 1}, {1, 2}, {2, 3}, {3, 0}, {wxNOT_FOUND, 0}};
  for (auto const& [selection, answer] : expected) {
    SCOPED_TRACE(selection);
    EXPECT_EQ(LengthUnitOfSelection(selection), answer);
    EXPECT_EQ(CoordinateFormatOfSelection(selection), answer);
  }
}

}  // namespace
