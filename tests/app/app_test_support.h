#pragma once

#include <cstdint>
#include <ostream>
#include <string>

#include <wx/string.h>

// Helpers of the core's tests. The test executable starts the toolkit's base library once
// (wxInitialize) before the first test.

// Shows toolkit strings in failure messages as their UTF-8 text.
void PrintTo(wxString const& text, std::ostream* out);

// A fresh empty directory under the test's temporary directory, removed with its files when the
// object goes.
class CTempDirectory {
 public:
  CTempDirectory();
  ~CTempDirectory();
  CTempDirectory(CTempDirectory const&) = delete;
  CTempDirectory& operator=(CTempDirectory const&) = delete;

  std::string const& Path() const { return path; }
  // The path of a file in the directory.
  std::string File(std::string const& name) const { return path + "/" + name; }

 private:
  std::string path;
};

// The bytes of a file; empty when it cannot be read.
std::string ReadBytes(std::string const& path);
// Replaces a file's bytes; false when it cannot be written.
bool WriteBytes(std::string const& path, std::string const& bytes);
// The SHA-256 digest of the bytes as 64 lowercase hexadecimal digits.
std::string Sha256Hex(std::string const& bytes);

// Sets an environment variable for the life of the object, then restores it.
class CScopedEnvironment {
 public:
  CScopedEnvironment(char const* name, char const* value);
  ~CScopedEnvironment();
  CScopedEnvironment(CScopedEnvironment const&) = delete;
  CScopedEnvironment& operator=(CScopedEnvironment const&) = delete;

 private:
  std::string name;
  std::string previous;
  bool hadPrevious = false;
};
