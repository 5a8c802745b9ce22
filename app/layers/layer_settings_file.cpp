/*
 * Reads and writes layer settings as lines of text. Read loads the whole file, splits it into
 * lines, takes the version from the header and then fills one current record key by key: a layer
 * key line starts the record afresh, and the last key of the version's layout appends it to a
 * local list, which reaches the caller only at the end. Write lets Format build the complete text
 * through the one-line writers and then replaces the file in one call. The order in WriteRecord
 * therefore has to match what Read expects.
 */
#include "layer_settings_file.h"

#include <cstdio>
#include <string_view>

#include "file_contents.h"

const char kLayerSettingsWildcard[] = "Layer settings file(*.lsm)|*.lsm;*.LSM|Any file (*.*)|*";
const char kLayerSettingsSaveWildcard[] = "Layer settings file(*.lsm)|*.lsm;*.LSM";

namespace {

// The value as the base's number readers take it: bytes as Latin-1, so no byte is lost.
wxString AsText(std::string const& value) {
  return wxString::From8BitData(value.data(), value.size());
}

// The first comma-separated field of value.
std::string FirstField(std::string const& value) { return value.substr(0, value.find(',')); }

// The number the base's integer reader delivers from the first field, whether it succeeds.
int ReadNumber(std::string const& value) {
  wxString text = AsText(value);
  // This is the answer if the reader stores nothing.
  int number = 0;
  CVORNTextFile::ReadInt(text, number);
  return number;
}

// Numbers out of range wrap instead of failing: 65535 becomes -1 and 65536 becomes 0.
int16_t Low16(int value) { return static_cast<int16_t>(static_cast<uint16_t>(value)); }
// Keeps the lowest 8 bits, so 300 becomes 44 and -1 becomes 255.
uint8_t Low8(int value) { return static_cast<uint8_t>(static_cast<unsigned>(value)); }

// A name as one line: CR, LF and NUL become blanks.
std::string OneLine(std::string text) {
  for (char& c : text) {
    if (c == '\r' || c == '\n' || c == '\0') c = ' ';
  }
  return text;
}

void AppendLine(std::string& out, std::string_view line) {
  out.append(line);
  out.append("\r\n");
}

void AppendNumberLine(std::string& out, char const* key, long long number) {
  // The longest key used here has 10 characters and a long long at most 20 with its sign, so the
  // line fits with room to spare.
  char line[64];
  std::snprintf(line, sizeof line, "%s=%lld", key, number);
  AppendLine(out, line);
}

// The lines of text, ended by CR LF, LF or CR (mixed), the last one with or without an end.
std::vector<std::string_view> SplitLines(std::string_view text) {
  // The views point into the caller's text, which must outlive them and stay unchanged.
  std::vector<std::string_view> lines;
  size_t start = 0;
  // An end at the very end of text adds no empty line, but two ends in a row do: "a\n\nb\n" gives
  // "a", "" and "b".
  while (start < text.size()) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    // CR LF counts as one end; without this step each such pair would give an extra empty line.
    if (end < text.size() && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') {
      ++end;
    }
    start = end + 1;
  }
  return lines;
}

}  // namespace

CVORNLayerSettingsFile::CVORNLayerSettingsFile(wxString const& name) : CVORNTextFile(name) {}

CVORNLayerSettingsFile::~CVORNLayerSettingsFile() = default;

bool CVORNLayerSettingsFile::Read(std::vector<CVORNLayerDisplaySettings>& list) {
  std::string bytes;
  if (!lowio::ReadRegularFile(fileName.fn_str(), kMaxFileSize, bytes)) return false;
  // The lines are views into bytes, so bytes must not change while they are in use.
  const std::vector<std::string_view> lines = SplitLines(bytes);
  if (lines.empty()) return false;
  int32_t readVersion = 0;
  // The whole line has to match, so even a trailing blank makes the header foreign.
  if (lines[0] == kHeaderV1) {
    readVersion = 1;
  } else if (lines[0] == kHeaderV2) {
    readVersion = 2;
  } else if (lines[0] == kHeaderV3) {
    readVersion = 3;
  } else {
    return false;
  }
  // Set before the loop, because ReadLayerKey and the append conditions depend on it. It stays set
  // when the read later fails on too many records.
  version = readVersion;
  std::vector<CVORNLayerDisplaySettings> read;
  CVORNLayerDisplaySettings current;
  // Copies the current record into the local list; false means that the list is full, which fails
  // the whole read.
  auto append = [&] {
    if (read.size() >= kMaxRecords) return false;
    read.push_back(current);
    return true;
  };
  for (size_t i = 1; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    const size_t equals = line.find('=');
    // A line without a key is skipped, so blank lines do no harm. The end mark is optional, but
    // whatever follows it is ignored.
    if (equals == std::string_view::npos || equals == 0) {
      if (line == "END_OF_FILE") break;
      continue;
    }
    const std::string_view key = line.substr(0, equals);
    // Only the first '=' separates, so "LAYER_NAME=a=b" has the value "a=b".
    const std::string value(line.substr(equals + 1));
    if (key == "LAYER_ID" || key == "LAYER_NAME") {
      // Starting from a default record keeps values of the previous layer from carrying over when
      // a key is missing. The key type must be set before ReadLayerKey, which tests it.
      current = CVORNLayerDisplaySettings{};
      current.keyType = key == "LAYER_ID" ? CVORNLayerDisplaySettings::kByNumber
                                          : CVORNLayerDisplaySettings::kByName;
      ReadLayerKey(value, current, read.size());
    } else if (key == "QLN_ID") {
      ReadQLNId(value, current);
    } else if (key == "FILE_ID") {
      ReadFileId(value, current);
    } else if (key == "DATA_TYPE") {
      ReadDataType(value, current);
    } else if (key == "COLOR") {
      ReadColor(value, current);
    } else if (key == "BRUSH") {
      ReadBrush(value, current);
    } else if (key == "VISIBILITY") {
      ReadVisibility(value, current);
      // VISIBILITY closes a version 1 record, DISPLAY_NAME a later one. Keys of the same layer
      // that come after the closing line don't reach the appended copy.
      if (version == 1 && !append()) return false;
    } else if (key == "DISPLAY_NAME") {
      ReadDisplayName(value, current);
      if (version != 1 && !append()) return false;
    }
  }
  // Done only after every line was accepted, so a failed read leaves list untouched.
  list.insert(list.end(), read.begin(), read.end());
  return true;
}

void CVORNLayerSettingsFile::ReadLayerKey(std::string const& value,
                                          CVORNLayerDisplaySettings& record, size_t position) {
  record.layerKey = FirstField(value);
  // Versions 1 and 2 number the records by their place among those this reading gave.
  if (version == 1 || version == 2) record.qlnLayerId = static_cast<int32_t>(position);
  // A negative layer number empties the key but doesn't drop the record.
  if (record.keyType == CVORNLayerDisplaySettings::kByNumber && record.GetLayerNumber() < 0) {
    record.layerKey.clear();
  }
}

void CVORNLayerSettingsFile::ReadQLNId(std::string const& value,
                                       CVORNLayerDisplaySettings& record) {
  record.qlnLayerId = ReadNumber(value);
}

void CVORNLayerSettingsFile::ReadFileId(std::string const& value,
                                        CVORNLayerDisplaySettings& record) {
  record.fileId = Low16(ReadNumber(value));
}

void CVORNLayerSettingsFile::ReadDataType(std::string const& value,
                                          CVORNLayerDisplaySettings& record) {
  record.dataType = Low16(ReadNumber(value));
}

void CVORNLayerSettingsFile::ReadColor(std::string const& value,
                                       CVORNLayerDisplaySettings& record) {
  // With NONE or fewer than three readable numbers, the colour and its flag stay as the fresh
  // record had them.
  if (value == "NONE") return;
  wxString text = AsText(value);
  int rgb[3] = {0, 0, 0};
  if (!CVORNTextFile::ReadInts(text, 3, rgb)) return;
  record.colour = SVORNColour{Low8(rgb[0]), Low8(rgb[1]), Low8(rgb[2]), true};
  record.hasColour = true;
}

void CVORNLayerSettingsFile::ReadBrush(std::string const& value,
                                       CVORNLayerDisplaySettings& record) {
  if (value == "NONE") return;
  wxString text = AsText(value);
  int size[2] = {0, 0};
  int rows[8] = {};
  // Both calls work on the same text, so the eight rows are taken from behind the two size
  // numbers. Any size but 8 x 8 leaves the record without a brush from this line.
  if (!CVORNTextFile::ReadInts(text, 2, size) || size[0] != 8 || size[1] != 8) return;
  if (!CVORNTextFile::ReadInts(text, 8, rows)) return;
  uint8_t pattern[8];
  for (int i = 0; i < 8; ++i) pattern[i] = Low8(rows[i]);
  // The file stores only the pattern, so the brush gets a fixed opaque white as its colour.
  record.brush = SVORNBrush::Stipple({255, 255, 255, true}, pattern);
  record.hasBrush = true;
}

void CVORNLayerSettingsFile::ReadVisibility(std::string const& value,
                                            CVORNLayerDisplaySettings& record) {
  wxString text = AsText(value);
  bool visible = true;
  // A value that can't be read counts as visible, whatever the reader left in the variable.
  record.visible = CVORNTextFile::ReadBool(text, visible) ? visible : true;
}

void CVORNLayerSettingsFile::ReadDisplayName(std::string const& value,
                                             CVORNLayerDisplaySettings& record) {
  record.displayName = FirstField(value);
}

bool CVORNLayerSettingsFile::Write(std::vector<CVORNLayerDisplaySettings> const& list) {
  const std::string bytes = Format(list);
  return lowio::ReplaceFileContents(fileName.fn_str(), bytes.data(), bytes.size());
}

std::string CVORNLayerSettingsFile::Format(std::vector<CVORNLayerDisplaySettings> const& list) {
  std::string out;
  // Only an estimate to save reallocations; longer names simply make the string grow.
  out.reserve(64 + list.size() * 160);
  AppendLine(out, kHeaderV3);
  for (CVORNLayerDisplaySettings const& record : list) WriteRecord(out, record);
  AppendLine(out, "END_OF_FILE");
  return out;
}

// The layer key line must come first, because Read resets its record there, and DISPLAY_NAME last,
// because Read appends the record on it.
void CVORNLayerSettingsFile::WriteRecord(std::string& out,
                                         CVORNLayerDisplaySettings const& record) {
  if (record.keyType == CVORNLayerDisplaySettings::kByNumber) {
    WriteLayerId(out, record);
  } else if (record.keyType == CVORNLayerDisplaySettings::kByName) {
    WriteLayerName(out, record);
  } else {
    // Leaving before any value is written matters: without a key line, Read would apply the values
    // to the record before.
    return;
  }
  WriteQLNId(out, record);
  WriteFileId(out, record);
  WriteDataType(out, record);
  WriteColor(out, record);
  WriteBrush(out, record);
  WriteVisibility(out, record);
  WriteDisplayName(out, record);
}

void CVORNLayerSettingsFile::WriteLayerId(std::string& out,
                                          CVORNLayerDisplaySettings const& record) {
  // Goes through the number, not the key text, so the line always holds a plain decimal.
  AppendNumberLine(out, "LAYER_ID", record.GetLayerNumber());
}

void CVORNLayerSettingsFile::WriteLayerName(std::string& out,
                                            CVORNLayerDisplaySettings const& record) {
  AppendLine(out, "LAYER_NAME=" + OneLine(record.layerKey));
}

void CVORNLayerSettingsFile::WriteQLNId(std::string& out,
                                        CVORNLayerDisplaySettings const& record) {
  AppendNumberLine(out, "QLN_ID", record.qlnLayerId);
}

void CVORNLayerSettingsFile::WriteFileId(std::string& out,
                                         CVORNLayerDisplaySettings const& record) {
  AppendNumberLine(out, "FILE_ID", record.fileId);
}

void CVORNLayerSettingsFile::WriteDataType(std::string& out,
                                           CVORNLayerDisplaySettings const& record) {
  AppendNumberLine(out, "DATA_TYPE", record.dataType);
}

void CVORNLayerSettingsFile::WriteColor(std::string& out,
                                        CVORNLayerDisplaySettings const& record) {
  char line[64];
  // The components are passed as int, so they print as numbers and not as characters; white gives
  // "COLOR=255,255,255".
  std::snprintf(line, sizeof line, "COLOR=%d,%d,%d", record.colour.r, record.colour.g,
                record.colour.b);
  AppendLine(out, line);
}

void CVORNLayerSettingsFile::WriteBrush(std::string& out,
                                        CVORNLayerDisplaySettings const& record) {
  // Only a stipple has an 8 x 8 pattern; every other brush has none to keep.
  if (record.brush.style != VORN_BRUSH_STIPPLE) {
    AppendLine(out, "BRUSH=NONE");
    return;
  }
  uint8_t const* r = record.brush.rows;
  char line[96];
  // The leading 8,8 is the size that ReadBrush insists on. With eight three-digit rows the line
  // has 41 characters, well within the buffer.
  std::snprintf(line, sizeof line, "BRUSH=8,8,%d,%d,%d,%d,%d,%d,%d,%d", r[0], r[1], r[2], r[3],
                r[4], r[5], r[6], r[7]);
  AppendLine(out, line);
}

void CVORNLayerSettingsFile::WriteVisibility(std::string& out,
                                             CVORNLayerDisplaySettings const& record) {
  AppendNumberLine(out, "VISIBILITY", record.visible ? 1 : 0);
}

void CVORNLayerSettingsFile::WriteDisplayName(std::string& out,
                                              CVORNLayerDisplaySettings const& record) {
  // Written even for an empty name, since a version 3 record without this line would never be
  // appended by Read.
  AppendLine(out, "DISPLAY_NAME=" + OneLine(record.displayName));
}
