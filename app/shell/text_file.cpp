#include "text_file.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <system_error>

#include <wx/file.h>
#include <wx/filefn.h>

namespace {

// Removes the next field from value and answers it; hadComma tells whether a comma ended it.
wxString TakeField(wxString& value, bool& hadComma) {
  const size_t comma = value.find(',');
  hadComma = comma != wxString::npos;
  wxString field;
  if (hadComma) {
    field = value.substr(0, comma);
    value.erase(0, comma + 1);
  } else {
    field.swap(value);
  }
  return field;
}

bool IsCBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// A field as the C library's conversions see it: leading blanks skipped and one "+" dropped,
// since from_chars accepts only "-". begin is where the number starts; a "+" before another sign
// makes the field convert nothing.
struct SNumberText {
  std::string text;
  size_t begin = 0;
  bool convertible = true;
};

SNumberText PrepareNumber(wxString const& field) {
  SNumberText n;
  n.text = field.utf8_string();
  while (n.begin < n.text.size() && IsCBlank(n.text[n.begin])) ++n.begin;
  if (n.begin < n.text.size() && n.text[n.begin] == '+') {
    ++n.begin;
    if (n.begin < n.text.size() && (n.text[n.begin] == '+' || n.text[n.begin] == '-')) {
      n.convertible = false;
    }
  }
  return n;
}

// Whether an out-of-range number is an underflow (a negative exponent, or no exponent and no
// non-zero digit before the point) rather than an overflow.
bool IsUnderflow(std::string_view number) {
  const size_t exponent = number.find_first_of("eE");
  if (exponent != std::string_view::npos) {
    return exponent + 1 < number.size() && number[exponent + 1] == '-';
  }
  return number.substr(0, number.find('.')).find_first_of("123456789") == std::string_view::npos;
}

// Reads count fields into out in order, stopping at the first failure.
template <typename T>
bool ReadEach(wxString& value, int count, T* out, bool (*read)(wxString&, T&)) {
  if (count < 1 || out == nullptr) return false;
  for (int i = 0; i < count; ++i) {
    if (!read(value, out[i])) return false;
  }
  return true;
}

}  // namespace

CVORNTextFile::CVORNTextFile(wxString const& name) : wxTextFile(name), fileName(name) {}

CVORNTextFile::~CVORNTextFile() = default;

bool CVORNTextFile::ReadInt(wxString& value, int& out) {
  bool hadComma = false;
  const SNumberText n = PrepareNumber(TakeField(value, hadComma));
  out = 0;
  if (!n.convertible || n.begin >= n.text.size()) return false;
  char const* first = n.text.data() + n.begin;
  char const* last = n.text.data() + n.text.size();
  int64_t wide = 0;
  const auto [end, error] = std::from_chars(first, last, wide, 10);
  if (end == first) return false;  // no number: 0
  using Limits = std::numeric_limits<int32_t>;
  const bool negative = *first == '-';
  bool overflow = error == std::errc::result_out_of_range;
  if (overflow) {
    wide = negative ? Limits::min() : Limits::max();
  } else if (wide < Limits::min() || wide > Limits::max()) {
    overflow = true;
    wide = wide < 0 ? Limits::min() : Limits::max();
  }
  out = static_cast<int>(wide);
  return !overflow && end == last;
}

bool CVORNTextFile::ReadBool(wxString& value, bool& out) {
  int number = 0;
  if (!ReadInt(value, number)) return false;
  out = number != 0;
  return true;
}

bool CVORNTextFile::ReadInts(wxString& value, int count, int* out) {
  return ReadEach(value, count, out, &CVORNTextFile::ReadInt);
}

bool CVORNTextFile::ReadDouble(wxString& value, double& out) {
  bool hadComma = false;
  const SNumberText n = PrepareNumber(TakeField(value, hadComma));
  out = 0.0;
  if (!n.convertible || n.begin >= n.text.size()) return false;
  char const* first = n.text.data() + n.begin;
  char const* last = n.text.data() + n.text.size();
  double number = 0.0;
  const auto [end, error] = std::from_chars(first, last, number, std::chars_format::general);
  if (end == first) return false;
  if (error == std::errc::result_out_of_range) {
    // The C library stores the huge value on overflow and (nearly) zero on underflow, and
    // reports both as a range error.
    const double magnitude = IsUnderflow(std::string_view(first, end - first)) ? 0.0 : HUGE_VAL;
    out = *first == '-' ? -magnitude : magnitude;
    return false;
  }
  out = number;
  return end == last;
}

bool CVORNTextFile::ReadDoubles(wxString& value, int count, double* out) {
  return ReadEach(value, count, out, &CVORNTextFile::ReadDouble);
}

bool CVORNTextFile::ReadString(wxString& value, wxString& out) {
  bool hadComma = false;
  out = TakeField(value, hadComma);
  return hadComma || !out.empty();
}

bool CVORNTextFile::TruncateFile() {
  if (IsOpened() && !Close()) return false;
  if (!wxFileExists(fileName)) {
    wxFile created;
    if (!created.Create(fileName, false) || !created.Close()) return false;
  }
  // The toolkit's write mode opens with truncation.
  wxFile emptied;
  if (!emptied.Open(fileName, wxFile::write)) return false;
  return emptied.Close();
}
