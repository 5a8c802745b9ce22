/*
 * Hands the path to the CVORNTextFile base and answers false from each read, write and header
 * member. None of them touches its arguments, so the settings and strings a caller passes in keep
 * their values.
 */
#include "ini_file.h"

CVORNIniFile::CVORNIniFile(wxString const& path) : CVORNTextFile(path) {}
CVORNIniFile::~CVORNIniFile() = default;
bool CVORNIniFile::Read(SVORNAppSettings*, SVORNPixelSize) { return false; }
bool CVORNIniFile::Write(SVORNAppSettings const*) { return false; }
bool CVORNIniFile::ReadRecentFiles(wxString&, SVORNAppSettings&) { return false; }
bool CVORNIniFile::ReadWindowPosition(wxString&, SVORNAppSettings&, SVORNPixelSize) { return false; }
bool CVORNIniFile::ReadWindowSize(wxString&, SVORNAppSettings&, SVORNPixelSize) { return false; }
bool CVORNIniFile::ReadBackgroundColor(wxString&, SVORNAppSettings&) { return false; }
bool CVORNIniFile::ReadUserCoordSystem(wxString&, SVORNAppSettings&) { return false; }
bool CVORNIniFile::ReadFillRatioBox(wxString&, SVORNAppSettings&) { return false; }
bool CVORNIniFile::ReadGerberCoordFormat(wxString&, SVORNAppSettings&) { return false; }
bool CVORNIniFile::ReadBmpSize(wxString&, SVORNAppSettings&) { return false; }
bool CVORNIniFile::WriteRecentFiles(SVORNAppSettings const&) { return false; }
bool CVORNIniFile::IsAcceptedHeader(wxString const&) { return false; }
// The answer is kFileName as it stands; no directory is put in front of it here.
wxString GetSettingsFilePath() { return CVORNIniFile::kFileName; }
