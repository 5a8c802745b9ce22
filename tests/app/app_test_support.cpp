/*
 * Gives the tests their shared surroundings: toolkit start and shutdown around the whole run,
 * temporary directories, whole-file byte access and temporary environment variables. The two
 * scoped classes do their work in the constructor and undo it in the destructor, so the cleanup
 * also happens when a test returns early.
 */
#include "app_test_support.h"

#include "sha256.h"

#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>
#include <wx/debug.h>
#include <wx/init.h>

namespace {

// Starts and ends the toolkit's base library around all tests.
class CWxBaseEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    ASSERT_TRUE(wxInitialize());
    // A toolkit assertion is a test failure.
    wxSetAssertHandler([](wxString const& file, int line, wxString const& func,
                          wxString const& cond, wxString const& msg) {
      ADD_FAILURE() << "wx assertion " << cond.utf8_string() << " (" << msg.utf8_string()
                    << ") in " << func.utf8_string() << " at " << file.utf8_string() << ":"
                    << line;
    });
  }
  void TearDown() override { wxUninitialize(); }
};

// The initialiser registers the environment before main runs, and GoogleTest then owns and deletes
// the object. The pointer exists only to trigger this.
[[maybe_unused]] ::testing::Environment* const wxBaseEnvironment =
    ::testing::AddGlobalTestEnvironment(new CWxBaseEnvironment);


}  // namespace

void PrintTo(wxString const& text, std::ostream* out) { *out << '"' << text.utf8_string() << '"'; }

CTempDirectory::CTempDirectory() {
  std::string pattern = std::string(::testing::TempDir()) + "app_core_XXXXXX";
  // mkdtemp replaces the six X characters in place, so it needs a writable buffer. If it fails,
  // path stays empty and the destructor removes nothing.
  if (::mkdtemp(pattern.data()) != nullptr) path = pattern;
}

CTempDirectory::~CTempDirectory() {
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  if (!path.empty()) std::filesystem::remove_all(path, ignored);
}

std::string ReadBytes(std::string const& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

bool WriteBytes(std::string const& path, std::string const& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  return static_cast<bool>(out);
}

std::string Sha256Hex(std::string const& bytes) { return test_support::Sha256Hex(bytes); }

CScopedEnvironment::CScopedEnvironment(char const* variable, char const* value)
    : name(variable) {
  if (char const* old = std::getenv(variable)) {
    previous = old;
    // The flag tells a variable that was set to an empty string from one that was not set at all.
    hadPrevious = true;
  }
  ::setenv(variable, value, 1);
}

CScopedEnvironment::~CScopedEnvironment() {
  if (hadPrevious) {
    ::setenv(name.c_str(), previous.c_str(), 1);
  } else {
    ::unsetenv(name.c_str());
  }
}
