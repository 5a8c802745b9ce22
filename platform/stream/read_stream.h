#pragma once

#include <cstdint>
#include <vector>

// A seekable read stream, the second kind of input the codec buffers accept besides a file
// descriptor. Each operation returns true on success.
class CVORNReadStream {
 public:
  virtual ~CVORNReadStream() = default;
  // Moves to the absolute position from the start of the stream.
  virtual bool Seek(int64_t position) = 0;
  // Reads up to n bytes; got receives the number delivered (fewer at the end of the data).
  virtual bool Read(void* destination, uint32_t n, uint32_t* got) = 0;
  // The total size of the stream in bytes.
  virtual bool Stat(int64_t* size) = 0;
};

// An in-memory stream over a copy of the given bytes. It counts its seeks so that tests can see
// when a reader goes back to its source, and it can deliver short reads on purpose.
class CVORNMemoryReadStream : public CVORNReadStream {
 public:
  explicit CVORNMemoryReadStream(std::vector<unsigned char> bytes) : data(std::move(bytes)) {}

  bool Seek(int64_t position) override;
  bool Read(void* destination, uint32_t n, uint32_t* got) override;
  bool Stat(int64_t* size) override;

  // Every Read delivers at most this many bytes (0: no limit).
  void SetMaxReadSize(uint32_t n) { maxReadSize = n; }
  int SeekCount() const { return seekCount; }
  int64_t Position() const { return position; }

 private:
  std::vector<unsigned char> data;
  int64_t position = 0;
  int seekCount = 0;
  uint32_t maxReadSize = 0;
};
