#pragma once

// The byte level of GDSII streams: CGDSII_Parser turns the big-endian bytes of a (plain or
// gzip-compressed) stream into values, CGDSII_Writer turns values into big-endian bytes of a
// plain, gzip or discarded output. Record classes reach the streams only through these.

#include <cstdint>
#include <string>

#include "codec_skeleton.h"
#include "parser_buffer.h"
#include "vorn_export.h"
#include "writer_buffer.h"

// The read buffer of a GDSII parser: the shared buffer, started at no more than kStartCapacity
// (a record is at most 64 KiB) and grown only while the parallel reading looks at a larger
// structure of a gzip stream whole.
class VORN_EXPORT CGDSII_ParserBuffer : public CDECODER_ParserBuffer {
 public:
  static constexpr uint32_t kStartCapacity = 1u << 18;

  CGDSII_ParserBuffer() { StartSmallAndGrowForPeeks(kStartCapacity); }
  CGDSII_ParserBuffer(int descriptor, enumParserBufferStreamType type)
      : CDECODER_ParserBuffer(descriptor, type) {
    StartSmallAndGrowForPeeks(kStartCapacity);
  }
  explicit CGDSII_ParserBuffer(CVORNReadStream* stream) : CDECODER_ParserBuffer(stream) {
    StartSmallAndGrowForPeeks(kStartCapacity);
  }
  ~CGDSII_ParserBuffer() override;

 protected:
  CGDSII_ParserBuffer(CVORNReadStream* stream, uint32_t start) : CDECODER_ParserBuffer(stream) {
    StartSmallAndGrowForPeeks(start);
  }
};

// The read buffer of a worker's parser over a chunk of structures: the smallest, as one of them
// waits for each worker.
class VORN_EXPORT CGDSII_ChunkParserBuffer : public CGDSII_ParserBuffer {
 public:
  explicit CGDSII_ChunkParserBuffer(CVORNReadStream* stream)
      : CGDSII_ParserBuffer(stream, kMinCapacity) {}
  ~CGDSII_ChunkParserBuffer() override;
};

// The write buffer of a GDSII writer: adds the zero fill that ends every GDSII file.
class VORN_EXPORT CGDSII_WriterBuffer : public CDECODER_WriterBuffer {
 public:
  using CDECODER_WriterBuffer::CDECODER_WriterBuffer;
  ~CGDSII_WriterBuffer() override;

  // Writes zero bytes up to the next multiple of 2048 of the stream position (uncompressed
  // bytes for gzip), in one piece; nothing when the position is a multiple already.
  bool WriteFill2048ByteBlock();
};

// Reads the values of a GDSII stream. Every Get reads through the buffer into a work area; a
// value that cannot be read, or a parser without a buffer, yields 0, 0.0 or "".
class VORN_EXPORT CGDSII_Parser : public CDECODER_Parser {
 public:
  static constexpr unsigned int kWorkAreaSize = 256;

  explicit CGDSII_Parser(std::string const& name);
  ~CGDSII_Parser() override;

  // Closes what is open, opens the file read-only and starts a buffer that reads plain and
  // gzip-compressed files alike. False when the file cannot be opened or the buffer started.
  bool OpenFile();
  // Closes what is open and reads the stream instead (not owned; it must outlive the reading).
  bool OpenStream(CVORNReadStream* stream);
  // The same with the smallest buffer, for a chunk of the parallel reading.
  bool OpenChunkStream(CVORNReadStream* stream);

  unsigned char GetBYTE();
  char GetChar();
  unsigned short GetWORD();
  short GetShort();
  unsigned long GetDWORD();
  int GetInt();
  // Four-byte reals are not used by any record: four bytes are consumed and 0.0 results.
  double GetFloat();
  double GetDouble();
  // count values in a row; a value that cannot be read is stored as 0. False for count <= 0
  // or a null array.
  bool GetBYTEArray(int count, unsigned char* out);
  bool GetIntArray(int count, int* out);
  // A new zero-filled array of count values read as above, released with array delete; null
  // for count <= 0 or when memory runs out.
  unsigned char* AllocateBYTEArray(int count);
  int* AllocateIntArray(int count);
  // Reads exactly length bytes; the text is what precedes the first zero byte. "" when the
  // bytes cannot be read or, from 256 bytes on, the temporary block cannot be had.
  std::string GetString(unsigned int length);
  // The four bytes of a record header in one read: length, record type, data type. All three
  // are 0 when the four bytes cannot be read.
  void GetRecordHeader(unsigned short& length, unsigned char& type, unsigned char& dataType);
  // Moves to an absolute offset of the uncompressed stream; the position, or -1.
  long long SetFilePosition(long long position);

  std::string const& GetFileName() const { return fileName; }

 private:
  bool ReadIntoWorkArea(unsigned int count);
  // The next count bytes (below the work area's size): straight from the buffer when it holds
  // them, otherwise read into the work area; null when they cannot be read.
  unsigned char const* Take(unsigned int count) {
    if (parserBuffer == nullptr) return nullptr;
    if (unsigned char const* bytes = parserBuffer->TakeBuffered(count)) return bytes;
    return ReadIntoWorkArea(count) ? workArea : nullptr;
  }

  std::string fileName;
  unsigned char workArea[kWorkAreaSize];
};

// Writes the values of a GDSII stream. Every Write lays its bytes out in a work area and hands
// them to the buffer in one piece; false when the buffer refuses them or there is none.
class VORN_EXPORT CGDSII_Writer : public CDECODER_Writer {
 public:
  static constexpr unsigned int kWorkAreaSize = 256;

  CGDSII_Writer(std::string const& name, long long sizeGuess, enumWriterBufferStreamType type);
  ~CGDSII_Writer() override;

  // Creates (empties) the file, opens it write-only and starts the buffer of the writer's
  // stream type. With type 3 the file is created and left empty.
  bool OpenFile();

  bool WriteBYTE(unsigned char const& value);
  bool WriteChar(char const& value);
  bool WriteWORD(unsigned short const& value);
  bool WriteShort(short const& value);
  bool WriteDWORD(unsigned long const& value);
  bool WriteInt(int const& value);
  // Four-byte reals are not used by any record: nothing is written, false.
  bool WriteFloat(float const& value);
  // False for a value the format cannot hold (eight zero bytes are written instead) and when
  // the buffer refuses the bytes.
  bool WriteDouble(double const& value);
  bool WriteBYTEArray(int count, unsigned char const* values);
  // count bytes laid out by the caller, handed to the buffer in one piece.
  bool WriteBlock(unsigned int count, unsigned char const* bytes);
  bool WriteIntArray(int count, int const* values);
  // Writes exactly length bytes of text, filled with zero bytes when the text is shorter;
  // length when the bytes were accepted, else 0.
  unsigned int WriteString(unsigned int length, std::string const& text);
  bool WriteFill2048ByteBlock();
  // Bytes written so far, buffered ones included; -1 without a buffer.
  int64_t GetPosition();

  std::string const& GetFileName() const { return fileName; }

 private:
  bool Put(unsigned int count, unsigned char const* bytes);

  std::string fileName;
  unsigned char workArea[kWorkAreaSize];
};
