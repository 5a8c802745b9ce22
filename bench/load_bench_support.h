#pragma once

// What the load benchmarks share: the executable's directory, a loaded libmodelapi.so that loads
// a file into a new document and times it, and a fresh child process (this program started
// again with kFreshLoadFlag, answered by RunFreshLoad in main) that loads a file once and
// reports its time and its peak resident size.

#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "application_callback.h"
#include "dynlib.h"
#include "vorn_entry_points.h"
#include "vorn_options.h"

namespace load_bench {

inline std::string ExecutableDirectory() {
  char path[4096];
  const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return ".";
  path[n] = '\0';
  std::string s(path);
  return s.substr(0, s.rfind('/'));
}

inline bool Exists(std::string const& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && st.st_size > 0;
}

class QuietCallback : public CVORNBaseApplicationCallback {
 public:
  void SetReadingStatus(int) override {}
  bool AskForFileFormat(int&, enumLengthUnit&, enumCoordsZeroFormat&, int, enumFileLoaderType*,
                        bool, bool) override {
    return false;
  }
  bool SetFileType(int) override { return true; }
  bool Report(void*, int, SVORNBaseEntity*) override { return true; }
};

struct DocumentLibrary {
  dynlib::Handle handle = dynlib::LoadBesideExecutable("libmodelapi.so");
  FVORNLoadFile load = reinterpret_cast<FVORNLoadFile>(dynlib::FindSymbol(handle, "api_load_file"));
  FVORNDeleteApplicationInterface release = reinterpret_cast<FVORNDeleteApplicationInterface>(
      dynlib::FindSymbol(handle, "api_delete_application_interface"));
  ~DocumentLibrary() { dynlib::Free(handle); }
  bool Ready() const { return load != nullptr && release != nullptr; }

  // One load into a new document, which is then deleted (with the benchmark's clock stopped
  // when a state is given); the load's result. The time of the load alone goes to
  // milliseconds when asked.
  int LoadOnce(std::string const& path, benchmark::State* state = nullptr,
               double* milliseconds = nullptr) {
    QuietCallback callback;
    SDllLoadOptions options;
    std::string name = path;
    options.fileName = name.data();
    options.callback = &callback;
    const auto start = std::chrono::steady_clock::now();
    const int result = load(&options, 1);
    if (milliseconds != nullptr) {
      *milliseconds = std::chrono::duration<double, std::milli>(
                          std::chrono::steady_clock::now() - start)
                          .count();
    }
    if (state != nullptr) state->PauseTiming();
    if (options.applicationInterface != nullptr) release(&options.applicationInterface);
    if (state != nullptr) state->ResumeTiming();
    return result;
  }
};

// A fresh process (this program started again with kFreshLoadFlag) that loads the file once,
// as a program that has just started: its peak resident size in megabytes and the time of
// that one load in milliseconds, which also pays for every page of memory touched first.
// -1, -1 on failure.
constexpr char kFreshLoadFlag[] = "--fresh-load";

struct FreshLoad {
  double peakMegabytes = -1;
  double milliseconds = -1;
};

// The peak resident size of this process so far, in kilobytes; -1 when unknown.
inline long PeakResidentKilobytes() {
  FILE* status = std::fopen("/proc/self/status", "r");
  if (status == nullptr) return -1;
  char line[256];
  long kilobytes = -1;
  while (std::fgets(line, sizeof line, status) != nullptr) {
    if (std::strncmp(line, "VmHWM:", 6) == 0) kilobytes = std::strtol(line + 6, nullptr, 10);
  }
  std::fclose(status);
  return kilobytes;
}

// The child's side: loads once and writes the milliseconds and its peak resident kilobytes to
// standard output.
inline int RunFreshLoad(char const* path) {
  DocumentLibrary library;
  double ms = -1;
  const bool loaded = library.Ready() && library.LoadOnce(path, nullptr, &ms) == 1;
  std::printf("%.3f %ld\n", ms, PeakResidentKilobytes());
  return loaded ? 0 : 1;
}

inline FreshLoad LoadInFreshProcess(std::string const& path) {
  FreshLoad result;
  int channel[2];
  if (::pipe(channel) != 0) return result;
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child < 0) {
    ::close(channel[0]);
    ::close(channel[1]);
    return result;
  }
  if (child == 0) {
    ::dup2(channel[1], STDOUT_FILENO);
    ::close(channel[0]);
    ::close(channel[1]);
    ::execl("/proc/self/exe", "load_bench", kFreshLoadFlag, path.c_str(),
            static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(channel[1]);
  char text[64] = {};
  const ssize_t n = ::read(channel[0], text, sizeof text - 1);
  ::close(channel[0]);
  int status = 0;
  if (::waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0 || n <= 0)
    return result;
  char* rest = nullptr;
  result.milliseconds = std::strtod(text, &rest);
  const long kilobytes = std::strtol(rest, nullptr, 10);
  if (kilobytes > 0) result.peakMegabytes = static_cast<double>(kilobytes) / 1024.0;
  return result;
}

}  // namespace load_bench
