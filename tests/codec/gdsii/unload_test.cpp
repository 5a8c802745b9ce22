// No state survives a load: after api_load_file of the document library and
// api_delete_application_interface, libgdsiicodec.so is unloaded (the document library loads it
// for the call and frees it after; nothing of it, such as a thread-local object with a
// destructor, may keep it loaded) and the resident size is back within 10 MB of where it was
// before the first load (malloc_trim first), for a file of 60,000 small structures, plain and
// gzip, read with the worker threads and without them (a process held to one processor uses
// none). Each case runs in a child process of its own, which loads the file twice.
//
// With the workers the memory comes back too: the entities a worker makes, and their
// coordinate stores, live in the document's entity pool and the worker's records in the
// reading's pools, all in pages of their own that go back to the system with them, not in the
// worker's heap of the C library (whose freed memory malloc_trim leaves resident for any heap
// but the main one).

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <malloc.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "gdsii_test_support.h"
#include "probe_runner.h"
#include "vorn_entry_points.h"
#include "vorn_options.h"

namespace {

using namespace gdsii_test;

// The sanitizers' own memory makes the resident size meaningless; ThreadSanitizer also does
// not follow a forked child that loads instrumented libraries, so the test does not run there.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif
#if defined(__SANITIZE_THREAD__)
constexpr bool kThreadSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
constexpr bool kThreadSanitizer = true;
#else
constexpr bool kThreadSanitizer = false;
#endif
#else
constexpr bool kThreadSanitizer = false;
#endif

// 60,000 structures of one boundary each; large enough (about 5 MB) for the worker threads.
Bytes SmallStructures() {
  Gds g;
  g.OpenLibrary();
  for (int s = 0; s < 60000; ++s) {
    g.BgnStr("S" + std::to_string(s));
    g.Boundary(s % 7, 0, Square(s % 1000, s / 1000, 10 + s % 5));
    g.EndStr();
  }
  g.EndLib();
  return g.bytes;
}

long ResidentKilobytes() {
  FILE* status = std::fopen("/proc/self/status", "r");
  if (status == nullptr) return -1;
  char line[256];
  long kilobytes = -1;
  while (std::fgets(line, sizeof line, status) != nullptr) {
    if (std::strncmp(line, "VmRSS:", 6) == 0) kilobytes = std::strtol(line + 6, nullptr, 10);
  }
  std::fclose(status);
  return kilobytes;
}

struct Outcome {
  int loads = 0;          // loads that answered 1
  int codecLeft = -1;     // 1 when libgdsiicodec.so was still loaded at the end
  long startKb = -1;
  long endKb = -1;
};

// The child's side: two loads and deletions; the outcome goes to the descriptor.
[[noreturn]] void RunChild(std::string const& path, bool oneProcessor, int out) {
  Outcome o;
  if (oneProcessor) {
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(sched_getcpu() < 0 ? 0 : sched_getcpu(), &one);
    if (sched_setaffinity(0, sizeof one, &one) != 0) _exit(3);
  }
  const std::string dir = ExecutableDirectory();
  void* modelapi = dlopen((dir + "/libmodelapi.so").c_str(), RTLD_NOW | RTLD_LOCAL);
  if (modelapi == nullptr) _exit(4);
  auto load = reinterpret_cast<FVORNLoadFile>(dlsym(modelapi, "api_load_file"));
  auto release = reinterpret_cast<FVORNDeleteApplicationInterface>(
      dlsym(modelapi, "api_delete_application_interface"));
  if (load == nullptr || release == nullptr) _exit(5);
  malloc_trim(0);
  o.startKb = ResidentKilobytes();
  for (int i = 0; i < 2; ++i) {
    CVORNRecordingCallback callback;
    SDllLoadOptions options;
    std::string name = path;
    options.fileName = name.data();
    options.callback = &callback;
    if (load(&options, 1) == 1) ++o.loads;
    if (options.applicationInterface != nullptr) release(&options.applicationInterface);
  }
  malloc_trim(0);
  o.endKb = ResidentKilobytes();
  void* codec = dlopen((dir + "/libgdsiicodec.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
  o.codecLeft = codec != nullptr ? 1 : 0;
  if (codec != nullptr) dlclose(codec);
  const ssize_t written = write(out, &o, sizeof o);
  _exit(written == static_cast<ssize_t>(sizeof o) ? 0 : 6);
}

Outcome RunInChild(std::string const& path, bool oneProcessor) {
  Outcome o;
  int channel[2];
  if (pipe(channel) != 0) return o;
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    close(channel[0]);
    RunChild(path, oneProcessor, channel[1]);
  }
  close(channel[1]);
  if (child < 0) {
    close(channel[0]);
    return o;
  }
  Outcome got;
  const ssize_t n = read(channel[0], &got, sizeof got);
  close(channel[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (n == static_cast<ssize_t>(sizeof got) && WIFEXITED(status) && WEXITSTATUS(status) == 0)
    o = got;
  return o;
}

class GdsiiUnload : public ::testing::TestWithParam<std::tuple<bool, bool>> {};

TEST_P(GdsiiUnload, LeavesNeitherTheCodecNorItsMemoryBehind) {
  const bool compressed = std::get<0>(GetParam());
  const bool oneProcessor = std::get<1>(GetParam());
  if (kThreadSanitizer) GTEST_SKIP() << "not under ThreadSanitizer";
  static const Bytes plain = SmallStructures();
  TempPath path(compressed ? "unload.gds.gz" : "unload.gds");
  WriteBytes(path.path(), compressed ? Gzip(plain) : plain);
  const Outcome o = RunInChild(path.path(), oneProcessor);
  ASSERT_EQ(o.loads, 2);
  EXPECT_EQ(o.codecLeft, 0);
  RecordProperty("end_minus_start_kb", std::to_string(o.endKb - o.startKb));
  if (!kSanitized) {
    EXPECT_LE(o.endKb - o.startKb, 10 * 1024)
        << "resident " << o.startKb << " kB before, " << o.endKb << " kB after";
  }
}

INSTANTIATE_TEST_SUITE_P(PlainAndGzipWorkersOnAndOff, GdsiiUnload,
                         ::testing::Combine(::testing::Bool(), ::testing::Bool()),
                         [](auto const& info) {
                           return std::string(std::get<0>(info.param) ? "Gzip" : "Plain") +
                                  (std::get<1>(info.param) ? "OneProcessor" : "Workers");
                         });

}  // namespace
