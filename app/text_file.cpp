/*
 * Wraps wxTextFile around a name that it also keeps itself; constructing it opens nothing, and the
 * typed reads and the truncation answer false without touching their arguments.
 */
#include "text_file.h"

CVORNTextFile::CVORNTextFile(wxString const& name) : wxTextFile(name), fileName(name) {}
CVORNTextFile::~CVORNTextFile() = default;
bool CVORNTextFile::ReadInt(wxString&, int&) { return false; }
bool CVORNTextFile::ReadBool(wxString&, bool&) { return false; }
bool CVORNTextFile::ReadInts(wxString&, int, int*) { return false; }
bool CVORNTextFile::ReadDouble(wxString&, double&) { return false; }
bool CVORNTextFile::ReadDoubles(wxString&, int, double*) { return false; }
bool CVORNTextFile::ReadString(wxString&, wxString&) { return false; }
bool CVORNTextFile::TruncateFile() { return false; }
