/*
 * Writes and reads the settings file in a temporary directory and compares records, lines and
 * bytes. Written turns a record into the bytes of a file, and ReadLines turns given lines into a
 * record that starts from the defaults. The file has a header line, KEY=value lines, a counted
 * list of recent files with a name line and a directory line each, and END_OF_FILE. Further tests
 * call the field readers of CVORNTextFile directly, since the treatment of bad values in the
 * record builds on what these readers return.
 */
#include <cstdio>
#include <cstdlib>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/filefn.h>
#include <wx/log.h>

#include "app_test_support.h"
#include "comma_locale.h"
#include "file_size_limit.h"
#include "ini_file.h"
#include "settings_fixtures.h"

namespace {

// Read checks the window geometry against this screen: a size of 1600,1200 is already refused, and
// so is a position of -1,0.
constexpr SVORNPixelSize kScreen{1600, 1200};
constexpr char kV3[] = "Quillon; Settings file V.3";

// The lines of a file written with CR LF endings; empty when one line lacks its CR.
std::vector<std::string> DosLines(std::string const& bytes) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < bytes.size()) {
    const size_t end = bytes.find("\r\n", start);
    // Text after the last CR LF voids the whole result, so the line counts checked by the tests
    // also catch an unended last line.
    if (end == std::string::npos) return {};
    lines.push_back(bytes.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

// Gives each test its own directory. Written and ReadLines use the same path, so a later call
// replaces the file of an earlier one.
class SettingsFileTest : public ::testing::Test {
 protected:
  std::string Path() const { return dir.File("quillon.ini"); }

  // Writes the record and answers the file's bytes.
  std::string Written(SVORNAppSettings const& settings) {
    CVORNIniFile file(Path());
    EXPECT_TRUE(file.Write(&settings));
    return ReadBytes(Path());
  }

  // Reads a file made of the lines (LF endings) into a default record.
  SVORNAppSettings ReadLines(std::vector<std::string> const& lines, bool* result = nullptr) {
    std::string bytes;
    // Write ends its lines with CR LF; reading with bare LF here shows that both endings are
    // accepted.
    for (std::string const& line : lines) bytes += line + "\n";
    EXPECT_TRUE(WriteBytes(Path(), bytes));
    SVORNAppSettings settings;
    CVORNIniFile file(Path());
    const bool read = file.Read(&settings, kScreen);
    if (result != nullptr) *result = read;
    return settings;
  }

  CTempDirectory dir;
};

TEST_F(SettingsFileTest, DefaultsGiveTheGoldenFile) {
  const std::string bytes = Written(SVORNAppSettings{});
  const std::vector<std::string> lines = DosLines(bytes);
  // The 60 lines are the header, 58 keys and END_OF_FILE; the recent list is empty and adds none.
  // The test has to stop here on another count, since lines up to index 58 are read below.
  ASSERT_EQ(lines.size(), 60u);
  EXPECT_EQ(bytes.size(), 1880u);
  // The hash pins every byte of the file; the single lines below it show where a difference lies.
  EXPECT_EQ(Sha256Hex(bytes), "7e9bde2c4a0a8bd31c2593aaa92016a319f56e59a0cb79b6bf59205743a859aa");
  EXPECT_EQ(lines.front(), kV3);
  EXPECT_EQ(lines[1], "LAST_FILE_PATH=");
  EXPECT_EQ(lines[3], "MAIN_WINDOW_SIZE=960,720");
  EXPECT_EQ(lines[5], "LAST_LOADED_FILES=0");
  EXPECT_EQ(lines[25], "DISPLAY_TRANSPARENCY_VALUE=0.500000");
  EXPECT_EQ(lines[29], "MEASURE_TOOL_USER_COORD_SYSTEM=0,0.000000,0.000000,0.000000");
  EXPECT_EQ(lines[58], "SELECT_STRUCTURES_PRESELECTION=0");
  EXPECT_EQ(lines.back(), "END_OF_FILE");
}

TEST_F(SettingsFileTest, ReadingAMissingFileCreatesTheDefaults) {
  const std::string golden = Written(SVORNAppSettings{});
  // Written has just created the file, so it has to go before Read can find it missing.
  ASSERT_TRUE(wxRemoveFile(Path()));
  SVORNAppSettings settings;
  CVORNIniFile file(Path());
  EXPECT_TRUE(file.Read(&settings, kScreen));
  EXPECT_EQ(settings, SVORNAppSettings{});
  EXPECT_EQ(ReadBytes(Path()), golden);
}

TEST_F(SettingsFileTest, NullRecordsAreRefused) {
  CVORNIniFile file(Path());
  EXPECT_FALSE(file.Read(nullptr, kScreen));
  EXPECT_FALSE(file.Write(nullptr));
  // Read creates a missing file, so the null record must be refused before that happens.
  EXPECT_FALSE(wxFileExists(Path()));
}

// One case of the reading table: the lines after the header, and what the record must hold.
struct SReadCase {
  char const* name;
  std::vector<std::string> lines;
  std::function<void(SVORNAppSettings const&)> check;
  // Header and result come last and have defaults, so only the cases about the header need to give
  // them.
  char const* header = kV3;
  bool result = true;
};

TEST_F(SettingsFileTest, ReadingTable) {
  // The defaults, which a refused value must leave in place.
  const SVORNAppSettings d;
  // Bad values are treated in different ways. Numbers out of range are clamped: 3000000000 first
  // saturates at the greatest int and then becomes 500. Sizes, positions and coordinate systems
  // that fail their check are dropped, and the value read before stays, as 10,20 does when -1,0
  // follows. Colours keep their low 8 bits: 300 is 256 + 44 and gives 44, and -1 gives 255.
  const std::vector<SReadCase> cases = {
      {"int with trailing letters", {"MAGNIFY_GLASS_SIZE=150px"},
       [](auto const& s) { EXPECT_EQ(s.magnifyGlassSize, 150); }},
      {"int without digits", {"MAGNIFY_GLASS_SIZE=abc"},
       [](auto const& s) { EXPECT_EQ(s.magnifyGlassSize, 0); }},
      {"int overflow, then clamp", {"MAGNIFY_GLASS_SIZE=3000000000"},
       [](auto const& s) { EXPECT_EQ(s.magnifyGlassSize, 500); }},
      {"bool not a number", {"HIDE_TEXT=1", "HIDE_TEXT=abc"},
       [](auto const& s) { EXPECT_TRUE(s.hideText); }},
      {"key with a trailing blank", {"HIDE_TEXT =1"},
       [](auto const& s) { EXPECT_FALSE(s.hideText); }},
      {"size with one value", {"MAIN_WINDOW_SIZE=800"},
       [&](auto const& s) { EXPECT_EQ(s.mainWindowSize, d.mainWindowSize); }},
      {"size with a surplus value", {"MAIN_WINDOW_SIZE=800,600,1"},
       [](auto const& s) { EXPECT_EQ(s.mainWindowSize, (SVORNPixelSize{800, 600})); }},
      {"size of the whole screen", {"MAIN_WINDOW_SIZE=1600,1200"},
       [&](auto const& s) { EXPECT_EQ(s.mainWindowSize, d.mainWindowSize); }},
      {"position off the screen", {"MAIN_WINDOW_POSITION=10,20", "MAIN_WINDOW_POSITION=-1,0"},
       [](auto const& s) { EXPECT_EQ(s.mainWindowPosition, (SVORNPixelPoint{10, 20})); }},
      {"colour keeps the low 8 bits", {"BACKGROUND_COLOR=300,0,0"},
       [](auto const& s) { EXPECT_EQ(s.backgroundColor, (SVORNColorRGB{44, 0, 0})); }},
      {"negative colour", {"BACKGROUND_COLOR=-1,0,0"},
       [](auto const& s) { EXPECT_EQ(s.backgroundColor, (SVORNColorRGB{255, 0, 0})); }},
      {"text keeps later = and commas", {"LAST_FILE_PATH=/a=b,c"},
       [](auto const& s) { EXPECT_EQ(s.lastFilePath, "/a=b,c"); }},
      {"coordinate format out of range", {"CONVERSION_GERBER_COORD_FORMAT=7,4"},
       [&](auto const& s) {
         EXPECT_EQ(s.conversionGerberCoordFormat, d.conversionGerberCoordFormat);
       }},
      {"picture sizes out of range", {"CONVERSION_BMP_SIZE=0,10"},
       [&](auto const& s) { EXPECT_EQ(s.conversionBmpSize, d.conversionBmpSize); }},
      {"picture size too large", {"CONVERSION_BMP_SIZE=2000000,10"},
       [&](auto const& s) { EXPECT_EQ(s.conversionBmpSize, d.conversionBmpSize); }},
      {"coordinate system missing its angle", {"MEASURE_TOOL_USER_COORD_SYSTEM=1,2.5,3.5"},
       [&](auto const& s) {
         // Three of the four values are readable, yet none is taken: the system is replaced as a
         // whole or not at all.
         EXPECT_EQ(s.measureToolUserCoordSystem, d.measureToolUserCoordSystem);
       }},
      {"coordinate system with nan", {"MEASURE_TOOL_USER_COORD_SYSTEM=1,2.5,nan,0"},
       [&](auto const& s) {
         // ReadDoubles accepts the text nan, so the check for finite values has to be made when
         // the record is filled.
         EXPECT_EQ(s.measureToolUserCoordSystem, d.measureToolUserCoordSystem);
       }},
      {"coordinate system complete", {"MEASURE_TOOL_USER_COORD_SYSTEM=1,2.5,3.5,0.25"},
       [](auto const& s) {
         EXPECT_EQ(s.measureToolUserCoordSystem, (SVORNUserCoordSystem{true, 2.5, 3.5, 0.25}));
       }},
      {"zoom factor below its range", {"MAGNIFY_GLASS_ZOOM_FACTOR=0"},
       [](auto const& s) { EXPECT_EQ(s.magnifyGlassZoomFactor, 2.0); }},
      {"zoom factor infinite", {"MAGNIFY_GLASS_ZOOM_FACTOR=inf"},
       [](auto const& s) { EXPECT_EQ(s.magnifyGlassZoomFactor, 5.0); }},
      {"zoom factor huge", {"MAGNIFY_GLASS_ZOOM_FACTOR=1e300"},
       [](auto const& s) { EXPECT_EQ(s.magnifyGlassZoomFactor, 100.0); }},
      {"transparency above 1", {"DISPLAY_TRANSPARENCY_VALUE=1.5"},
       [](auto const& s) { EXPECT_EQ(s.displayTransparencyValue, 1.0); }},
      {"threshold above its range", {"ENTITY_PIXEL_THRESHOLD=20000"},
       [](auto const& s) { EXPECT_EQ(s.entityPixelThreshold, 9999); }},
      {"arc resolution below its range", {"CONVERSION_GDS_ARC_RESOLUTION_VALUE=2"},
       [](auto const& s) { EXPECT_EQ(s.conversionGdsArcResolutionValue, 6); }},
      {"six recent entries",
       {"LAST_LOADED_FILES=6", "f1", "d1", "f2", "d2", "f3", "d3", "f4", "d4", "f5", "d5", "f6",
        "d6", "HIDE_TEXT=1"},
       [](auto const& s) {
         // Entries that find no place in the list still have to be read past, or the HIDE_TEXT
         // line after f6 and d6 would not be reached as a key.
         for (int i = 0; i < kRecentFileCount; ++i) {
           EXPECT_EQ(s.lastLoadedFiles[i].fileName, wxString::Format("f%d", i + 1));
           EXPECT_EQ(s.lastLoadedFiles[i].directory, wxString::Format("d%d", i + 1));
         }
         EXPECT_TRUE(s.hideText);
       }},
      {"huge count stops at the next key",
       {"LAST_LOADED_FILES=1000000", "f1", "d1", "f2", "d2", "HIDE_TEXT=1", "DISPLAY_MODE=3"},
       [&](auto const& s) {
         // The count is not to be relied on: a line with a known key ends the list early, so
         // HIDE_TEXT and DISPLAY_MODE are not taken for a file name and its directory.
         EXPECT_EQ(s.lastLoadedFiles[0], (SVORNRecentFile{"f1", "d1"}));
         EXPECT_EQ(s.lastLoadedFiles[1], (SVORNRecentFile{"f2", "d2"}));
         EXPECT_EQ(s.lastLoadedFiles[2], d.lastLoadedFiles[2]);
         EXPECT_TRUE(s.hideText);
         EXPECT_EQ(s.displayMode, 3);
       }},
      {"key in place of a directory",
       {"LAST_LOADED_FILES=3", "f1", "HIDE_TEXT=1", "END_OF_FILE", "DISPLAY_MODE=3"},
       [&](auto const& s) {
         // HIDE_TEXT=1 stands where the directory of f1 is due. The entry keeps its name with an
         // empty directory, the line is still handled as a key, and END_OF_FILE then hides the
         // DISPLAY_MODE line.
         EXPECT_EQ(s.lastLoadedFiles[0], (SVORNRecentFile{"f1", ""}));
         EXPECT_EQ(s.lastLoadedFiles[1], d.lastLoadedFiles[1]);
         EXPECT_TRUE(s.hideText);
         EXPECT_EQ(s.displayMode, d.displayMode);
       }},
      {"count beyond the list with plain lines after",
       {"LAST_LOADED_FILES=9", "f1", "d1", "f2", "d2", "f3", "d3", "f4", "d4", "f5", "d5",
        "MAGNIFY_GLASS_SIZE=7"},
       [](auto const& s) {
         // The count says 9 but five pairs follow, and the key after them is still read.
         EXPECT_EQ(s.lastLoadedFiles[3], (SVORNRecentFile{"f4", "d4"}));
         EXPECT_EQ(s.magnifyGlassSize, 7);
       }},
      {"file ends after an entry's name", {"DISPLAY_MODE=3", "LAST_LOADED_FILES=2", "a.gds"},
       [&](auto const& s) {
         // A name without its directory line is kept, and the list ends there without failing the
         // read.
         EXPECT_EQ(s.lastLoadedFiles[0], (SVORNRecentFile{"a.gds", ""}));
         EXPECT_EQ(s.lastLoadedFiles[1], d.lastLoadedFiles[1]);
         EXPECT_EQ(s.displayMode, 3);
       }},
      {"file ends after the count", {"DISPLAY_MODE=3", "LAST_LOADED_FILES=2"},
       [&](auto const& s) {
         EXPECT_EQ(s.lastLoadedFiles[0], d.lastLoadedFiles[0]);
         EXPECT_EQ(s.displayMode, 3);
       }},
      {"count not a number", {"LAST_LOADED_FILES=x", "a.gds", "HIDE_TEXT=1"},
       [&](auto const& s) {
         // Without a usable count no entry is read; a.gds is then a line without a key and is
         // skipped.
         EXPECT_EQ(s.lastLoadedFiles[0], d.lastLoadedFiles[0]);
         EXPECT_TRUE(s.hideText);
       }},
      {"line beginning with =", {"=5", "HIDE_TEXT=1"},
       [](auto const& s) { EXPECT_TRUE(s.hideText); }},
      {"lines after END_OF_FILE", {"END_OF_FILE", "HIDE_TEXT=1"},
       [](auto const& s) { EXPECT_FALSE(s.hideText); }},
      {"a key twice", {"DISPLAY_MODE=1", "DISPLAY_MODE=3"},
       [](auto const& s) { EXPECT_EQ(s.displayMode, 3); }},
      {"header only", {}, [&](auto const& s) { EXPECT_EQ(s, d); }},
      {"foreign header", {"HIDE_TEXT=1"}, [&](auto const& s) { EXPECT_EQ(s, d); },
       "Quillon; Settings file V.4", false},
      {"header V.1", {"HIDE_TEXT=1"}, [](auto const& s) { EXPECT_TRUE(s.hideText); },
       "Quillon; Settings file V.1"},
      {"header V.2", {"HIDE_TEXT=1"}, [](auto const& s) { EXPECT_TRUE(s.hideText); },
       "Quillon; Settings file V.2"},
  };
  for (SReadCase const& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> lines = {c.header};
    lines.insert(lines.end(), c.lines.begin(), c.lines.end());
    bool result = false;
    const SVORNAppSettings settings = ReadLines(lines, &result);
    // Bad values and cut-off lists still count as a successful read; in this table only the
    // foreign header makes Read answer false.
    EXPECT_EQ(result, c.result);
    c.check(settings);
  }
}

// Counts the messages logged while it is the active log target.
class CCountingLog : public wxLog {
 public:
  // The old target is kept so the destructor can put it back; wxLog would otherwise be left
  // pointing at a destroyed object. Members are initialised in the order of their declaration, so
  // messages is already 0 when this object becomes the active target.
  CCountingLog() : previous(wxLog::SetActiveTarget(this)) {}
  ~CCountingLog() override { wxLog::SetActiveTarget(previous); }
  int messages = 0;

 protected:
  void DoLogRecord(wxLogLevel, wxString const&, wxLogRecordInfo const&) override { ++messages; }

 private:
  wxLog* previous;
};

// A write that fails half-way (a full disk: the file may not grow past 64 bytes) or that
// cannot happen at all keeps the file as it was, and leaves nothing beside it.
TEST_F(SettingsFileTest, AFailedWriteKeepsTheOldFile) {
  SVORNAppSettings settings;
  settings.lastFilePath = "/data/boards";
  const std::string before = Written(settings);
  // The file must be longer than the limit, or the write below would fit into 64 bytes and
  // succeed.
  ASSERT_GT(before.size(), 64u);
  settings.lastFilePath = "/data/chips";
  // The lambda hands back the answer of Write, and the failed write has to come out as 0.
  EXPECT_EQ(test_support::RunWithFileSizeLimit(64, [&] {
              CVORNIniFile file(Path());
              return file.Write(&settings);
            }),
            0);
  EXPECT_EQ(ReadBytes(Path()), before);
  EXPECT_EQ(test_support::DirectoryEntries(dir.Path()), std::vector<std::string>{"quillon.ini"});
  // Without the limit the same write replaces the file.
  EXPECT_NE(Written(settings), before);
  EXPECT_EQ(test_support::DirectoryEntries(dir.Path()), std::vector<std::string>{"quillon.ini"});
}

// Read tries to create a missing file, which fails here for lack of the directory, so it answers
// false as Write does. The file functions of wxWidgets log their own errors, and the counter shows
// that none of these reaches the user.
TEST_F(SettingsFileTest, AFileThatCannotBeWrittenFailsSilently) {
  const std::string path = dir.File("missing-directory/quillon.ini");
  CCountingLog log;
  SVORNAppSettings settings;
  CVORNIniFile file(path);
  EXPECT_FALSE(file.Write(&settings));
  EXPECT_FALSE(file.Read(&settings, kScreen));
  EXPECT_EQ(log.messages, 0);
  // A directory in the file's place cannot be read either.
  CVORNIniFile directory(dir.Path());
  EXPECT_FALSE(directory.Read(&settings, kScreen));
  EXPECT_EQ(log.messages, 0);
  // None of the failed reads may have touched the record.
  EXPECT_EQ(settings, SVORNAppSettings{});
}

// An empty file has no valid header and is refused like a foreign one, whereas a missing file is
// created and read with success.
TEST_F(SettingsFileTest, EmptyFileLeavesTheDefaults) {
  ASSERT_TRUE(WriteBytes(Path(), ""));
  SVORNAppSettings settings;
  CVORNIniFile file(Path());
  EXPECT_FALSE(file.Read(&settings, kScreen));
  EXPECT_EQ(settings, SVORNAppSettings{});
}

TEST_F(SettingsFileTest, RecentEntriesAreWrittenUpToTheFirstIncompleteOne) {
  SVORNAppSettings settings;
  settings.lastLoadedFiles[0] = {"a.gds", "/d/"};
  settings.lastLoadedFiles[1] = {"b.gbr", "/e/"};
  std::vector<std::string> lines = DosLines(Written(settings));
  // Two entries add two lines each to the 60 of the default file.
  ASSERT_EQ(lines.size(), 64u);
  EXPECT_EQ(lines[5], "LAST_LOADED_FILES=2");
  EXPECT_EQ(lines[6], "a.gds");
  EXPECT_EQ(lines[7], "/d/");
  EXPECT_EQ(lines[8], "b.gbr");
  EXPECT_EQ(lines[9], "/e/");
  EXPECT_EQ(lines[10], "NEW_WINDOW_FOR_EACH_FILE=1");

  // Entry 1 now lacks its directory, so the list ends before it. Entry 2 is complete but is not
  // written either, which leaves a count of 1 and 62 lines.
  settings.lastLoadedFiles[1].directory.clear();
  settings.lastLoadedFiles[2] = {"c.dxf", "/f/"};
  lines = DosLines(Written(settings));
  ASSERT_EQ(lines.size(), 62u);
  EXPECT_EQ(lines[5], "LAST_LOADED_FILES=1");
  EXPECT_EQ(lines[8], "NEW_WINDOW_FOR_EACH_FILE=1");
}

// This holds only while the values of NonDefaultSettings lie within the ranges that Read accepts
// for kScreen; a value outside them would come back clamped or as the default.
TEST_F(SettingsFileTest, WriteThenReadGivesAnEqualRecord) {
  const SVORNAppSettings original = NonDefaultSettings();
  Written(original);
  SVORNAppSettings settings;
  CVORNIniFile file(Path());
  EXPECT_TRUE(file.Read(&settings, kScreen));
  EXPECT_EQ(settings, original);
}

// Backs up the round trip above: a key whose value equals the default there could be lost in
// reading without being noticed. A new setting therefore needs a different value in
// NonDefaultSettings too.
TEST_F(SettingsFileTest, TheNonDefaultRecordChangesEveryKey) {
  const std::vector<std::string> defaults = DosLines(Written(SVORNAppSettings{}));
  std::vector<std::string> changed = DosLines(Written(NonDefaultSettings()));
  // The record has to fill every slot of the recent list, each giving two lines. The entries begin
  // at index 6, right after the count line.
  ASSERT_EQ(changed.size(), 60u + 2 * kRecentFileCount);
  // Without the entry lines both files have their keys on the same lines.
  changed.erase(changed.begin() + 6, changed.begin() + 6 + 2 * kRecentFileCount);
  ASSERT_EQ(changed.size(), defaults.size());
  // The first and the last line are left out, since the header and END_OF_FILE are the same in
  // both files.
  for (size_t i = 1; i + 1 < defaults.size(); ++i) {
    EXPECT_NE(changed[i], defaults[i]) << "line " << i;
  }
}

TEST(TextFileReaders, ReadInt) {
  struct SCase {
    char const* text;
    bool result;
    int value;
  };
  // The value is set even when the answer is false: "12 " gives 12, "0x10" gives the 0 before the
  // x, and numbers too large saturate at the limits of int. Blanks are accepted before the number
  // but not after it.
  const SCase cases[] = {
      {" 12", true, 12},         {"12 ", false, 12},   {"+7", true, 7},
      {"", false, 0},            {"0x10", false, 0},   {"-3000000000", false, -2147483647 - 1},
      {"3000000000", false, 2147483647},               {"99999999999999999999", false, 2147483647},
      {"-12", true, -12},        {"+-1", false, 0},    {"abc", false, 0},
      {"2147483647", true, 2147483647},
  };
  for (SCase const& c : cases) {
    SCOPED_TRACE(c.text);
    wxString value(c.text);
    // No case expects 99, so an out value left unwritten is noticed.
    int out = 99;
    EXPECT_EQ(CVORNTextFile::ReadInt(value, out), c.result);
    EXPECT_EQ(out, c.value);
    // The field is used up on failure too, so a caller can go on with the next one.
    EXPECT_TRUE(value.empty());
  }
}

TEST(TextFileReaders, FieldsAreConsumedFromTheFront) {
  wxString value = "1,x,3";
  int numbers[3] = {0, 0, 0};
  // The 1 is stored, then x fails and ends the reading. Both fields are gone from the text, which
  // leaves 3.
  EXPECT_FALSE(CVORNTextFile::ReadInts(value, 3, numbers));
  EXPECT_EQ(numbers[0], 1);
  EXPECT_EQ(value, "3");
  // A count of zero and a null target are refused rather than taken as nothing to do.
  EXPECT_FALSE(CVORNTextFile::ReadInts(value, 0, numbers));
  EXPECT_FALSE(CVORNTextFile::ReadInts(value, 1, nullptr));

  value = "1,0";
  bool flag = false;
  EXPECT_TRUE(CVORNTextFile::ReadBool(value, flag));
  EXPECT_TRUE(flag);
  EXPECT_TRUE(CVORNTextFile::ReadBool(value, flag));
  EXPECT_FALSE(flag);
  value = "yes";
  // Unlike ReadInt, ReadBool leaves its target alone on failure, which is why HIDE_TEXT=abc after
  // HIDE_TEXT=1 keeps the setting on.
  flag = true;
  EXPECT_FALSE(CVORNTextFile::ReadBool(value, flag));
  EXPECT_TRUE(flag);

  wxString text;
  // The first read takes a and its comma, the second an empty field up to the last comma. Nothing
  // is left for the third, which answers false.
  value = "a,,";
  EXPECT_TRUE(CVORNTextFile::ReadString(value, text));
  EXPECT_EQ(text, "a");
  EXPECT_TRUE(CVORNTextFile::ReadString(value, text));  // an empty field before a comma
  EXPECT_EQ(text, "");
  EXPECT_FALSE(CVORNTextFile::ReadString(value, text));  // the last field, empty
}

TEST(TextFileReaders, ReadDouble) {
  struct SCase {
    char const* text;
    bool result;
    double value;
  };
  const double huge = std::numeric_limits<double>::infinity();
  // As with ReadInt, the target is set on failure as well: 1.5x gives 1.5, a number too large
  // gives infinity, and one too small gives 0.
  const SCase cases[] = {
      {" 2.5", true, 2.5},   {"+0.25", true, 0.25},  {"-1e3", true, -1000.0},
      {"1.5x", false, 1.5},  {"", false, 0.0},       {"1e400", false, huge},
      {"-1e400", false, -huge}, {"1e-400", false, 0.0}, {"abc", false, 0.0},
  };
  for (SCase const& c : cases) {
    SCOPED_TRACE(c.text);
    wxString value(c.text);
    double out = 99.0;
    EXPECT_EQ(CVORNTextFile::ReadDouble(value, out), c.result);
    EXPECT_EQ(out, c.value);
  }
  // The words nan and inf are read as valid numbers, in contrast to 1e400, which overflows;
  // callers that need a finite value must test for it.
  wxString value = "nan,inf";
  double out[2] = {0.0, 0.0};
  EXPECT_TRUE(CVORNTextFile::ReadDoubles(value, 2, out));
  // NaN is not equal to itself, so a plain comparison could not check it.
  EXPECT_TRUE(std::isnan(out[0]));
  EXPECT_TRUE(std::isinf(out[1]));
}

TEST_F(SettingsFileTest, TruncateFileEmptiesOrCreates) {
  CVORNTextFile missing(Path());
  EXPECT_TRUE(missing.TruncateFile());
  EXPECT_TRUE(wxFileExists(Path()));
  ASSERT_TRUE(WriteBytes(Path(), "some\nlines\n"));
  CVORNTextFile existing(Path());
  // Opened first, so that truncating has to deal with a file already in use; it must be closed
  // afterwards.
  ASSERT_TRUE(existing.Open());
  EXPECT_TRUE(existing.TruncateFile());
  EXPECT_FALSE(existing.IsOpened());
  EXPECT_EQ(ReadBytes(Path()), "");
}

TEST_F(SettingsFileTest, TextIsWrittenAsUtf8AndLatin1IsRead) {
  SVORNAppSettings settings;
  // The hex escape ends at the h because that is no hex digit; a letter from a to f there would
  // become part of it.
  settings.lastFilePath = wxString::FromUTF8("/tmp/Z\xc3\xa4hler");
  const std::string bytes = Written(settings);
  EXPECT_NE(bytes.find("LAST_FILE_PATH=/tmp/Z\xc3\xa4hler\r\n"), std::string::npos);
  SVORNAppSettings back;
  CVORNIniFile reader(Path());
  EXPECT_TRUE(reader.Read(&back, kScreen));
  EXPECT_EQ(back.lastFilePath, settings.lastFilePath);

  // An 8-bit file, as an editor may leave it, still gives every line.
  SVORNAppSettings latin1 = ReadLines({kV3, "LAST_FILE_PATH=Z\xe4hler", "HIDE_TEXT=1"});
  // The byte e4 followed by h is not valid UTF-8, so the text has to be taken as Latin-1, where e4
  // is the same letter that UTF-8 writes as c3 a4.
  EXPECT_EQ(latin1.lastFilePath, wxString::FromUTF8("Z\xc3\xa4hler"));
  EXPECT_TRUE(latin1.hideText);
}

TEST_F(SettingsFileTest, NumbersIgnoreTheUsersLocale) {
  test_support::CCommaDecimalLocale locale;
  ASSERT_TRUE(locale.Entered()) << locale.Why();
  char printed[16];
  // Proves that the locale is in force: if printf still wrote a point, the checks below would pass
  // without testing anything.
  std::snprintf(printed, sizeof printed, "%f", 0.5);
  ASSERT_STREQ(printed, "0,500000");
  const std::string bytes = Written(SVORNAppSettings{});
  EXPECT_NE(bytes.find("DISPLAY_TRANSPARENCY_VALUE=0.500000\r\n"), std::string::npos);
  const SVORNAppSettings settings = ReadLines({kV3, "DISPLAY_TRANSPARENCY_VALUE=0.250000"});
  // A reader that followed the locale would stop at the point and give 0.
  EXPECT_EQ(settings.displayTransparencyValue, 0.25);
}

// Each value of HOME is set in a block of its own, so one ends before the next begins. A slash at
// the end of HOME is not doubled, and an empty HOME gives the bare name, which is relative to the
// current directory.
TEST(SettingsFileLocation, HomeDirectoryOrCurrentDirectory) {
  {
    CScopedEnvironment home("HOME", "/x");
    EXPECT_EQ(GetSettingsFilePath(), "/x/quillon.ini");
  }
  {
    CScopedEnvironment home("HOME", "/x/");
    EXPECT_EQ(GetSettingsFilePath(), "/x/quillon.ini");
  }
  {
    CScopedEnvironment home("HOME", "");
    EXPECT_EQ(GetSettingsFilePath(), "quillon.ini");
  }
}

}  // namespace
