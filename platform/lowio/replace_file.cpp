/*
 * Replaces a file by writing a new one in the same directory and renaming it over the target, so
 * that the name leads to either the old file or the finished one. ReplacementTarget resolves links
 * first, then ReserveOutputBeside gives an open descriptor, and CommitReservedFile or
 * DiscardReservedFile ends the reservation and closes it. ReserveFileBeside, ReplaceFile and
 * RemoveFile offer the same steps by name, without holding a descriptor. Both ways draw temporary
 * names from NameBeside, whose counter is shared by the whole process.
 */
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

// Sets apart names made by threads of one process in the same nanosecond.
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
    // readlink cuts long text without a sign, so a full buffer may be incomplete: a text of
    // exactly 256 bytes is read again with 512.
    if (static_cast<size_t>(n) < buffer.size()) {
      text.assign(buffer.data(), static_cast<size_t>(n));
      return true;
    }
    if (buffer.size() >= 65536) return false;
    buffer.resize(buffer.size() * 2);
  }
}

// A unique hidden name beside target: ".<base>.<pid>-<n>-<ns>.tmp".
std::string NameBeside(std::string const& target) {
  const std::string directory = DirectoryPart(target);
  std::string base = target.substr(directory.size());
  if (base.size() > kMaxBaseLength) base.resize(kMaxBaseLength);
  struct timespec now {};
  ::clock_gettime(CLOCK_REALTIME, &now);
  char suffix[64];
  // For "/data/out.gds", process 4660, counter 0 and 31 ns the result is
  // "/data/.out.gds.1234-0-1f.tmp".
  std::snprintf(suffix, sizeof suffix, ".%lx-%x-%lx.tmp", static_cast<unsigned long>(::getpid()),
                reserveCounter.fetch_add(1), static_cast<unsigned long>(now.tv_nsec));
  return directory + "." + base + suffix;
}

// Whether name is, now, the very file open on descriptor (not a link, not another file).
bool NameIsDescriptor(std::string const& name, int descriptor) {
  struct stat byName {}, byDescriptor {};
  if (::lstat(name.c_str(), &byName) != 0 || ::fstat(descriptor, &byDescriptor) != 0) return false;
  return S_ISREG(byName.st_mode) && byName.st_dev == byDescriptor.st_dev &&
         byName.st_ino == byDescriptor.st_ino;
}

std::string ProcName(int descriptor) {
  char text[64];
  std::snprintf(text, sizeof text, "/proc/self/fd/%d", descriptor);
  return text;
}

}  // namespace

std::string ReplacementTarget(char const* name) {
  if (name == nullptr || name[0] == '\0') return std::string();
  std::string path = name;
  for (int hop = 0; hop <= kMaxLinks; ++hop) {
    struct stat st {};
    // A missing path is returned as it is, so saving through a link to a file that does not exist
    // yet creates that file.
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    if (hop == kMaxLinks) break;
    std::string text;
    if (!ReadLink(path, text) || text.empty()) return std::string();
    // A relative link counts from its own directory: "../c" in "/a/b/link" gives "/a/b/../c".
    path = text[0] == '/' ? text : DirectoryPart(path) + text;
  }
  return std::string();
}

std::string ReserveFileBeside(std::string const& target) {
  if (target.empty()) return std::string();
  for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
    const std::string name = NameBeside(target);
    int fd;
    do {
      fd = ::open(name.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd >= 0) {
      ::close(fd);
      return name;
    }
    // Another name helps only when this one is taken; an error such as a missing directory would
    // just repeat.
    if (errno != EEXIST) break;
  }
  return std::string();
}

bool IsReplaceable(std::string const& target) {
  if (target.empty()) return false;
  struct stat st {};
  // A missing target may be created; other errors, such as no access, count as a refusal.
  if (::stat(target.c_str(), &st) != 0) return errno == ENOENT;
  return S_ISREG(st.st_mode);
}

bool ReplaceFile(std::string const& target, std::string const& temporary) {
  if (target.empty() || temporary.empty()) return false;
  struct stat st {};
  if (::stat(target.c_str(), &st) == 0) {
    // What is there now decides, not what was there when the save began.
    if (!S_ISREG(st.st_mode)) return false;
    // rename carries over the mode of the temporary, so the old permissions are copied first.
    if (::chmod(temporary.c_str(), st.st_mode & 0777) != 0) return false;
  }
  return ::rename(temporary.c_str(), target.c_str()) == 0;
}

bool RemoveFile(std::string const& name) { return !name.empty() && ::unlink(name.c_str()) == 0; }

}  // namespace lowio

namespace lowio {

bool ReserveOutputBeside(std::string const& target, SReservedFile& file, bool unnamedAllowed) {
  // Overwrites the old contents without closing a descriptor, so file must not hold a live
  // reservation.
  file = SReservedFile();
  if (target.empty()) return false;
#ifdef O_TMPFILE
  // An unnamed file needs /proc to be linked into place at the end.
  if (unnamedAllowed && ::access("/proc/self/fd", X_OK) == 0) {
    const std::string directory = DirectoryPart(target);
    int fd;
    do {
      // Where unnamed files are not supported the open fails and the named loop below takes over.
      fd = ::open(directory.empty() ? "." : directory.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC,
                  0666);
    } while (fd < 0 && errno == EINTR);
    if (fd >= 0) {
      file.descriptor = fd;
      file.unnamed = true;
      file.name = ProcName(fd);
      return true;
    }
  }
#endif
  for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
    const std::string name = NameBeside(target);
    int fd;
    do {
      fd = ::open(name.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC | O_NOFOLLOW, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd >= 0) {
      file.descriptor = fd;
      file.name = name;
      return true;
    }
    if (errno != EEXIST) break;
  }
  return false;
}

bool CommitReservedFile(std::string const& target, SReservedFile& file) {
  if (file.descriptor < 0 || target.empty()) {
    DiscardReservedFile(file);
    return false;
  }
  struct stat st {};
  bool ok = true;
  if (::stat(target.c_str(), &st) == 0) {
    // What is there now decides, not what was there when the save began.
    ok = S_ISREG(st.st_mode) && ::fchmod(file.descriptor, st.st_mode & 0777) == 0;
  } else {
    ok = errno == ENOENT;
  }
  std::string named = file.unnamed ? std::string() : file.name;
  if (ok && file.unnamed) {
    ok = false;
    for (int attempt = 0; attempt < kMaxAttempts && !ok; ++attempt) {
      const std::string name = NameBeside(target);
      // linkat cannot replace an existing file, so the unnamed file gets a temporary name first
      // and rename then does the replacing.
      if (::linkat(AT_FDCWD, file.name.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        named = name;
        ok = true;
      } else if (errno != EEXIST) {
        break;
      }
    }
  }
  // A name found to stand for another file by now is not moved over the target.
  ok = ok && NameIsDescriptor(named, file.descriptor) &&
       ::rename(named.c_str(), target.c_str()) == 0;
  if (!ok && !named.empty() && NameIsDescriptor(named, file.descriptor)) ::unlink(named.c_str());
  ::close(file.descriptor);
  file = SReservedFile();
  return ok;
}

void DiscardReservedFile(SReservedFile& file) {
  if (file.descriptor >= 0) {
    // The comparison needs the open descriptor, so it comes before close; an unnamed file has no
    // name to remove and vanishes with its last descriptor.
    if (!file.unnamed && NameIsDescriptor(file.name, file.descriptor))
      ::unlink(file.name.c_str());
    ::close(file.descriptor);
  }
  file = SReservedFile();
}

}  // namespace lowio
