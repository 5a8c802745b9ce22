#pragma once

// Shared pieces of the codec buffer fuzz targets: a checked invariant that crashes (so that
// libFuzzer reports it with its input), a little-endian cursor over the fuzz input, file
// contents stretched from a short seed, zlib gzip members, a reference gzip reader and one
// scratch file per process.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace fuzz {

using Bytes = std::vector<unsigned char>;

// An invariant of the code under test. A violation prints where and why, then aborts.
#define FUZZ_CHECK(condition, what)                                                        \
  do {                                                                                     \
    if (!(condition)) {                                                                    \
      std::fprintf(stderr, "%s:%d: invariant violated: %s (%s)\n", __FILE__, __LINE__,     \
                   #condition, what);                                                      \
      std::abort();                                                                        \
    }                                                                                      \
  } while (0)

// Reads the fuzz input front to back; past its end every value is 0.
class Cursor {
 public:
  Cursor(uint8_t const* data, size_t size) : data_(data), size_(size) {}

  bool AtEnd() const { return at_ >= size_; }
  size_t Left() const { return at_ < size_ ? size_ - at_ : 0; }

  uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  // n bytes (at most 4), least significant first.
  uint32_t Uint(int n) {
    uint32_t v = 0;
    for (int i = 0; i < n; ++i) v |= static_cast<uint32_t>(Byte()) << (8 * i);
    return v;
  }
  // Up to n bytes as they stand.
  Bytes Take(size_t n) {
    const size_t k = n < Left() ? n : Left();
    Bytes out(data_ + at_, data_ + at_ + k);
    at_ += k;
    return out;
  }

 private:
  uint8_t const* data_;
  size_t size_;
  size_t at_ = 0;
};

// The largest content a target builds: eight fills of the smallest (16 KiB) buffer.
constexpr size_t kMaxContent = size_t{1} << 17;

// The seed as it stands, followed by extra bytes derived from it. The extension mixes in the
// lap number, so equal bytes at different offsets are rare and an offset error shows.
inline Bytes StretchedContent(Bytes const& seed, size_t extra) {
  const size_t n = seed.size() < kMaxContent ? seed.size() : kMaxContent;
  const size_t total = n + (extra < kMaxContent - n ? extra : kMaxContent - n);
  Bytes out(total);
  unsigned char* o = out.data();
  for (size_t i = 0; i < n; ++i) o[i] = seed[i];
  uint32_t x = 0x9E3779B9u;
  for (size_t i = n; i < total; ++i) {
    if (n > 0) {
      o[i] = static_cast<unsigned char>(seed[i % n] ^ (i / n));
    } else {
      x = x * 1103515245u + 12345u;
      o[i] = static_cast<unsigned char>((i / 5) ^ (x >> 28));
    }
  }
  return out;
}

// One gzip member of the bytes, made by zlib at the given level (Z_DEFAULT_COMPRESSION, 0..9).
inline Bytes GzipMember(unsigned char const* bytes, size_t n, int level) {
  z_stream z{};
  if (deflateInit2(&z, level, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) std::abort();
  Bytes out(deflateBound(&z, static_cast<uLong>(n)) + 64);
  z.next_in = const_cast<Bytef*>(bytes);
  z.avail_in = static_cast<uInt>(n);
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  const int ret = deflate(&z, Z_FINISH);
  FUZZ_CHECK(ret == Z_STREAM_END, "zlib could not compress the content");
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

inline bool HasGzipSignature(Bytes const& file, size_t at = 0) {
  return file.size() >= at + 2 && file[at] == 0x1f && file[at + 1] == 0x8b;
}

// The most that zlib's gzip reader can deliver for the file: the file itself when it does not
// begin with the gzip signature (transparent reading); otherwise every byte inflate produces,
// member after member, up to the first error or the end of the input. Bytes after a member that
// do not begin another member are ignored, as zlib's reader ignores trailing garbage. complete
// tells whether the data ended cleanly (every member whole and nothing after the last one).
inline Bytes ReferenceGzipRead(Bytes const& file, bool* complete) {
  *complete = true;
  if (!HasGzipSignature(file)) return file;
  Bytes out;
  size_t at = 0;
  static unsigned char chunk[65536];
  while (HasGzipSignature(file, at)) {
    z_stream z{};
    if (inflateInit2(&z, 15 + 16) != Z_OK) std::abort();
    z.next_in = const_cast<Bytef*>(file.data() + at);
    z.avail_in = static_cast<uInt>(file.size() - at);
    int ret;
    do {
      z.next_out = chunk;
      z.avail_out = sizeof chunk;
      ret = inflate(&z, Z_NO_FLUSH);
      out.insert(out.end(), chunk, chunk + (sizeof chunk - z.avail_out));
    } while (ret == Z_OK);
    at += z.total_in;
    inflateEnd(&z);
    if (ret != Z_STREAM_END) {
      *complete = false;
      return out;
    }
  }
  if (at != file.size()) *complete = false;
  return out;
}

// One scratch file per process, opened for reading and writing and already unlinked, so that
// nothing is left behind whatever way the process ends. Each input rewrites it.
class ScratchFile {
 public:
  ScratchFile() {
    char const* dir = std::getenv("TMPDIR");
    std::string path = std::string(dir != nullptr && *dir != 0 ? dir : "/tmp") +
                       "/quillon_fuzz_XXXXXX";
    fd_ = ::mkstemp(path.data());
    if (fd_ < 0) {
      std::perror("mkstemp");
      std::abort();
    }
    ::unlink(path.c_str());
  }
  ~ScratchFile() { ::close(fd_); }
  ScratchFile(ScratchFile const&) = delete;
  ScratchFile& operator=(ScratchFile const&) = delete;

  // Empties the file and puts the offset back to 0.
  void Clear() {
    FUZZ_CHECK(::ftruncate(fd_, 0) == 0, "ftruncate");
    FUZZ_CHECK(::lseek(fd_, 0, SEEK_SET) == 0, "lseek");
  }
  // The file holds exactly the bytes, with the offset at 0.
  void Replace(Bytes const& bytes) {
    Clear();
    size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::pwrite(fd_, bytes.data() + done, bytes.size() - done,
                                 static_cast<off_t>(done));
      FUZZ_CHECK(n > 0, "pwrite");
      done += static_cast<size_t>(n);
    }
  }
  Bytes Contents() const {
    struct stat st;
    FUZZ_CHECK(::fstat(fd_, &st) == 0, "fstat");
    Bytes out(static_cast<size_t>(st.st_size));
    size_t done = 0;
    while (done < out.size()) {
      const ssize_t n =
          ::pread(fd_, out.data() + done, out.size() - done, static_cast<off_t>(done));
      FUZZ_CHECK(n > 0, "pread");
      done += static_cast<size_t>(n);
    }
    return out;
  }
  int64_t Size() const {
    struct stat st;
    FUZZ_CHECK(::fstat(fd_, &st) == 0, "fstat");
    return static_cast<int64_t>(st.st_size);
  }
  int fd() const { return fd_; }

 private:
  int fd_ = -1;
};

}  // namespace fuzz
