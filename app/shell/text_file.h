#pragma once

#include <wx/string.h>
#include <wx/textfile.h>

// A text file held as a line buffer (the toolkit's text file), with readers for comma-separated
// values. Base of the settings file and of the layer-settings file.
//
// The value readers consume a value text from its front: a field is the text up to the first
// comma, or the whole text when there is none; reading a field removes it and its comma, and
// empties the text when there was no comma. Numbers are read with the C locale's rules whatever
// the user's locale: blanks before the number and one sign are accepted; the output receives the
// leading number of the field (0 when it has none) in every case, and the result is true only
// when the field was not empty, was consumed to its end and did not overflow.
class CVORNTextFile : public wxTextFile {
 public:
  explicit CVORNTextFile(wxString const& fileName);
  ~CVORNTextFile() override;

  // A base-10 integer of 32 bits. On overflow the result is false and the saturated value is
  // stored.
  static bool ReadInt(wxString& value, int& out);
  // ReadInt into a local; on success out becomes (number != 0). On failure out is unchanged.
  static bool ReadBool(wxString& value, bool& out);
  // ReadInt into out[0..count-1] in order, stopping with false at the first failure (earlier
  // elements are already written). False for a count below 1 or a null array.
  static bool ReadInts(wxString& value, int count, int* out);
  // A decimal floating-point number ("inf" and "nan" included). Out of range is a failure, with
  // the C library's value stored: infinity on overflow, zero on underflow.
  static bool ReadDouble(wxString& value, double& out);
  static bool ReadDoubles(wxString& value, int count, double* out);
  // out receives the next field; false only when it was the last field (no comma) and empty.
  static bool ReadString(wxString& value, wxString& out);

  // Empties the file: closes the line buffer when it is open, creates the file when it does not
  // exist, then opens it for writing (which empties it) and closes it. False when a step fails.
  bool TruncateFile();

 protected:
  wxString fileName;  // the file's name as given to the constructor
};
