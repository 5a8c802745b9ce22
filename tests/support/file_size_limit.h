#pragma once

// Runs a piece of work in a forked child whose files may grow to at most a given size (a full
// disk, as the writers meet it: writes past the limit fail, SIGXFSZ ignored), and lists a
// directory, to see what a failed save left behind.

#include <dirent.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace test_support {

// The work's answer in the child (1 true, 0 false), or -1 when the child did not end normally.
inline int RunWithFileSizeLimit(long bytes, std::function<bool()> const& work) {
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child < 0) return -1;
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{static_cast<rlim_t>(bytes), static_cast<rlim_t>(bytes)};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    ::_exit(work() ? 1 : 0);
  }
  int status = 0;
  if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// The names in the directory, sorted, without "." and "..".
inline std::vector<std::string> DirectoryEntries(std::string const& dir) {
  std::vector<std::string> names;
  if (DIR* d = ::opendir(dir.c_str())) {
    while (dirent* e = ::readdir(d)) {
      const std::string n = e->d_name;
      if (n != "." && n != "..") names.push_back(n);
    }
    ::closedir(d);
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace test_support
