#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include <wx/string.h>

#include "layer_display_settings.h"
#include "text_file.h"

// The file dialogs' filters of layer-settings files, in the toolkit's form for GTK (any file is
// "*", the upper-case extension listed beside the lower-case one).
extern const char kLayerSettingsWildcard[];      // loading: the files, then any file
extern const char kLayerSettingsSaveWildcard[];  // saving: the files only

// A layer-settings file (".lsm"): a header line, then the records as runs of "KEY=value" lines
// (LAYER_ID or LAYER_NAME, QLN_ID, FILE_ID, DATA_TYPE, COLOR, BRUSH, VISIBILITY, DISPLAY_NAME),
// then "END_OF_FILE". Plain 8-bit text: names go into the file and come back byte for byte.
// Read in three versions, written in the third, every line ended by CR LF.
//
// Limits: only a regular file (after following links) of at most kMaxFileSize bytes is read, and
// a read that would give more than kMaxRecords records fails; a failed read appends nothing. A
// write formats the whole file first and replaces the old file only once every byte is written,
// so a failed write keeps the old file; a target that exists and is not a regular file is never
// written. CR, LF and NUL inside names are written as blanks, so a name cannot make records.
// One object serves one call; GUI thread or any single thread (no toolkit window is used).
class CVORNLayerSettingsFile : public CVORNTextFile {
 public:
  static constexpr size_t kMaxFileSize = 16u << 20;
  static constexpr size_t kMaxRecords = 65536;
  // The whole header lines of the three versions.
  static constexpr char kHeaderV1[] = "Quillon; Layer Settings file; Written by Quillon";
  static constexpr char kHeaderV2[] =
      "Quillon; Layer Settings file V.2; Written by Quillon, do not edit by hand";
  static constexpr char kHeaderV3[] =
      "Quillon; Layer Settings file V.3; Written by Quillon, do not edit by hand";

  explicit CVORNLayerSettingsFile(wxString const& fileName);
  ~CVORNLayerSettingsFile() override;

  // Appends the file's records to list in file order; true when the file was read (whatever
  // the number of records), false with list unchanged when it is missing, not a regular file,
  // too large, unreadable, empty, has a foreign header or too many records.
  bool Read(std::vector<CVORNLayerDisplaySettings>& list);
  // Makes the file's content the version 3 header, the records and "END_OF_FILE". A record of a
  // key type other than by number or by name writes no line. False when the file could not be
  // written; an existing file then keeps its content.
  bool Write(std::vector<CVORNLayerDisplaySettings> const& list);

  // The whole text that Write would give, without writing it.
  static std::string Format(std::vector<CVORNLayerDisplaySettings> const& list);

  int32_t version = 0;  // 1, 2 or 3 after a successful Read

 private:
  // Readers of the values of the keys, into the current record.
  void ReadLayerKey(std::string const& value, CVORNLayerDisplaySettings& record,
                    size_t position);
  static void ReadQLNId(std::string const& value, CVORNLayerDisplaySettings& record);
  static void ReadFileId(std::string const& value, CVORNLayerDisplaySettings& record);
  static void ReadDataType(std::string const& value, CVORNLayerDisplaySettings& record);
  static void ReadColor(std::string const& value, CVORNLayerDisplaySettings& record);
  static void ReadBrush(std::string const& value, CVORNLayerDisplaySettings& record);
  static void ReadVisibility(std::string const& value, CVORNLayerDisplaySettings& record);
  static void ReadDisplayName(std::string const& value, CVORNLayerDisplaySettings& record);

  // Writers of one line each, appended to out.
  static void WriteLayerId(std::string& out, CVORNLayerDisplaySettings const& record);
  static void WriteLayerName(std::string& out, CVORNLayerDisplaySettings const& record);
  static void WriteQLNId(std::string& out, CVORNLayerDisplaySettings const& record);
  static void WriteFileId(std::string& out, CVORNLayerDisplaySettings const& record);
  static void WriteDataType(std::string& out, CVORNLayerDisplaySettings const& record);
  static void WriteColor(std::string& out, CVORNLayerDisplaySettings const& record);
  static void WriteBrush(std::string& out, CVORNLayerDisplaySettings const& record);
  static void WriteVisibility(std::string& out, CVORNLayerDisplaySettings const& record);
  static void WriteDisplayName(std::string& out, CVORNLayerDisplaySettings const& record);
  // All lines of one record; nothing for a key type other than by number or by name.
  static void WriteRecord(std::string& out, CVORNLayerDisplaySettings const& record);
};
