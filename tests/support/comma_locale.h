#pragma once

// A numeric locale whose decimal separator is a comma, for the tests that show that the user's
// locale changes no number Quillon reads or writes. The locale is made once per process with
// localedef (Debian package locales, from scripts/install-deps) out of a definition of
// LC_NUMERIC alone, into a temporary directory that goes when the process ends, so these tests
// run on a machine where no locale is installed.

#include <string>

namespace test_support {

// Switches LC_NUMERIC to the comma locale for its lifetime and restores the one in force
// before. Entered() tells whether the switch happened; Why() says what failed when not.
class CCommaDecimalLocale {
 public:
  CCommaDecimalLocale();
  ~CCommaDecimalLocale();
  CCommaDecimalLocale(CCommaDecimalLocale const&) = delete;
  CCommaDecimalLocale& operator=(CCommaDecimalLocale const&) = delete;

  bool Entered() const { return entered; }
  std::string const& Why() const { return why; }

 private:
  std::string previous;
  bool entered = false;
  std::string why;
};

}  // namespace test_support
