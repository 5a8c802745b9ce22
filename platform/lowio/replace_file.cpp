#include "replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <vector>

namespace lowio {

namespace {

constexpr int kMaxLinks = 40;
constexpr int kMaxAttempts = 64;
// Room left in a 255-byte file name for the dot, the suffix and its numbers.
constexpr size_t kMaxBaseLength = 200;

std::atomic<unsigned> reserveCounter{0};

// The directory part of path including its last slash, or "" when it has none.
std::string DirectoryPart(std::string const& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The text of the symbolic link path; false when it cannot be read.
bool ReadLink(std::string const& path, std::string& text) {
  std::vector<char> buffer(256);
  for (;;) {
    const ssize_t n = ::readlink(path.c_str(), buffer.data(), buffer.size());
    if (n < 0) return false;
    if (static_cast<size_t>(n) < buffer.size()) {
      text.assign(buffer.data(), static_cast<size_t>(n));
      return true;
    }
    if (buffer.size() >= 65536) return false;
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace

std::string ReplacementTarget(char const* name) {
  if (name == nullptr || name[0] == '\0') return std::string();
  std::string path = name;
  for (int hop = 0; hop <= kMaxLinks; ++hop) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    if (hop == kMaxLinks) break;
    std::string text;
    if (!ReadLink(path, text) || text.empty()) return std::string();
    path = text[0] == '/' ? text : DirectoryPart(path) + text;
  }
  return std::string();
}

std::string ReserveFileBeside(std::string const& target) {
  if (target.empty()) return std::string();
  const std::string directory = DirectoryPart(target);
  std::string base = target.substr(directory.size());
  if (base.size() > kMaxBaseLength) base.resize(kMaxBaseLength);
  for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    char suffix[64];
    std::snprintf(suffix, sizeof suffix, ".%lx-%x-%lx.tmp", static_cast<unsigned long>(::getpid()),
                  reserveCounter.fetch_add(1), static_cast<unsigned long>(now.tv_nsec));
    const std::string name = directory + "." + base + suffix;
    int fd;
    do {
      fd = ::open(name.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd >= 0) {
      ::close(fd);
      return name;
    }
    if (errno != EEXIST) break;
  }
  return std::string();
}

bool IsReplaceable(std::string const& target) {
  if (target.empty()) return false;
  struct stat st {};
  if (::stat(target.c_str(), &st) != 0) return errno == ENOENT;
  return S_ISREG(st.st_mode);
}

bool ReplaceFile(std::string const& target, std::string const& temporary) {
  if (target.empty() || temporary.empty()) return false;
  struct stat st {};
  if (::stat(target.c_str(), &st) == 0) {
    // What is there now decides, not what was there when the save began.
    if (!S_ISREG(st.st_mode)) return false;
    if (::chmod(temporary.c_str(), st.st_mode & 0777) != 0) return false;
  }
  return ::rename(temporary.c_str(), target.c_str()) == 0;
}

bool RemoveFile(std::string const& name) { return !name.empty() && ::unlink(name.c_str()) == 0; }

}  // namespace lowio
