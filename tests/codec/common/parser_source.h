#pragma once

// A parser buffer over a test source: a temporary file read through a descriptor, or an
// in-memory stream. The source and the descriptor live as long as the object.

#include <memory>
#include <string>

#include "codec_test_files.h"
#include "lowio.h"
#include "parser_buffer.h"
#include "read_stream.h"

namespace codec_test {

class ParserSource {
 public:
  // The bytes as a file read through the descriptor with the given stream type.
  ParserSource(Bytes const& fileBytes, enumParserBufferStreamType type) : file_("source") {
    WriteFile(file_.path(), fileBytes);
    fd_ = lowio::_open(file_.c_str(), lowio::_O_RDONLY | lowio::_O_BINARY);
    EXPECT_GE(fd_, 0);
    buffer_ = std::make_unique<CDECODER_ParserBuffer>(fd_, type);
  }
  // The bytes as an in-memory stream (type 5).
  explicit ParserSource(Bytes const& streamBytes) : file_("unused") {
    stream_ = std::make_unique<CVORNMemoryReadStream>(streamBytes);
    buffer_ = std::make_unique<CDECODER_ParserBuffer>(stream_.get());
  }
  ~ParserSource() {
    buffer_.reset();
    if (fd_ >= 0) lowio::_close(fd_);
  }

  CDECODER_ParserBuffer& buffer() { return *buffer_; }
  CVORNMemoryReadStream* stream() { return stream_.get(); }
  std::string const& path() const { return file_.path(); }
  int fd() const { return fd_; }

  // SetStreamSize and StartReadingStream, as the codecs call them.
  bool Start() { return buffer_->SetStreamSize() && buffer_->StartReadingStream(); }

 private:
  TempFile file_;
  int fd_ = -1;
  std::unique_ptr<CVORNMemoryReadStream> stream_;
  std::unique_ptr<CDECODER_ParserBuffer> buffer_;
};

}  // namespace codec_test
