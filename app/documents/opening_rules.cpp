/*
 * Decides, without any window, how an opened file changes the recent list, which automatic layer
 * settings suit its type, and what number a dialog selection stands for. The functions keep no
 * state: results go into the return value or the caller's arguments.
 */
#include "opening_rules.h"

SVORNRecentFile MakeRecentFile(wxFileName const& file) {
  return {file.GetFullName(), file.GetPath(wxPATH_GET_VOLUME | wxPATH_GET_SEPARATOR)};
}

namespace {

// An entry of a settings file edited by hand may give its directory without the separator at
// the end; it is still the file just opened, not a second entry of it.
bool SameRecentFile(SVORNRecentFile const& listed, SVORNRecentFile const& opened) {
  if (listed.fileName != opened.fileName) return false;
  return listed.directory == opened.directory ||
         listed.directory + wxFileName::GetPathSeparator() == opened.directory;
}

}  // namespace

void AddToRecentFiles(SVORNRecentFile (&files)[kRecentFileCount], wxFileName const& file) {
  // Built aside because files is read while the new order is formed; writing in place would
  // overwrite entries not yet moved.
  SVORNRecentFile updated[kRecentFileCount];
  updated[0] = MakeRecentFile(file);
  int count = 1;
  for (SVORNRecentFile const& old : files) {
    if (count == kRecentFileCount) break;
    if (SameRecentFile(old, updated[0])) continue;
    updated[count++] = old;
  }
  for (int i = 0; i < kRecentFileCount; ++i) files[i] = updated[i];
}

wxString GetLastFilePathOf(wxFileName const& file) { return file.GetPath(); }

eVORNLayerSettingsKind GetLayerSettingsKind(int fileType) {
  // Both ends count: 2 and 5 give ByName, 1 and 6 give ById.
  return fileType >= 2 && fileType <= 5 ? eVORNLayerSettingsKind::ByName : eVORNLayerSettingsKind::ById;
}

bool ChooseAutoLayerSettingsFile(int fileType, SVORNLiveSettings const& live, wxString& fileName) {
  const bool byName = GetLayerSettingsKind(fileType) == eVORNLayerSettingsKind::ByName;
  // When switched off, fileName keeps what the caller had in it.
  if (!(byName ? live.loadLayerSettingsAutoByName : live.loadLayerSettingsAutoById)) return false;
  fileName = byName ? live.layerSettingsFilenameByName : live.layerSettingsFilenameById;
  return true;
}

namespace {
int OneTwoThree(int selection) { return selection >= 0 && selection <= 2 ? selection + 1 : 0; }
}  // namespace

int LengthUnitOfSelection(int selection) { return OneTwoThree(selection); }
int CoordinateFormatOfSelection(int selection) { return OneTwoThree(selection); }
