// The layer-settings file: its writer, its reader in three versions, and its limits.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "app_test_support.h"
#include "file_size_limit.h"
#include "layer_settings_file.h"

namespace {

using Records = std::vector<CVORNLayerDisplaySettings>;
constexpr char kV1[] = "Quillon; Layer Settings file; Written by Quillon";
constexpr char kV2[] = "Quillon; Layer Settings file V.2; Written by Quillon, do not edit by hand";
constexpr char kV3[] = "Quillon; Layer Settings file V.3; Written by Quillon, do not edit by hand";

// The two records of the file format's example.
Records ExampleRecords() {
  CVORNLayerDisplaySettings metal;
  metal.layerKey = "5";
  metal.qlnLayerId = 3;
  metal.colour = {255, 0, 0, true};
  metal.brush = SVORNBrush::Stipple({255, 255, 255, true},
                                    {0xC0, 0x30, 0x0C, 0x03, 0xC0, 0x30, 0x0C, 0x03});
  metal.displayName = "Metal1";
  CVORNLayerDisplaySettings top;
  top.keyType = CVORNLayerDisplaySettings::kByName;
  top.layerKey = "TOP";
  top.qlnLayerId = 7;
  top.fileId = 1;
  top.brush = SVORNBrush::Solid({0, 0, 0, true});
  top.visible = false;
  return {metal, top};
}

const std::vector<std::string> kExampleLines = {
    "LAYER_ID=5",     "QLN_ID=3",      "FILE_ID=0",      "DATA_TYPE=0",
    "COLOR=255,0,0",  "BRUSH=8,8,192,48,12,3,192,48,12,3", "VISIBILITY=1",
    "DISPLAY_NAME=Metal1", "LAYER_NAME=TOP", "QLN_ID=7", "FILE_ID=1", "DATA_TYPE=0",
    "COLOR=0,0,0",    "BRUSH=NONE",    "VISIBILITY=0",   "DISPLAY_NAME="};

std::string Lines(std::vector<std::string> const& lines, char const* end = "\r\n") {
  std::string text;
  for (auto const& line : lines) text += line + end;
  return text;
}

bool SameRecord(CVORNLayerDisplaySettings const& a, CVORNLayerDisplaySettings const& b) {
  return a.qlnLayerId == b.qlnLayerId && a.fileId == b.fileId && a.dataType == b.dataType &&
         a.layerKey == b.layerKey && a.keyType == b.keyType && a.hasColour == b.hasColour &&
         a.colour == b.colour && a.hasBrush == b.hasBrush && a.brush == b.brush &&
         a.visible == b.visible && a.displayName == b.displayName;
}

class LayerSettingsFile : public ::testing::Test {
 protected:
  std::string Path() const { return dir.File("layers.lsm"); }

  // Reads bytes written to the file; result and version through the pointers.
  Records ReadText(std::string const& bytes, bool* result = nullptr, int32_t* version = nullptr) {
    EXPECT_TRUE(WriteBytes(Path(), bytes));
    return ReadPath(Path(), result, version);
  }
  static Records ReadPath(std::string const& path, bool* result = nullptr,
                          int32_t* version = nullptr) {
    CVORNLayerSettingsFile file(wxString::FromUTF8(path));
    Records list;
    const bool read = file.Read(list);
    if (result != nullptr) *result = read;
    if (version != nullptr) *version = file.version;
    return list;
  }
  // A version 3 file of the lines between the header and END_OF_FILE.
  Records ReadV3(std::vector<std::string> lines, bool* result = nullptr) {
    lines.insert(lines.begin(), kV3);
    lines.push_back("END_OF_FILE");
    return ReadText(Lines(lines), result);
  }

  CTempDirectory dir;
};

TEST_F(LayerSettingsFile, DefaultRecord) {
  const CVORNLayerDisplaySettings r;
  EXPECT_EQ(r.keyType, CVORNLayerDisplaySettings::kByNumber);
  EXPECT_EQ(r.layerKey, "");
  EXPECT_EQ(r.GetLayerNumber(), -1);
  EXPECT_EQ(r.qlnLayerId, -1);
  EXPECT_EQ(r.brush.style, VORN_BRUSH_STIPPLE);
  for (uint8_t row : r.brush.rows) EXPECT_EQ(row, 0xFF);
  EXPECT_TRUE(r.visible);
  EXPECT_EQ(r.colour, (SVORNColour{0, 0, 0, true}));
  EXPECT_FALSE(r.hasColour);
  EXPECT_FALSE(r.hasBrush);
  // A copy changed in colour, fill and texts leaves the original as it was.
  CVORNLayerDisplaySettings copy = r;
  copy.colour = {1, 2, 3, true};
  copy.brush.rows[0] = 0;
  copy.layerKey = "9";
  copy.displayName = "x";
  EXPECT_TRUE(SameRecord(r, CVORNLayerDisplaySettings{}));
}

TEST_F(LayerSettingsFile, WriterGolden) {
  Records records = ExampleRecords();
  CVORNLayerDisplaySettings other;  // key type 2 writes no line
  other.keyType = 2;
  other.layerKey = "1";
  records.insert(records.begin() + 1, other);
  CVORNLayerDisplaySettings abc;  // a by-number key that is no number is written as -1
  abc.layerKey = "abc";
  ASSERT_TRUE(CVORNLayerSettingsFile(wxString::FromUTF8(Path())).Write(records));
  std::vector<std::string> lines = {kV3};
  lines.insert(lines.end(), kExampleLines.begin(), kExampleLines.end());
  lines.push_back("END_OF_FILE");
  EXPECT_EQ(ReadBytes(Path()), Lines(lines));
  EXPECT_EQ(CVORNLayerSettingsFile::Format({abc}).substr(std::string(kV3).size() + 2, 13),
            "LAYER_ID=-1\r\n");
}

TEST_F(LayerSettingsFile, ReaderTable) {
  bool ok = false;
  int32_t version = 0;
  // Header and end only; an empty file; a header with a trailing blank; a UTF-8 mark before it.
  EXPECT_TRUE(ReadText(Lines({kV3, "END_OF_FILE"}), &ok).empty());
  EXPECT_TRUE(ok);
  for (std::string bad : {std::string(), std::string(kV3) + " \r\nEND_OF_FILE\r\n",
                          "\xEF\xBB\xBF" + std::string(kV3) + "\r\nEND_OF_FILE\r\n",
                          std::string("Quillon; Layer Settings file V.4; Written by Quillon, do not edit by hand\r\n")}) {
    CVORNLayerSettingsFile file(wxString::FromUTF8(Path()));
    file.version = 7;
    ASSERT_TRUE(WriteBytes(Path(), bad));
    Records list(1);
    EXPECT_FALSE(file.Read(list));
    EXPECT_EQ(list.size(), 1u);
    EXPECT_EQ(file.version, 7);
  }
  for (auto [header, expected] : {std::pair{kV1, 1}, {kV2, 2}, {kV3, 3}}) {
    ReadText(Lines({header}), &ok, &version);
    EXPECT_TRUE(ok);
    EXPECT_EQ(version, expected);
  }
  // Version 3: a record ends at DISPLAY_NAME; without it, nothing is appended.
  EXPECT_TRUE(ReadV3({"LAYER_ID=5", "QLN_ID=3", "VISIBILITY=0"}).empty());
  // Version 1: a record ends at VISIBILITY; a DISPLAY_NAME after it changes nothing.
  Records v1 = ReadText(Lines({kV1, "LAYER_ID=5", "VISIBILITY=1", "DISPLAY_NAME=late",
                               "LAYER_NAME=B", "QLN_ID=9", "VISIBILITY=0", "LAYER_ID=6",
                               "VISIBILITY=1"}));
  ASSERT_EQ(v1.size(), 3u);
  EXPECT_EQ(v1[0].displayName, "");
  EXPECT_EQ(v1[0].qlnLayerId, 0);
  EXPECT_EQ(v1[1].qlnLayerId, 9);  // its own QLN_ID overrides the place
  EXPECT_EQ(v1[2].qlnLayerId, 2);
  Records v2 = ReadText(Lines({kV2, "LAYER_ID=1", "DISPLAY_NAME=", "LAYER_ID=2", "DISPLAY_NAME="}));
  ASSERT_EQ(v2.size(), 2u);
  EXPECT_EQ(v2[1].qlnLayerId, 1);
  // The place counts only this reading's records, whatever the list held before.
  {
    ASSERT_TRUE(WriteBytes(Path(), Lines({kV2, "LAYER_ID=1", "DISPLAY_NAME="})));
    Records list(4);
    ASSERT_TRUE(CVORNLayerSettingsFile(wxString::FromUTF8(Path())).Read(list));
    ASSERT_EQ(list.size(), 5u);
    EXPECT_EQ(list[4].qlnLayerId, 0);
  }
  EXPECT_EQ(ReadV3({"LAYER_ID=1", "DISPLAY_NAME="}).at(0).qlnLayerId, -1);

  struct Row {
    char const* line;
    std::function<void(CVORNLayerDisplaySettings const&)> check;
  } const rows[] = {
      {"LAYER_ID=abc", [](auto const& r) { EXPECT_EQ(r.layerKey, ""); }},
      {"LAYER_ID=-3", [](auto const& r) { EXPECT_EQ(r.layerKey, ""); }},
      {"LAYER_ID=40000", [](auto const& r) { EXPECT_EQ(r.layerKey, ""); }},
      {"LAYER_ID=65536", [](auto const& r) { EXPECT_EQ(r.layerKey, "65536"); EXPECT_EQ(r.GetLayerNumber(), 0); }},
      {"FILE_ID=12abc", [](auto const& r) { EXPECT_EQ(r.fileId, 12); }},
      {"FILE_ID=65537", [](auto const& r) { EXPECT_EQ(r.fileId, 1); }},
      {"DATA_TYPE=x", [](auto const& r) { EXPECT_EQ(r.dataType, 0); }},
      {"QLN_ID=", [](auto const& r) { EXPECT_EQ(r.qlnLayerId, 0); }},
      {"QLN_ID=99999999999999999999", [](auto const& r) { EXPECT_EQ(r.qlnLayerId, 2147483647); }},
      {"COLOR=1,2", [](auto const& r) { EXPECT_FALSE(r.hasColour); EXPECT_EQ(r.colour, (SVORNColour{0, 0, 0, true})); }},
      {"COLOR=1,2,3 ", [](auto const& r) { EXPECT_FALSE(r.hasColour); }},
      {"COLOR=256,0,-1", [](auto const& r) { EXPECT_TRUE(r.hasColour); EXPECT_EQ(r.colour, (SVORNColour{0, 0, 255, true})); }},
      {"COLOR= 1, 2, 3", [](auto const& r) { EXPECT_EQ(r.colour, (SVORNColour{1, 2, 3, true})); }},
      {"COLOR=NONE", [](auto const& r) { EXPECT_FALSE(r.hasColour); }},
      {"BRUSH=8,8,255,255,255,255,255,255,255,255", [](auto const& r) { EXPECT_TRUE(r.hasBrush); EXPECT_EQ(r.brush, CVORNLayerDisplaySettings{}.brush); }},
      {"BRUSH=8,8,128,0,0,0,0,0,0,0,77,x", [](auto const& r) {
         EXPECT_TRUE(r.hasBrush);
         EXPECT_EQ(r.brush, SVORNBrush::Stipple({255, 255, 255, true}, {0x80, 0, 0, 0, 0, 0, 0, 0}));
       }},
      {"BRUSH=8,8,256,0,0,0,0,0,0,-1", [](auto const& r) { EXPECT_EQ(r.brush.rows[0], 0); EXPECT_EQ(r.brush.rows[7], 255); }},
      {"BRUSH=7,8,1,1,1,1,1,1,1,1", [](auto const& r) { EXPECT_FALSE(r.hasBrush); }},
      {"BRUSH=8,8,1,1,1,1,1,1,1", [](auto const& r) { EXPECT_FALSE(r.hasBrush); }},
      {"BRUSH=NONE", [](auto const& r) { EXPECT_FALSE(r.hasBrush); }},
      {"VISIBILITY=0", [](auto const& r) { EXPECT_FALSE(r.visible); }},
      {"VISIBILITY=2", [](auto const& r) { EXPECT_TRUE(r.visible); }},
      {"VISIBILITY=x", [](auto const& r) { EXPECT_TRUE(r.visible); }},
      {"LAYER_ID =5", [](auto const& r) { EXPECT_EQ(r.layerKey, "7"); }},
      {"layer_id=5", [](auto const& r) { EXPECT_EQ(r.layerKey, "7"); }},
      {"END_OF_FILE=x", [](auto const& r) { EXPECT_EQ(r.layerKey, "7"); }},
      {"=5", [](auto const& r) { EXPECT_EQ(r.layerKey, "7"); }},
  };
  for (Row const& row : rows) {
    SCOPED_TRACE(row.line);
    const Records got = ReadV3({"LAYER_ID=7", row.line, "DISPLAY_NAME=n"}, &ok);
    EXPECT_TRUE(ok);
    ASSERT_EQ(got.size(), 1u);
    row.check(got[0]);
  }
  // A second DISPLAY_NAME appends the record again; lines after END_OF_FILE are not read.
  Records twice = ReadText(Lines({kV3, "LAYER_NAME=A,B", "DISPLAY_NAME=one", "DISPLAY_NAME=two,x",
                                  "END_OF_FILE", "LAYER_ID=1", "DISPLAY_NAME="}));
  ASSERT_EQ(twice.size(), 2u);
  EXPECT_EQ(twice[0].layerKey, "A");
  EXPECT_EQ(twice[0].displayName, "one");
  EXPECT_EQ(twice[1].displayName, "two");
  // Lines before the first key line change the default record.
  Records early = ReadV3({"COLOR=4,5,6", "DISPLAY_NAME=d"});
  ASSERT_EQ(early.size(), 1u);
  EXPECT_EQ(early[0].colour, (SVORNColour{4, 5, 6, true}));
  // A file cut in the middle of a record: the finished records only.
  Records cut = ReadText(Lines({kV3, "LAYER_ID=1", "DISPLAY_NAME=", "LAYER_ID=2", "COLOR=1,"}, "\n"), &ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(cut.size(), 1u);
}

TEST_F(LayerSettingsFile, RoundTripWithTheListedChanges) {
  Records records = ExampleRecords();
  for (char const* key : {"0", "32767", "32768", "65536", "007", "-4", "x"}) {
    CVORNLayerDisplaySettings r;
    r.layerKey = key;
    r.fileId = -3;
    r.dataType = 17;
    r.qlnLayerId = 11;
    r.visible = false;
    r.colour = {1, 2, 3, true};
    r.displayName = std::string("n\xE9\xFF\x80,rest");
    records.push_back(r);
  }
  CVORNLayerDisplaySettings byName;
  byName.keyType = CVORNLayerDisplaySettings::kByName;
  byName.layerKey = "M\xE4tal,2";
  records.push_back(byName);
  CVORNLayerDisplaySettings dropped;
  dropped.keyType = 5;
  records.push_back(dropped);
  ASSERT_TRUE(CVORNLayerSettingsFile(wxString::FromUTF8(Path())).Write(records));
  const Records back = ReadPath(Path());
  ASSERT_EQ(back.size(), records.size() - 1);
  for (size_t i = 0; i < back.size(); ++i) {
    SCOPED_TRACE(i);
    CVORNLayerDisplaySettings expected = records[i];
    expected.hasColour = true;
    expected.hasBrush = expected.brush.style == VORN_BRUSH_STIPPLE;
    if (!expected.hasBrush) expected.brush = CVORNLayerDisplaySettings{}.brush;
    expected.layerKey = expected.layerKey.substr(0, expected.layerKey.find(','));
    expected.displayName = expected.displayName.substr(0, expected.displayName.find(','));
    if (expected.keyType == 0) {
      const int16_t n = expected.GetLayerNumber();
      expected.layerKey = n < 0 ? std::string() : std::to_string(n);
    }
    EXPECT_TRUE(SameRecord(back[i], expected)) << back[i].layerKey << " / " << expected.layerKey;
  }
  EXPECT_EQ(back.back().layerKey, "M\xE4tal");
  EXPECT_EQ(back[2].displayName, "n\xE9\xFF\x80");
}

TEST_F(LayerSettingsFile, AnyLineEnding) {
  std::vector<std::string> lines = {kV3};
  lines.insert(lines.end(), kExampleLines.begin(), kExampleLines.end());
  const Records expected = ReadText(Lines(lines) + "END_OF_FILE\r\n");
  ASSERT_EQ(expected.size(), 2u);
  std::string mixed;
  for (size_t i = 0; i < lines.size(); ++i) mixed += lines[i] + (i % 3 == 0 ? "\r\n" : i % 3 == 1 ? "\n" : "\r");
  for (std::string const& text : {Lines(lines, "\n"), Lines(lines, "\r"), mixed,
                                  Lines(lines, "\n") + "END_OF_FILE"}) {
    const Records got = ReadText(text);
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_TRUE(SameRecord(got[i], expected[i]));
  }
}

// Runs the read in a child that an alarm ends after 20 s: a read that blocks fails the test.
int ReadInChild(std::string const& path) {
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    ::alarm(20);
    Records list(1);
    const bool read = CVORNLayerSettingsFile(wxString::FromUTF8(path)).Read(list);
    ::_exit(!read && list.size() == 1 ? 0 : 1);
  }
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

TEST_F(LayerSettingsFile, BadInputFailsCleanly) {
  const std::string fifo = dir.File("fifo.lsm");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string big = dir.File("big.lsm");
  ASSERT_TRUE(WriteBytes(big, std::string(kV3) + "\r\n"));
  std::filesystem::resize_file(big, CVORNLayerSettingsFile::kMaxFileSize + 1);
  std::string many = std::string(kV3) + "\r\n";
  for (int i = 0; i < 70000; ++i) many += "DISPLAY_NAME=\r\n";
  const std::string manyPath = dir.File("many.lsm");
  ASSERT_TRUE(WriteBytes(manyPath, many));
  for (std::string const& path : {dir.File("missing.lsm"), dir.Path(), fifo,
                                  std::string("/dev/zero"), big, manyPath}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(ReadInChild(path), 0);
  }
  // Exactly the limit of records still reads.
  std::string limit = std::string(kV3) + "\r\n";
  for (size_t i = 0; i < CVORNLayerSettingsFile::kMaxRecords; ++i) limit += "DISPLAY_NAME=\r\n";
  EXPECT_EQ(ReadText(limit).size(), CVORNLayerSettingsFile::kMaxRecords);
  // A long key line and NUL bytes are kept as bytes or skipped.
  bool ok = false;
  const Records odd = ReadV3({"LAYER_NAME=" + std::string(1 << 20, 'k'), std::string("DISPLAY_NAME=a\0b", 16),
                              std::string(1 << 20, '='), std::string("\0\0=\0", 4)}, &ok);
  EXPECT_TRUE(ok);
  ASSERT_EQ(odd.size(), 1u);
  EXPECT_EQ(odd[0].layerKey.size(), 1u << 20);
  EXPECT_EQ(odd[0].displayName, std::string("a\0b", 3));
}

// Bytes flipped, lines cut, duplicated and reordered: never a crash or a hang, and a failing
// read leaves the list as it was.
TEST_F(LayerSettingsFile, MutatedFilesNeverCrash) {
  std::vector<std::string> lines = {kV3};
  lines.insert(lines.end(), kExampleLines.begin(), kExampleLines.end());
  lines.push_back("END_OF_FILE");
  std::mt19937 random(20261217);
  for (int round = 0; round < 3000; ++round) {
    std::vector<std::string> m = lines;
    const int edits = 1 + static_cast<int>(random() % 4);
    for (int e = 0; e < edits; ++e) {
      const size_t i = random() % m.size();
      switch (random() % 4) {
        case 0:
          if (!m[i].empty()) m[i][random() % m[i].size()] = static_cast<char>(random());
          break;
        case 1: m[i] = m[i].substr(0, random() % (m[i].size() + 1)); break;
        case 2: m.insert(m.begin() + static_cast<long>(i), m[i]); break;
        default: std::swap(m[i], m[random() % m.size()]); break;
      }
    }
    bool ok = false;
    ASSERT_TRUE(WriteBytes(Path(), Lines(m, round % 2 ? "\n" : "\r\n")));
    Records list(2);
    CVORNLayerSettingsFile file(wxString::FromUTF8(Path()));
    ok = file.Read(list);
    if (!ok) {
      ASSERT_EQ(list.size(), 2u);
    }
  }
}

TEST_F(LayerSettingsFile, FailedWritesKeepTheOldFile) {
  const Records example = ExampleRecords();
  // No directory, a directory or a FIFO as the target: false, nothing written.
  const std::string fifo = dir.File("fifo.lsm");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (std::string const& path : {dir.File("none/x.lsm"), dir.Path(), fifo}) {
    SCOPED_TRACE(path);
    EXPECT_FALSE(CVORNLayerSettingsFile(wxString::FromUTF8(path)).Write(example));
  }
  EXPECT_EQ(test_support::DirectoryEntries(dir.Path()), std::vector<std::string>{"fifo.lsm"});
  // A full disk while 10,000 records are written over a small file.
  ASSERT_TRUE(CVORNLayerSettingsFile(wxString::FromUTF8(Path())).Write(example));
  const std::string before = ReadBytes(Path());
  Records many;
  for (int i = 0; i < 10000; ++i) {
    CVORNLayerDisplaySettings r;
    r.layerKey = std::to_string(i % 30000);
    r.displayName = "layer " + std::to_string(i);
    many.push_back(r);
  }
  EXPECT_EQ(test_support::RunWithFileSizeLimit(static_cast<long>(before.size()) + 4096, [&] {
              return CVORNLayerSettingsFile(wxString::FromUTF8(Path())).Write(many);
            }),
            0);
  EXPECT_EQ(ReadBytes(Path()), before);
  EXPECT_EQ(test_support::DirectoryEntries(dir.Path()),
            (std::vector<std::string>{"fifo.lsm", "layers.lsm"}));
  // A symbolic link stays a link, to the new content.
  const std::string link = dir.File("link.lsm");
  ASSERT_EQ(::symlink("layers.lsm", link.c_str()), 0);
  ASSERT_TRUE(CVORNLayerSettingsFile(wxString::FromUTF8(link)).Write({example[1]}));
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(ReadPath(link).size(), 1u);
  // CR, LF and NUL inside names are written as blanks: one record comes back.
  CVORNLayerDisplaySettings injected;
  injected.keyType = CVORNLayerDisplaySettings::kByName;
  injected.layerKey = std::string("A\r\nLAYER_ID=9\0x", 15);
  injected.displayName = "d\nDISPLAY_NAME=e";
  ASSERT_TRUE(CVORNLayerSettingsFile(wxString::FromUTF8(Path())).Write({injected}));
  const Records back = ReadPath(Path());
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back[0].layerKey, "A  LAYER_ID=9 x");
  EXPECT_EQ(back[0].displayName, "d DISPLAY_NAME=e");
}

}  // namespace
