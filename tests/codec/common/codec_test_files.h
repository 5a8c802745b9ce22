#pragma once

// Files for the codec buffer tests: unique temporary paths, deterministic contents, gzip
// versions made by zlib and by the gzip program, and reading a file back.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace codec_test {

using Bytes = std::vector<unsigned char>;

// A path in the test's temporary directory, removed when the object goes.
class TempFile {
 public:
  explicit TempFile(char const* tag) {
    static std::atomic<int> serial{0};
    path_ = std::string(::testing::TempDir()) + "codec_" + std::to_string(::getpid()) + "_" +
            std::to_string(serial++) + "_" + tag;
  }
  ~TempFile() { std::remove(path_.c_str()); }
  TempFile(TempFile const&) = delete;
  TempFile& operator=(TempFile const&) = delete;

  std::string const& path() const { return path_; }
  char const* c_str() const { return path_.c_str(); }

 private:
  std::string path_;
};

// Deterministic bytes that compress somewhat: runs and a slowly varying counter.
inline Bytes PatternBytes(size_t n, uint32_t seed = 1) {
  Bytes out(n);
  uint32_t x = seed * 2654435761u + 12345u;
  for (size_t i = 0; i < n; ++i) {
    x = x * 1103515245u + 12345u;
    out[i] = static_cast<unsigned char>((i / 7) ^ ((x >> 16) & 0x0f));
  }
  return out;
}

// Bytes that do not compress.
inline Bytes NoiseBytes(size_t n, uint32_t seed = 7) {
  Bytes out(n);
  uint64_t x = 0x9E3779B97F4A7C15ull * (seed + 1);
  for (size_t i = 0; i < n; ++i) {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    out[i] = static_cast<unsigned char>(x >> 24);
  }
  return out;
}

inline void WriteFile(std::string const& path, Bytes const& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<char const*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

inline Bytes ReadFile(std::string const& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline int64_t FileSize(std::string const& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 ? static_cast<int64_t>(st.st_size) : -1;
}

inline int64_t DescriptorSize(int fd) {
  struct stat st;
  return ::fstat(fd, &st) == 0 ? static_cast<int64_t>(st.st_size) : -1;
}

// One gzip member of the bytes, made by zlib at the default level.
inline Bytes GzipMember(Bytes const& bytes) {
  z_stream z{};
  EXPECT_EQ(deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY),
            Z_OK);
  Bytes out(deflateBound(&z, static_cast<uLong>(bytes.size())) + 64);
  z.next_in = const_cast<Bytef*>(bytes.data());
  z.avail_in = static_cast<uInt>(bytes.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// The bytes compressed by the gzip program.
inline Bytes GzipByProgram(Bytes const& bytes) {
  TempFile plain("plain_for_gzip");
  TempFile packed("packed_by_gzip");
  WriteFile(plain.path(), bytes);
  const std::string command = "gzip -c '" + plain.path() + "' > '" + packed.path() + "'";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  return ReadFile(packed.path());
}

// Everything zlib's gzip reader gives for the file before it stops (end or error).
inline Bytes GunzipAll(std::string const& path) {
  Bytes out;
  gzFile gz = gzopen(path.c_str(), "rb");
  if (gz == nullptr) return out;
  unsigned char chunk[4096];
  int n;
  while ((n = gzread(gz, chunk, sizeof chunk)) > 0) out.insert(out.end(), chunk, chunk + n);
  gzclose(gz);
  return out;
}

// Whether `gzip -t` accepts the file.
inline bool GzipTestAccepts(std::string const& path) {
  const std::string command = "gzip -t '" + path + "' 2>/dev/null";
  return std::system(command.c_str()) == 0;
}

}  // namespace codec_test
