/*
 * Turns the settings record into lines of text and back, driven by one ordered table. Write walks
 * the table and formats each key by its kind. Read goes through the file's lines, looks each key
 * up in the same table and stores through the entry's member pointer or compound reader, so keys
 * may come in any order before the end mark and a missing key keeps the record's value. The recent
 * files are the exception: their entry lines carry no key, so ReadRecentFiles advances nextLine,
 * the position it shares with Read, and can end Read's loop through reachedEnd.
 */
#include "ini_file.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <string>

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/utils.h>

#include "file_contents.h"

namespace {

using S = SVORNAppSettings;

// How a key's value is read and written.
enum class eSettingsKeyKind { Text, Int, Double, Bool, Compound, RecentFiles };

// Reads a compound value into the record; true when it stored anything.
using FReadCompound = bool (*)(CVORNIniFile& file, wxString& value, S& settings,
                               SVORNPixelSize screen);
// Gives a compound value's text.
using FWriteCompound = wxString (*)(S const& settings);

// One key of the file, in file order. Int and double keys may carry the range they are clamped
// to after reading (lowest > highest: none).
struct SSettingsKey {
  // The kind decides which of the pointers below is followed: one member pointer for the simple
  // kinds, read and write together for Compound, none for RecentFiles. Read and Write do not test
  // them for null, so kind and pointer must match.
  char const* key;
  eSettingsKeyKind kind;
  wxString S::*text = nullptr;
  int S::*integer = nullptr;
  double S::*real = nullptr;
  bool S::*flag = nullptr;
  // Held as double for both number kinds; Read casts the bounds back to int for an Int key.
  double lowest = 1.0;
  double highest = 0.0;
  FReadCompound read = nullptr;
  FWriteCompound write = nullptr;

  // The default bounds 1 and 0 are the wrong way round and so mean no range, while 0 and 500
  // clamp. Equal bounds would count as a range of one value.
  bool IsClamped() const { return lowest <= highest; }
};

// This builder and the four below set the kind together with the pointer that belongs to it, which
// keeps the two from drifting apart in the table.
constexpr SSettingsKey Text(char const* key, wxString S::*field) {
  SSettingsKey k{key, eSettingsKeyKind::Text};
  k.text = field;
  return k;
}
constexpr SSettingsKey Int(char const* key, int S::*field, double lowest = 1.0,
                           double highest = 0.0) {
  SSettingsKey k{key, eSettingsKeyKind::Int};
  k.integer = field;
  k.lowest = lowest;
  k.highest = highest;
  return k;
}
constexpr SSettingsKey Double(char const* key, double S::*field, double lowest = 1.0,
                              double highest = 0.0) {
  SSettingsKey k{key, eSettingsKeyKind::Double};
  k.real = field;
  k.lowest = lowest;
  k.highest = highest;
  return k;
}
constexpr SSettingsKey Bool(char const* key, bool S::*field) {
  SSettingsKey k{key, eSettingsKeyKind::Bool};
  k.flag = field;
  return k;
}
// Both functions are required: Read calls the first and Write the second without a null check.
// What write puts out must have the item order and count that read expects.
constexpr SSettingsKey Compound(char const* key, FReadCompound read, FWriteCompound write) {
  SSettingsKey k{key, eSettingsKeyKind::Compound};
  k.read = read;
  k.write = write;
  return k;
}

// to_chars writes no terminating null, so the length is taken from the returned end pointer. The
// longest 32-bit value, -2147483648, needs 11 of the 16 characters.
wxString IntText(int value) {
  char buffer[16];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return wxString::FromAscii(buffer, result.ptr - buffer);
}

// "%f" in the C locale: six fraction digits.
wxString DoubleText(double value) {
  // The largest double has 309 digits before the point; with a sign, the point and six decimals
  // that makes 317 characters, so the conversion fits.
  char buffer[400];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
  return wxString::FromAscii(buffer, result.ptr - buffer);
}

// The values of a tuple, comma-separated.
template <typename... Values>
wxString TupleText(Values const&... values) {
  // A comma is added only once the text holds something, so 10, 20 and 30 give "10,20,30" with no
  // comma at either end. This relies on the first value not being an empty text.
  wxString text;
  ((text += (text.empty() ? wxString() : wxString(",")) + values), ...);
  return text;
}

// Two ints, each at least 0 and below the screen's width (the first) or height (the second).
bool ReadScreenPair(wxString& value, SVORNPixelSize screen, int (&v)[2]) {
  // The number of items is checked first, so the range tests look only at values that were read.
  // On a screen 1920 wide a first value of 1919 passes and 1920 is refused.
  return CVORNTextFile::ReadInts(value, 2, v) && v[0] >= 0 && v[0] < screen.width && v[1] >= 0 &&
         v[1] < screen.height;
}

// Used on tuples after parsing, so that one infinite or NaN item refuses the whole tuple before
// anything is stored.
bool AllFinite(double const* values, int count) {
  return std::all_of(values, values + count, [](double v) { return std::isfinite(v); });
}

// The order here is the order of the lines Write produces. The array size has to follow the number
// of entries: too small does not compile, while too large leaves trailing entries with a null key
// that FindKey and Write would still use. The table is built on the first call and lives until the
// program ends, so pointers into it stay valid.
std::array<SSettingsKey, 58> const& SettingsKeys() {
  static const std::array<SSettingsKey, 58> keys = {
      Text("LAST_FILE_PATH", &S::lastFilePath),
      Compound(
          "MAIN_WINDOW_POSITION",
          [](CVORNIniFile& f, wxString& v, S& s, SVORNPixelSize screen) {
            return f.ReadWindowPosition(v, s, screen);
          },
          [](S const& s) {
            return TupleText(IntText(s.mainWindowPosition.x), IntText(s.mainWindowPosition.y));
          }),
      Compound(
          "MAIN_WINDOW_SIZE",
          [](CVORNIniFile& f, wxString& v, S& s, SVORNPixelSize screen) {
            return f.ReadWindowSize(v, s, screen);
          },
          [](S const& s) {
            return TupleText(IntText(s.mainWindowSize.width), IntText(s.mainWindowSize.height));
          }),
      Bool("MAIN_WINDOW_MAXIMIZED", &S::mainWindowMaximized),
      SSettingsKey{"LAST_LOADED_FILES", eSettingsKeyKind::RecentFiles},
      Bool("NEW_WINDOW_FOR_EACH_FILE", &S::newWindowForEachFile),
      Bool("PAN_MODE_DYNAMIC", &S::panModeDynamic),
      Int("MAGNIFY_GLASS_SIZE", &S::magnifyGlassSize, 0, 500),
      Double("MAGNIFY_GLASS_ZOOM_FACTOR", &S::magnifyGlassZoomFactor, 2, 100),
      Double("MAGNIFY_WINDOW_ZOOM_FACTOR", &S::magnifyWindowZoomFactor, 2, 100),
      Bool("INVERSE_MOUSE_WHEEL_ZOOM", &S::inverseMouseWheelZoom),
      Bool("PRINT_FORCE_TO_BLACK", &S::printForceToBlack),
      Bool("LOAD_LAYER_SETTINGS_AUTO_BY_ID", &S::loadLayerSettingsAutoById),
      Text("LAYER_SETTINGS_FILENAME_BY_ID", &S::layerSettingsFilenameById),
      Bool("LOAD_LAYER_SETTINGS_AUTO_BY_NAME", &S::loadLayerSettingsAutoByName),
      Text("LAYER_SETTINGS_FILENAME_BY_NAME", &S::layerSettingsFilenameByName),
      Compound(
          "BACKGROUND_COLOR",
          [](CVORNIniFile& f, wxString& v, S& s, SVORNPixelSize) {
            return f.ReadBackgroundColor(v, s);
          },
          [](S const& s) {
            return TupleText(IntText(s.backgroundColor.red), IntText(s.backgroundColor.green),
                             IntText(s.backgroundColor.blue));
          }),
      Int("ENTITY_PIXEL_THRESHOLD", &S::entityPixelThreshold, 0, 9999),
      Int("ENTITY_PIXEL_THRESHOLD_SNAP", &S::entityPixelThresholdSnap, 0, 9999),
      Int("MAX_STRUCTURE_DEPTH", &S::maxStructureDepth, 0, 9999),
      Int("DISPLAY_MODE", &S::displayMode),
      Bool("CLOSED_POLYLINES_FILLED", &S::closedPolylinesFilled),
      Bool("DISPLAY_FORCE_TO_BLACK", &S::displayForceToBlack),
      Bool("DISPLAY_USE_TRANSPARENCY", &S::displayUseTransparency),
      Double("DISPLAY_TRANSPARENCY_VALUE", &S::displayTransparencyValue, 0, 1),
      Bool("HIDE_TEXT", &S::hideText),
      Bool("DISPLAY_IGNORE_TEXT_TRANSFORMATIONS", &S::displayIgnoreTextTransformations),
      Int("MEASURE_TOOL_SNAP_TO_VERTEX", &S::measureToolSnapToVertex),
      Compound(
          "MEASURE_TOOL_USER_COORD_SYSTEM",
          [](CVORNIniFile& f, wxString& v, S& s, SVORNPixelSize) {
            return f.ReadUserCoordSystem(v, s);
          },
          [](S const& s) {
            // The flag comes first and is written as 1 or 0, then centre x, centre y and angle;
            // ReadUserCoordSystem takes them in exactly this order. A defined system at 0, 0 with
            // angle 90 gives "1,0.000000,0.000000,90.000000".
            SVORNUserCoordSystem const& u = s.measureToolUserCoordSystem;
            return TupleText(IntText(u.defined ? 1 : 0), DoubleText(u.centerX),
                             DoubleText(u.centerY), DoubleText(u.angle));
          }),
      Compound(
          "MEASURE_FILL_RATIO_BOX",
          [](CVORNIniFile& f, wxString& v, S& s, SVORNPixelSize) {
            return f.ReadFillRatioBox(v, s);
          },
          [](S const& s) {
            double const* b = s.measureFillRatioBox;
            return TupleText(DoubleText(b[0]), DoubleText(b[1]), DoubleText(b[2]),
                             DoubleText(b[3]));
          }),
      Bool("MEASURE_ENTITY_INFO_SHOW_VERTICES", &S::measureEntityInfoShowVertices),
      Int("CONVERSION_FILE_FORMAT_SELECTION", &S::conversionFileFormatSelection),
      Int("CONVERSION_COMPRESSION", &S::conversionCompression),
      Bool("CONVERSION_OUTLINE_CONVERSION", &S::conversionOutlineConversion),
      Bool("CONVERSION_OUTLINE_CIRCLES", &S::conversionOutlineCircles),
      Bool("CONVERSION_CONNECT_LINES", &S::conversionConnectLines),
      Bool("CONVERSION_DISCONNECT_POLYLINES", &S::conversionDisconnectPolylines),
      Bool("CONVERSION_NO_INSERTS", &S::conversionNoInserts),
      Bool("CONVERSION_EXTRA_POINT_IN_POLYGON", &S::conversionExtraPointInPolygon),
      Bool("CONVERSION_IGNORE_Z_COORDS", &S::conversionIgnoreZCoords),
      Bool("CONVERSION_DO_BOOLEAN_OPERATION_UNION", &S::conversionDoBooleanOperationUnion),
      Bool("CONVERSION_GDS_NO_TEXT", &S::conversionGdsNoText),
      Bool("CONVERSION_GDS_ARC_RESOLUTION", &S::conversionGdsArcResolution),
      Int("CONVERSION_GDS_ARC_RESOLUTION_VALUE", &S::conversionGdsArcResolutionValue, 6, 4096),
      Int("CONVERSION_GERBER_LENGTH_UNIT", &S::conversionGerberLengthUnit),
      Compound(
          "CONVERSION_GERBER_COORD_FORMAT",
          [](CVORNIniFile& f, wxString& v, S& s, SVORNPixelSize) {
            return f.ReadGerberCoordFormat(v, s);
          },
          [](S const& s) {
            return TupleText(IntText(s.conversionGerberCoordFormat.integerDigits),
                             IntText(s.conversionGerberCoordFormat.decimalDigits));
          }),
      Double("CONVERSION_GERBER_SCALE", &S::conversionGerberScale),
      Bool("CONVERSION_GERBER_WRITE_APERTURES", &S::conversionGerberWriteApertures),
      Double("CONVERSION_GERBER_DEFAULT_APERTURE_SIZE", &S::conversionGerberDefaultApertureSize),
      Bool("CONVERSION_GERBER_STEP_AND_REPEAT", &S::conversionGerberStepAndRepeat),
      Bool("CONVERSION_EXCELLON_SQUARES_TO_DRILLS", &S::conversionExcellonSquaresToDrills),
      Bool("CONVERSION_LAYER_FILTER", &S::conversionLayerFilter),
      Bool("CONVERSION_STRUCTURE_FILTER", &S::conversionStructureFilter),
      Bool("CONVERSION_STRUCTURE_FILTER_TOP_ONLY", &S::conversionStructureFilterTopOnly),
      Compound(
          "CONVERSION_BMP_SIZE",
          [](CVORNIniFile& f, wxString& v, S& s, SVORNPixelSize) { return f.ReadBmpSize(v, s); },
          [](S const& s) {
            return TupleText(IntText(s.conversionBmpSize.width),
                             IntText(s.conversionBmpSize.height));
          }),
      Bool("CONVERSION_MONO_BITMAP", &S::conversionMonoBitmap),
      Int("GERBER_OVAL_APERTURE_TYPE", &S::gerberOvalApertureType),
      Int("SELECT_STRUCTURES_PRESELECTION", &S::selectStructuresPreselection),
  };
  return keys;
}

// The match is exact, including case and blanks, so "HIDE_TEXT " with a trailing blank is not
// found. The result points into the static table and is null for an unknown key.
SSettingsKey const* FindKey(wxString const& key) {
  for (SSettingsKey const& k : SettingsKeys()) {
    if (key == k.key) return &k;
  }
  return nullptr;
}

// A line that belongs to the settings and not to the recent-file block: a known key with its
// "=", or the end mark.
bool IsSettingsLine(wxString const& line) {
  // Needed because the lines of a recent-file block are raw text. A file name such as "a=b.gds" is
  // still taken as a name, since "a" is no key, whereas "HIDE_TEXT=1" ends the block.
  if (line == "END_OF_FILE") return true;
  const size_t equals = line.find('=');
  return equals != wxString::npos && equals > 0 && FindKey(line.substr(0, equals)) != nullptr;
}

}  // namespace

CVORNIniFile::CVORNIniFile(wxString const& path) : CVORNTextFile(path) {}

CVORNIniFile::~CVORNIniFile() = default;

// The comparison covers the whole line, so extra text after the version is refused. Read treats
// the three versions alike afterwards, while Write puts out only kHeader.
bool CVORNIniFile::IsAcceptedHeader(wxString const& line) {
  return line == "Quillon; Settings file V.1" || line == "Quillon; Settings file V.2" ||
         line == kHeader;
}

// The line type is kept with the line; Write asks for it again when it joins the lines, and that
// is where the CR LF comes from.
void CVORNIniFile::AddDosLine(wxString const& line) { AddLine(line, wxTextFileType_Dos); }

bool CVORNIniFile::Write(SVORNAppSettings const* settings) {
  if (settings == nullptr) return false;
  // Failures are answered by the result only: the toolkit's own file messages stay unshown.
  wxLogNull quiet;
  // The object's line buffer is reused for output. Lines left from an earlier use would otherwise
  // end up in front of the header.
  if (IsOpened()) Close();
  Clear();
  AddDosLine(kHeader);
  for (SSettingsKey const& k : SettingsKeys()) {
    wxString value;
    switch (k.kind) {
      case eSettingsKeyKind::Text: value = settings->*k.text; break;
      case eSettingsKeyKind::Int: value = IntText(settings->*k.integer); break;
      case eSettingsKeyKind::Double: value = DoubleText(settings->*k.real); break;
      case eSettingsKeyKind::Bool: value = IntText(settings->*k.flag ? 1 : 0); break;
      case eSettingsKeyKind::Compound: value = k.write(*settings); break;
      // WriteRecentFiles adds its own count line and entry lines, so continue skips the common
      // AddDosLine below. With break, a second "LAST_LOADED_FILES=" line with an empty value would
      // follow the block.
      case eSettingsKeyKind::RecentFiles: WriteRecentFiles(*settings); continue;
    }
    AddDosLine(wxString(k.key) + "=" + value);
  }
  AddDosLine("END_OF_FILE");
  // The whole file is formatted first and replaces the old one only once it is written, so a
  // full disk or an unwritable directory keeps the settings the file held.
  std::string bytes;
  // Each line is converted to UTF-8 and followed by its own line ending, so the last line, the end
  // mark, is terminated too.
  for (size_t i = 0; i < GetLineCount(); ++i) {
    bytes += GetLine(i).utf8_string();
    bytes += wxString(GetEOL(GetLineType(i))).utf8_string();
  }
  // The text now lives in bytes, so the line buffer can be dropped before the file is replaced.
  Clear();
  return lowio::ReplaceFileContents(fileName.fn_str(), bytes.data(), bytes.size());
}

// Entries count up to the first one not in use: with entries 0, 1 and 3 in use the count is 2 and
// entry 3 is not written. Each counted entry takes two lines, name then directory, so a count of 2
// is followed by four lines. ReadRecentFiles depends on that pairing.
bool CVORNIniFile::WriteRecentFiles(SVORNAppSettings const& settings) {
  int count = 0;
  while (count < kRecentFileCount && IsRecentFileInUse(settings.lastLoadedFiles[count])) ++count;
  AddDosLine("LAST_LOADED_FILES=" + IntText(count));
  for (int i = 0; i < count; ++i) {
    AddDosLine(settings.lastLoadedFiles[i].fileName);
    AddDosLine(settings.lastLoadedFiles[i].directory);
  }
  return true;
}

bool CVORNIniFile::Read(SVORNAppSettings* settings, SVORNPixelSize screen) {
  if (settings == nullptr) return false;
  wxLogNull quiet;
  // A first run lands here: the record is written out unchanged, and the screen size plays no
  // part.
  if (!wxFileExists(fileName)) return Write(settings);
  // The default conversion takes UTF-8 and falls back to Latin-1: a file edited in an 8-bit
  // encoding still gives every line.
  if (!Open()) return false;
  // This check comes before any field is stored, which is what keeps the record unchanged for a
  // foreign or empty file.
  if (GetLineCount() == 0 || !IsAcceptedHeader(GetLine(0))) {
    Close();
    return false;
  }
  // Both position members are set anew for each read. The loop has no step of its own: every turn
  // takes one line through nextLine++, and ReadRecentFiles may take more, so the next turn starts
  // after the lines it used.
  reachedEnd = false;
  // The header holds no "=" and is passed over like any such line.
  for (nextLine = 0; nextLine < GetLineCount() && !reachedEnd;) {
    wxString const& line = GetLine(nextLine++);
    const size_t equals = line.find('=');
    if (equals == wxString::npos || equals == 0) {
      if (line == "END_OF_FILE") break;
      continue;
    }
    SSettingsKey const* k = FindKey(line.substr(0, equals));
    // An unknown key is passed over without failing the read. A known key that appears twice is
    // handled twice, so the later line that stores a value wins.
    if (k == nullptr) continue;
    // The split is at the first "=", so a value may contain more of them:
    // "LAST_FILE_PATH=/data/a=b" gives "/data/a=b". It is a copy because the readers take it by
    // non-const reference.
    wxString value = line.substr(equals + 1);
    switch (k->kind) {
      case eSettingsKeyKind::Text: settings->*k->text = value; break;
      case eSettingsKeyKind::Int: {
        int number = 0;
        ReadInt(value, number);
        // An entry of 800 for MAGNIFY_GLASS_SIZE is stored as 500. Keys without a range, such as
        // DISPLAY_MODE, store the number as it was read, so their users must cope with other
        // values.
        if (k->IsClamped()) {
          number = std::clamp(number, static_cast<int>(k->lowest), static_cast<int>(k->highest));
        }
        settings->*k->integer = number;
        break;
      }
      case eSettingsKeyKind::Double: {
        double number = 0.0;
        ReadDouble(value, number);
        // This test has to come before the clamp: comparisons with NaN are false, so std::clamp
        // would hand NaN through, and infinity would turn into a bound instead of leaving the
        // field alone.
        if (!std::isfinite(number)) break;
        if (k->IsClamped()) number = std::clamp(number, k->lowest, k->highest);
        settings->*k->real = number;
        break;
      }
      case eSettingsKeyKind::Bool: ReadBool(value, settings->*k->flag); break;
      // The answer is not used: a refused compound value leaves its field as it was, and reading
      // goes on with the next line.
      case eSettingsKeyKind::Compound: k->read(*this, value, *settings, screen); break;
      case eSettingsKeyKind::RecentFiles: ReadRecentFiles(value, *settings); break;
    }
  }
  return Close();
}

// Reads up to count pairs of lines, starting at nextLine, into the list from index 0. Entries past
// the last pair read keep what the record held. A count of zero or below reads nothing and returns
// false.
bool CVORNIniFile::ReadRecentFiles(wxString& value, SVORNAppSettings& settings) {
  int count = 0;
  if (!ReadInt(value, count)) return false;
  // The list holds kRecentFileCount entries, whatever the count says, and a line of the
  // settings themselves (a known key or the end mark) ends the block and is read as itself.
  count = std::min(count, kRecentFileCount);
  bool stored = false;
  for (int i = 0; i < count; ++i) {
    if (nextLine >= GetLineCount()) {  // no line left: the entry is dropped
      reachedEnd = true;
      break;
    }
    // The line is only looked at, not taken, so Read meets it next as a normal key or end mark. A
    // count higher than the number of entries therefore does not swallow settings.
    if (IsSettingsLine(GetLine(nextLine))) break;
    SVORNRecentFile entry;
    entry.fileName = GetLine(nextLine++);
    bool last = false;
    // A name without a directory line is still stored, with the directory of a fresh entry. With
    // count 2 and the lines "a.gds" and "HIDE_TEXT=1", entry 0 gets "a.gds", last ends the block,
    // and Read then handles HIDE_TEXT.
    if (nextLine >= GetLineCount()) {
      reachedEnd = true;
    } else if (IsSettingsLine(GetLine(nextLine))) {
      last = true;
    } else {
      entry.directory = GetLine(nextLine++);
    }
    settings.lastLoadedFiles[i] = entry;
    stored = true;
    if (reachedEnd || last) break;
  }
  return stored;
}

bool CVORNIniFile::ReadWindowPosition(wxString& value, SVORNAppSettings& settings,
                                      SVORNPixelSize screen) {
  // Parsed into a local pair first, so a refused value cannot leave a new x beside an old y.
  int v[2] = {0, 0};
  if (!ReadScreenPair(value, screen, v)) return false;
  settings.mainWindowPosition = {v[0], v[1]};
  return true;
}

bool CVORNIniFile::ReadWindowSize(wxString& value, SVORNAppSettings& settings,
                                  SVORNPixelSize screen) {
  int v[2] = {0, 0};
  if (!ReadScreenPair(value, screen, v)) return false;
  settings.mainWindowSize = {v[0], v[1]};
  return true;
}

// Numbers outside 0..255 are not refused but wrapped: 256 becomes 0, 300 becomes 44 and -1 becomes
// 255.
bool CVORNIniFile::ReadBackgroundColor(wxString& value, SVORNAppSettings& settings) {
  int v[3] = {0, 0, 0};
  if (!ReadInts(value, 3, v)) return false;
  // Each channel keeps the low 8 bits of its number.
  settings.backgroundColor = {static_cast<uint8_t>(v[0] & 0xff),
                              static_cast<uint8_t>(v[1] & 0xff),
                              static_cast<uint8_t>(v[2] & 0xff)};
  return true;
}

bool CVORNIniFile::ReadUserCoordSystem(wxString& value, SVORNAppSettings& settings) {
  bool defined = false;
  double v[3] = {0.0, 0.0, 0.0};
  // The calls share value, so their order matters: the flag must be taken from the front before
  // the three doubles are read. The record is assigned only after all four items have passed.
  if (!ReadBool(value, defined) || !ReadDoubles(value, 3, v) || !AllFinite(v, 3)) return false;
  settings.measureToolUserCoordSystem = {defined, v[0], v[1], v[2]};
  return true;
}

// All four numbers or none: they are copied into the record only when each was read and is finite.
// Their order is that of the array, with no check of how they relate.
bool CVORNIniFile::ReadFillRatioBox(wxString& value, SVORNAppSettings& settings) {
  double v[4] = {0.0, 0.0, 0.0, 0.0};
  if (!ReadDoubles(value, 4, v) || !AllFinite(v, 4)) return false;
  std::copy(v, v + 4, settings.measureFillRatioBox);
  return true;
}

bool CVORNIniFile::ReadGerberCoordFormat(wxString& value, SVORNAppSettings& settings) {
  int v[2] = {0, 0};
  if (!ReadInts(value, 2, v)) return false;
  // Both digit counts must lie in 1..6: "2,4" is stored, while "2,7" leaves the earlier pair in
  // place.
  const auto inRange = [](int digits) { return digits >= 1 && digits <= 6; };
  if (!inRange(v[0]) || !inRange(v[1])) return false;
  settings.conversionGerberCoordFormat = {v[0], v[1]};
  return true;
}

bool CVORNIniFile::ReadBmpSize(wxString& value, SVORNAppSettings& settings) {
  int v[2] = {0, 0};
  if (!ReadInts(value, 2, v)) return false;
  // Past a million pixels a side the picture could not be allocated.
  const auto inRange = [](int side) { return side > 0 && side <= 1000000; };
  // Width comes first, then height, and one bad side refuses both: "800,0" changes nothing, and so
  // does "1000001,600".
  if (!inRange(v[0]) || !inRange(v[1])) return false;
  settings.conversionBmpSize = {v[0], v[1]};
  return true;
}

wxString GetSettingsFilePath() {
  const wxString home = wxGetUserHome();
  if (home.empty()) return CVORNIniFile::kFileName;
  // The two-argument wxFileName takes home as a directory and adds the platform's separator
  // itself, so home may come with or without a trailing one.
  return wxFileName(home, CVORNIniFile::kFileName).GetFullPath();
}
