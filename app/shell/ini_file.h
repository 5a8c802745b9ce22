#pragma once

#include <wx/string.h>

#include "settings_record.h"
#include "text_file.h"

// The settings file "quillon.ini": a header line, one line "KEY=value" per setting in a fixed
// order (the recent files as raw lines after their count), and "END_OF_FILE". Written in UTF-8
// with CR LF endings; read with the toolkit's automatic conversion (UTF-8, else Latin-1), any line
// ending. Numbers are always in the C locale's form.
//
// Reading accepts exactly the headers "Quillon; Settings file V.1", "... V.2" and "... V.3";
// any other first line leaves the record unchanged. Each known key is read by its kind; a value
// that does not read cleanly leaves its field as the rules below say, and values are then
// clamped to the options dialog's ranges: MAGNIFY_GLASS_SIZE 0..500, the two zoom factors
// 2..100, ENTITY_PIXEL_THRESHOLD, ENTITY_PIXEL_THRESHOLD_SNAP and MAX_STRUCTURE_DEPTH 0..9999,
// DISPLAY_TRANSPARENCY_VALUE 0..1, CONVERSION_GDS_ARC_RESOLUTION_VALUE 6..4096. A double that is
// not finite leaves its field unchanged (and fails its whole tuple). CONVERSION_BMP_SIZE takes
// values 1..1,000,000; the window position and size must lie inside the screen.
//
// Failures are told by the results alone: neither Read nor Write lets the toolkit show or log a
// message. One object serves one call; none keeps the file open.
class CVORNIniFile : public CVORNTextFile {
 public:
  explicit CVORNIniFile(wxString const& path);
  ~CVORNIniFile() override;

  // Fills the record from the file. When the file is missing it is created with the record as
  // it is (the defaults) and that result is returned. False for a null record, a file that cannot
  // be opened, holds no line or has a foreign header (the record is then unchanged), else the
  // result of closing the file. screen is the screen's size in pixels, for the window keys.
  bool Read(SVORNAppSettings* settings, SVORNPixelSize screen);
  // Replaces the file's contents with the record. False for a null record or a failed write,
  // which leaves the file as it was.
  bool Write(SVORNAppSettings const* settings);

  // Readers of the compound keys: each takes the value text (after "=") and the record, and
  // answers whether it stored anything.
  // The recent-file block: value is the count; the entry lines follow the current line.
  bool ReadRecentFiles(wxString& value, SVORNAppSettings& settings);
  bool ReadWindowPosition(wxString& value, SVORNAppSettings& settings, SVORNPixelSize screen);
  bool ReadWindowSize(wxString& value, SVORNAppSettings& settings, SVORNPixelSize screen);
  bool ReadBackgroundColor(wxString& value, SVORNAppSettings& settings);
  bool ReadUserCoordSystem(wxString& value, SVORNAppSettings& settings);
  bool ReadFillRatioBox(wxString& value, SVORNAppSettings& settings);
  bool ReadGerberCoordFormat(wxString& value, SVORNAppSettings& settings);
  bool ReadBmpSize(wxString& value, SVORNAppSettings& settings);
  // Appends the count line and the entry lines of the recent files.
  bool WriteRecentFiles(SVORNAppSettings const& settings);

  // The header written, and whether a first line is one of the three accepted on reading.
  static constexpr char kHeader[] = "Quillon; Settings file V.3";
  static bool IsAcceptedHeader(wxString const& line);
  // The file's name in the home directory.
  static constexpr char kFileName[] = "quillon.ini";

 private:
  // Appends one line, marked for CR LF.
  void AddDosLine(wxString const& line);

  // The line that reading takes next.
  size_t nextLine = 0;
  // Set when the recent-file block ran past the file's last line: reading ends there.
  bool reachedEnd = false;
};

// Where the settings file lives: "quillon.ini" in the user's home directory (the toolkit's
// wxGetUserHome), or the bare name, relative to the current directory, when that is empty.
wxString GetSettingsFilePath();
