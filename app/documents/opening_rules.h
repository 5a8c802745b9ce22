#pragma once

#include <wx/filename.h>
#include <wx/string.h>

#include "settings_record.h"

// The rules of opening files that need no window: the recent-file list, the directory an open
// remembers, which automatic layer settings a file type takes, and the answers of the
// file-format question.

// The recent entry of a file: its name with extension, and its directory with volume and a
// trailing separator.
SVORNRecentFile MakeRecentFile(wxFileName const& file);

// Puts the file at the head of the list. The old entries follow in order, each left out when
// both its name and its directory equal the new entry's (exact, case-sensitive), until the list
// holds four; older ones are dropped.
void AddToRecentFiles(SVORNRecentFile (&files)[kRecentFileCount], wxFileName const& file);

// The directory an open remembers (lastFilePath): volume included, no trailing separator.
wxString GetLastFilePathOf(wxFileName const& file);

// Which automatic layer settings a window of the file type loads. The name-driven settings
// serve the types 2 to 5 (Gerber and the DXF kinds), the id-driven ones every other type, 0
// (nothing loaded) included.
enum class eVORNLayerSettingsKind { ByName, ById };
eVORNLayerSettingsKind GetLayerSettingsKind(int fileType);

// True when the automatic layer settings of the file type's kind are switched on; fileName then
// receives that kind's file.
bool ChooseAutoLayerSettingsFile(int fileType, SVORNLiveSettings const& live, wxString& fileName);

// The file-format question's selections as answers: selection 0, 1, 2 of "Length Unit" give
// 1 (detect), 2 (inch), 3 (metric); of "Coordinate Format" 1 (detect), 2 (leading zeros),
// 3 (trailing zeros). Any other selection, none included, gives 0.
int LengthUnitOfSelection(int selection);
int CoordinateFormatOfSelection(int selection);
