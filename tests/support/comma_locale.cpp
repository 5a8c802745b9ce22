#include "comma_locale.h"

#include <errno.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

extern char** environ;

namespace test_support {
namespace {

constexpr char kName[] = "xx_COMMA";
constexpr char kDefinition[] =
    "LC_NUMERIC\n"
    "decimal_point \"<U002C>\"\n"
    "thousands_sep \"<U002E>\"\n"
    "grouping 3;3\n"
    "END LC_NUMERIC\n";

// The directory that holds the made locale, removed at the end of the process.
struct SMadeLocale {
  std::string directory;  // empty when nothing was made
  std::string why;
  ~SMadeLocale() {
    std::error_code ec;
    if (!directory.empty()) std::filesystem::remove_all(directory, ec);
  }
};

// Runs localedef on the definition, its output silenced; its exit status, or -1.
int RunLocaledef(std::string const& source, std::string const& target) {
  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0) return -1;
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::vector<std::string> words = {"localedef", "-c", "-i", source, "-f", "ISO-8859-1", target};
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  pid_t child = 0;
  const int spawned = posix_spawnp(&child, "localedef", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

SMadeLocale& Made() {
  static SMadeLocale made = [] {
    SMadeLocale m;
    std::string pattern = ::testing::TempDir() + "quillon-comma-locale-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
      m.why = "no temporary directory for the locale: " + std::string(std::strerror(errno));
      return m;
    }
    m.directory = pattern;
    const std::string source = m.directory + "/comma.src";
    std::ofstream(source, std::ios::binary) << kDefinition;
    // localedef answers 1 for the warnings about the categories the definition leaves out.
    const int status = RunLocaledef(source, m.directory + "/" + kName);
    std::error_code ec;
    if (status < 0 || status > 1 ||
        !std::filesystem::exists(m.directory + "/" + kName + "/LC_NUMERIC", ec)) {
      m.why = "localedef (package locales, see scripts/install-deps) made no locale; status " +
              std::to_string(status);
    }
    return m;
  }();
  return made;
}

// Sets an environment variable for the length of a scope, then puts back what was there.
class CScopedVariable {
 public:
  CScopedVariable(char const* name, std::string const& value) : name(name) {
    if (char const* old = std::getenv(name)) before = old;
    setenv(name, value.c_str(), 1);
  }
  ~CScopedVariable() {
    if (before)
      setenv(name, before->c_str(), 1);
    else
      unsetenv(name);
  }

 private:
  char const* name;
  std::optional<std::string> before;
};

bool DecimalComma() {
  std::lconv const* c = std::localeconv();
  return c != nullptr && c->decimal_point != nullptr && std::strcmp(c->decimal_point, ",") == 0;
}

}  // namespace

CCommaDecimalLocale::CCommaDecimalLocale() : previous(std::setlocale(LC_NUMERIC, nullptr)) {
  SMadeLocale const& made = Made();
  if (!made.why.empty()) {
    why = made.why;
    return;
  }
  {
    // The locale is read from the directory while LOCPATH names it; once loaded it stays.
    CScopedVariable path("LOCPATH", made.directory);
    entered = std::setlocale(LC_NUMERIC, kName) != nullptr;
  }
  if (entered && !DecimalComma()) entered = false;
  if (!entered) {
    why = "the made locale gives no decimal comma";
    std::setlocale(LC_NUMERIC, previous.c_str());
  }
}

CCommaDecimalLocale::~CCommaDecimalLocale() {
  if (entered) std::setlocale(LC_NUMERIC, previous.c_str());
}

}  // namespace test_support
