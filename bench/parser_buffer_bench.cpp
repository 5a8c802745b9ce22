// Reading speed of the parser buffer on a GDSII-like file and on its gzip twin, next to what the
// machine's own tools manage on the same files (cat and zcat to /dev/null, best of three after a
// warm-up, measured in the same run).
//
// The file holds records of a 2-byte big-endian length, a 2-byte type and slowly varying 4-byte
// integers, as GDSII does. It is written once per run into a temporary directory, together with
// its gzip twin made by zlib at the default level, and both are removed at the end.
//
// Cases, each reported as bytes_per_second (SetBytesProcessed, bytes handed out: uncompressed
// bytes for the gzip file):
//   *_records   the codecs' pattern: 2 bytes, 2 bytes, then one read of 4 bytes per integer,
//               each through ReadBytes into a 32-byte destination;
//   *_bytes     the same file in 1-byte reads;
//   type1       the codecs' path (the gzip reader, which passes plain data through);
//   type2       the plain file through the descriptor.
// Counters: cat_MBps and zcat_MBps (MB = 2^20 bytes, like bytes_per_second; zcat counts its
// uncompressed output) and ratio, the case's speed over its own limit (cat for the plain file,
// zcat for the gzip file).
//
// Usage: parser_buffer_bench [--size_mb=N] [benchmark flags]; N is the file size in MB
// (default 50). The smoke test uses a 1 MB file.

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "lowio.h"
#include "parser_buffer.h"

namespace {

constexpr double kMB = 1048576.0;
constexpr unsigned kDestinationSize = 32;

struct BenchFiles {
  std::string directory;
  std::string plain;
  std::string gzip;
  int64_t plainBytes = 0;
  int64_t gzipBytes = 0;
  double catMBps = 0;
  double zcatMBps = 0;
};

BenchFiles files;

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Deterministic records until exactly size bytes (a multiple of 4): lengths of 8 to 44 bytes,
// types of GDSII records that carry 4-byte integers, and integers that walk in small steps like
// the coordinates of neighbouring shapes.
class RecordSource {
 public:
  // Appends the next record; when at most one record's worth of bytes remains (a multiple of 4,
  // at least 4), a last one that fills them exactly.
  void Append(std::vector<unsigned char>& out, int64_t remaining) {
    static constexpr uint16_t kTypes[4] = {0x1003, 0x0D03, 0x0E03, 0x1003};
    int n = 1 + static_cast<int>(Next() % 10);
    if (remaining <= 4 + 4 * 10) n = static_cast<int>((remaining - 4) / 4);
    const unsigned length = 4 + 4 * static_cast<unsigned>(n);
    Put16(out, length);
    Put16(out, kTypes[record_++ % 4]);
    for (int k = 0; k < n; ++k) {
      walker_ += static_cast<int32_t>(Next() % 9) - 4;
      Put32(out, static_cast<uint32_t>(walker_ + 1000 * k));
    }
  }

 private:
  uint32_t Next() {
    state_ = state_ * 1103515245u + 12345u;
    return state_ >> 16;
  }
  static void Put16(std::vector<unsigned char>& out, unsigned v) {
    out.push_back(static_cast<unsigned char>(v >> 8));
    out.push_back(static_cast<unsigned char>(v));
  }
  static void Put32(std::vector<unsigned char>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<unsigned char>(v >> shift));
  }

  uint32_t state_ = 20240601u;
  int32_t walker_ = 500000;
  unsigned record_ = 0;
};

bool WriteFiles(int64_t size) {
  char const* tmp = std::getenv("TMPDIR");
  std::string pattern =
      std::string(tmp != nullptr && *tmp != 0 ? tmp : "/tmp") + "/parser_buffer_bench_XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) return false;
  files.directory = pattern;
  files.plain = files.directory + "/records.gds";
  files.gzip = files.plain + ".gz";

  std::FILE* plain = std::fopen(files.plain.c_str(), "wb");
  gzFile gzip = gzopen(files.gzip.c_str(), "wb");
  bool ok = plain != nullptr && gzip != nullptr;
  RecordSource records;
  std::vector<unsigned char> chunk;
  int64_t written = 0;
  while (ok && written < size) {
    chunk.clear();
    while (chunk.size() < (1u << 20) && written + static_cast<int64_t>(chunk.size()) < size) {
      records.Append(chunk, size - written - static_cast<int64_t>(chunk.size()));
    }
    ok = std::fwrite(chunk.data(), 1, chunk.size(), plain) == chunk.size() &&
         gzwrite(gzip, chunk.data(), static_cast<unsigned>(chunk.size())) ==
             static_cast<int>(chunk.size());
    written += static_cast<int64_t>(chunk.size());
  }
  if (plain != nullptr && std::fclose(plain) != 0) ok = false;
  if (gzip != nullptr && gzclose(gzip) != Z_OK) ok = false;
  files.plainBytes = written;
  FILE* f = std::fopen(files.gzip.c_str(), "rb");
  if (f != nullptr) {
    std::fseek(f, 0, SEEK_END);
    files.gzipBytes = std::ftell(f);
    std::fclose(f);
  }
  return ok;
}

void RemoveFiles() {
  if (files.directory.empty()) return;
  std::remove(files.plain.c_str());
  std::remove(files.gzip.c_str());
  ::rmdir(files.directory.c_str());
}

// MB/s of the command over the file's uncompressed bytes: best of three runs after a warm-up;
// 0 when the command fails.
double ToolMBps(char const* tool, std::string const& path) {
  const std::string command = std::string(tool) + " '" + path + "' > /dev/null";
  double best = 0;
  for (int run = 0; run < 4; ++run) {
    const Clock::time_point start = Clock::now();
    if (std::system(command.c_str()) != 0) return 0;
    const double seconds = SecondsSince(start);
    if (run > 0 && (best == 0 || seconds < best)) best = seconds;
  }
  return best > 0 ? static_cast<double>(files.plainBytes) / kMB / best : 0;
}

// The codecs' record pattern; the bytes handed out.
int64_t ReadRecords(CDECODER_ParserBuffer& buffer) {
  unsigned char d[kDestinationSize];
  int64_t total = 0;
  uint32_t sum = 0;
  for (;;) {
    if (!buffer.ReadBytes(2, kDestinationSize, d)) break;
    const unsigned length = (static_cast<unsigned>(d[0]) << 8) | d[1];
    if (!buffer.ReadBytes(2, kDestinationSize, d)) break;
    total += 4;
    sum += d[0];
    for (unsigned k = 4; k + 4 <= length; k += 4) {
      if (!buffer.ReadBytes(4, kDestinationSize, d)) return total;
      total += 4;
      sum += d[3];
    }
  }
  benchmark::DoNotOptimize(sum);
  return total;
}

int64_t ReadSingleBytes(CDECODER_ParserBuffer& buffer) {
  unsigned char d[kDestinationSize];
  int64_t total = 0;
  uint32_t sum = 0;
  while (buffer.ReadBytes(1, kDestinationSize, d)) {
    ++total;
    sum += d[0];
  }
  benchmark::DoNotOptimize(sum);
  return total;
}

enum class Pattern { kRecords, kSingleBytes };

// Opens, reads to the end and closes the file in every iteration, as a codec does.
void ReadFile(benchmark::State& state, bool gzipFile, enumParserBufferStreamType type,
              Pattern pattern) {
  std::string const& path = gzipFile ? files.gzip : files.plain;
  int64_t handedOut = 0;
  const Clock::time_point start = Clock::now();
  for (auto _ : state) {
    const int fd = lowio::_open(path.c_str(), lowio::_O_RDONLY | lowio::_O_BINARY);
    if (fd < 0) {
      state.SkipWithError("cannot open the file");
      break;
    }
    int64_t bytes = -1;
    {
      CDECODER_ParserBuffer buffer(fd, type);
      if (buffer.SetStreamSize() && buffer.StartReadingStream()) {
        bytes = pattern == Pattern::kRecords ? ReadRecords(buffer) : ReadSingleBytes(buffer);
      }
      buffer.EndReadingStream();
    }
    lowio::_close(fd);
    if (bytes != files.plainBytes) {
      state.SkipWithError("the file was not read to its end");
      break;
    }
    handedOut += bytes;
  }
  const double seconds = SecondsSince(start);
  state.SetBytesProcessed(handedOut);
  const double limit = gzipFile ? files.zcatMBps : files.catMBps;
  const double mbps = seconds > 0 ? static_cast<double>(handedOut) / kMB / seconds : 0;
  state.counters["cat_MBps"] = files.catMBps;
  state.counters["zcat_MBps"] = files.zcatMBps;
  state.counters["ratio"] = limit > 0 ? mbps / limit : 0;
}

// Removes --size_mb=N from the arguments; the size in bytes (a multiple of 4), or -1 when the
// value is not a positive number of MB.
int64_t TakeSizeArgument(int& argc, char** argv) {
  static constexpr char kFlag[] = "--size_mb=";
  int64_t megabytes = 50;
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], kFlag, sizeof kFlag - 1) == 0) {
      char* end = nullptr;
      const long long v = std::strtoll(argv[i] + sizeof kFlag - 1, &end, 10);
      if (end == nullptr || *end != 0 || v <= 0 || v > 65536) return -1;
      megabytes = v;
    } else {
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
  argv[argc] = nullptr;
  return megabytes * (int64_t{1} << 20);
}

}  // namespace

BENCHMARK_CAPTURE(ReadFile, plain_type1_records, false, ParserBufferStreamAutomatic,
                  Pattern::kRecords)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(ReadFile, gzip_type1_records, true, ParserBufferStreamAutomatic,
                  Pattern::kRecords)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(ReadFile, plain_type1_bytes, false, ParserBufferStreamAutomatic,
                  Pattern::kSingleBytes)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(ReadFile, gzip_type1_bytes, true, ParserBufferStreamAutomatic,
                  Pattern::kSingleBytes)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(ReadFile, plain_type2_records, false, ParserBufferStreamFile, Pattern::kRecords)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

int main(int argc, char** argv) {
  const int64_t size = TakeSizeArgument(argc, argv);
  if (size < 0) {
    std::fprintf(stderr, "parser_buffer_bench: --size_mb takes a number of MB from 1 to 65536\n");
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  if (!WriteFiles(size)) {
    std::fprintf(stderr, "parser_buffer_bench: cannot write the files in the temporary directory\n");
    RemoveFiles();
    return 1;
  }
  files.catMBps = ToolMBps("cat", files.plain);
  files.zcatMBps = ToolMBps("zcat", files.gzip);
  benchmark::AddCustomContext("file_MB", std::to_string(files.plainBytes / kMB));
  benchmark::AddCustomContext("gzip_MB", std::to_string(files.gzipBytes / kMB));
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  RemoveFiles();
  return 0;
}
