/*
 * Converts between the big-endian bytes of a stream and C++ values. Reading goes through Take,
 * which yields bytes from the parser buffer or the work area; the getters decode them at once and
 * fall back to zero when there are none. Writing lays the bytes out in the writer's work area or a
 * temporary block and passes them to Put. A file or stream has to be opened first, because without
 * a buffer the getters return their fallback values and the writes fail. Both classes reuse a
 * single work area, so its content lasts just until the next call that needs it.
 */
#include "gdsii_stream.h"

#include <cstring>
#include <new>

#include "gdsii_real.h"

// ---- buffers

CGDSII_ParserBuffer::~CGDSII_ParserBuffer() = default;

CGDSII_ChunkParserBuffer::~CGDSII_ChunkParserBuffer() = default;

CGDSII_WriterBuffer::~CGDSII_WriterBuffer() = default;

bool CGDSII_WriterBuffer::WriteFill2048ByteBlock() {
  const int64_t position = GetCurrentBufferedFilePosition();
  if (position < 0) return false;
  // The distance to the next boundary, from 1 to 2048, where 2048 means the position is on one
  // already. At position 5000 the remainder is 904, so 1144 zeros are written and the position
  // becomes 6144 = 3 x 2048.
  const unsigned int n = 2048 - static_cast<unsigned int>(position % 2048);
  if (n == 2048) return true;
  unsigned char zeros[2048] = {};
  return WriteBytes(n, zeros);
}

// ---- parser

CGDSII_Parser::CGDSII_Parser(std::string const& name) : fileName(name) {
  std::memset(workArea, 0, sizeof workArea);
}

CGDSII_Parser::~CGDSII_Parser() = default;

bool CGDSII_Parser::OpenFile() {
  // Closing first lets the same parser be opened again.
  CloseFile();
  if (!SetPath(fileName.c_str())) return false;
  return OpenForReading<CGDSII_ParserBuffer>();
}

bool CGDSII_Parser::OpenStream(CVORNReadStream* stream) {
  return OpenForReading<CGDSII_ParserBuffer>(stream);
}

bool CGDSII_Parser::OpenChunkStream(CVORNReadStream* stream) {
  return OpenForReading<CGDSII_ChunkParserBuffer>(stream);
}

bool CGDSII_Parser::ReadIntoWorkArea(unsigned int count) {
  if (parserBuffer == nullptr) return false;
  // The second argument is the size of the destination, so the buffer knows how much room the work
  // area has.
  return parserBuffer->ReadBytes(count, kWorkAreaSize, workArea);
}

// As in the other getters, the bytes are used before the next read, since they may lie in the work
// area. A returned 0 can be a real value or a failed read.
unsigned char CGDSII_Parser::GetBYTE() {
  unsigned char const* b = Take(1);
  return b != nullptr ? b[0] : 0;
}

char CGDSII_Parser::GetChar() { return static_cast<char>(GetBYTE()); }

// The high byte comes first: 01 02 gives 258.
unsigned short CGDSII_Parser::GetWORD() {
  unsigned char const* b = Take(2);
  if (b == nullptr) return 0;
  return static_cast<unsigned short>((b[0] << 8) | b[1]);
}

short CGDSII_Parser::GetShort() { return static_cast<short>(GetWORD()); }

// The bytes are widened before shifting, since a shift by 24 in plain int could reach the sign
// bit.
unsigned long CGDSII_Parser::GetDWORD() {
  unsigned char const* b = Take(4);
  if (b == nullptr) return 0;
  return (static_cast<unsigned long>(b[0]) << 24) | (static_cast<unsigned long>(b[1]) << 16) |
         (static_cast<unsigned long>(b[2]) << 8) | b[3];
}

// Narrowing to 32 bits first keeps the sign right where unsigned long has 64 bits: FF FF FF FE
// gives -2, not 4294967294.
int CGDSII_Parser::GetInt() { return static_cast<int>(static_cast<uint32_t>(GetDWORD())); }

double CGDSII_Parser::GetFloat() {
  // Called for its effect on the position, so that the next value is read from behind these four
  // bytes.
  Take(4);
  return 0.0;
}

double CGDSII_Parser::GetDouble() {
  unsigned char const* b = Take(8);
  return b != nullptr ? GDSIIRealToDouble(b) : 0.0;
}

// True says that the arguments were usable, not that all bytes could be read.
bool CGDSII_Parser::GetBYTEArray(int count, unsigned char* out) {
  if (count <= 0 || out == nullptr) return false;
  for (int i = 0; i < count; ++i) out[i] = GetBYTE();
  return true;
}

namespace {
// Reads 4 x n bytes from b; the caller guarantees that they are there and that out has room for n
// values.
void DecodeInts(unsigned char const* b, int n, int* out) {
  for (int k = 0; k < n; ++k, b += 4) {
    out[k] = static_cast<int>((static_cast<uint32_t>(b[0]) << 24) |
                              (static_cast<uint32_t>(b[1]) << 16) |
                              (static_cast<uint32_t>(b[2]) << 8) | b[3]);
  }
}
}  // namespace

bool CGDSII_Parser::GetIntArray(int count, int* out) {
  if (count <= 0 || out == nullptr) return false;
  // All values at once when the buffer holds them.
  if (parserBuffer != nullptr && count < (1 << 29)) {
    if (unsigned char const* all = parserBuffer->TakeBuffered(4u * static_cast<unsigned>(count))) {
      DecodeInts(all, count, out);
      return true;
    }
  }
  // Whole runs of values at a time through the work area; where a run cannot be read, value
  // by value, so that what can be read is read and the rest is 0.
  constexpr int kRun = kWorkAreaSize / 4 - 1;
  int i = 0;
  while (i < count) {
    const int n = count - i < kRun ? count - i : kRun;
    if (unsigned char const* run = Take(static_cast<unsigned int>(4 * n))) {
      DecodeInts(run, n, out + i);
    } else {
      for (int k = 0; k < n; ++k) out[i + k] = GetInt();
    }
    i += n;
  }
  return true;
}

unsigned char* CGDSII_Parser::AllocateBYTEArray(int count) {
  if (count <= 0) return nullptr;
  auto* array = new (std::nothrow) unsigned char[count]();
  // The result needs no check: the count is positive and the array is not null. Bytes that cannot
  // be read are left as 0.
  if (array != nullptr) GetBYTEArray(count, array);
  return array;
}

int* CGDSII_Parser::AllocateIntArray(int count) {
  if (count <= 0) return nullptr;
  int* array = new (std::nothrow) int[count]();
  if (array != nullptr) GetIntArray(count, array);
  return array;
}

// Undoes the zero fill of WriteString: the four bytes "AB" and two zeros give "AB".
std::string CGDSII_Parser::GetString(unsigned int length) {
  if (length == 0 || parserBuffer == nullptr) return std::string();
  // Up to 255 bytes fit with the terminating zero behind them, which a text filling its whole
  // length does not bring along. Longer texts use a block one byte larger than the text.
  if (length < kWorkAreaSize) {
    if (!ReadIntoWorkArea(length)) return std::string();
    workArea[length] = 0;
    return std::string(reinterpret_cast<char const*>(workArea));
  }
  auto* block = new (std::nothrow) unsigned char[length + 1]();
  if (block == nullptr) return std::string();
  std::string text;
  if (parserBuffer->ReadBytes(length, length + 1, block)) {
    block[length] = 0;
    text.assign(reinterpret_cast<char const*>(block));
  }
  delete[] block;
  return text;
}

// All four bytes are taken together, so the outputs are either all from the stream or all 0. Four
// zero bytes in the stream give the same result as a failed read.
void CGDSII_Parser::GetRecordHeader(unsigned short& length, unsigned char& type,
                                    unsigned char& dataType) {
  unsigned char const* b = Take(4);
  if (b == nullptr) {
    length = 0;
    type = 0;
    dataType = 0;
    return;
  }
  length = static_cast<unsigned short>((b[0] << 8) | b[1]);
  type = b[2];
  dataType = b[3];
}

long long CGDSII_Parser::SetFilePosition(long long position) {
  if (parserBuffer == nullptr) return -1;
  return parserBuffer->SetStreamPosition(position);
}

// ---- writer

CGDSII_Writer::CGDSII_Writer(std::string const& name, long long guess,
                             enumWriterBufferStreamType type)
    : fileName(name) {
  std::memset(workArea, 0, sizeof workArea);
  SetSizeGuess(guess);
  // The stream type is converted by its number, so the two enumerations must keep matching values.
  SetCompression(static_cast<enumCompression>(type));
}

CGDSII_Writer::~CGDSII_Writer() = default;

bool CGDSII_Writer::OpenFile() {
  CloseFile();
  if (!SetPath(fileName.c_str())) return false;
  return OpenForWriting<CGDSII_WriterBuffer>();
}

bool CGDSII_Writer::Put(unsigned int count, unsigned char const* bytes) {
  if (writerBuffer == nullptr) return false;
  return writerBuffer->WriteBytes(count, bytes);
}

bool CGDSII_Writer::WriteBYTE(unsigned char const& value) {
  workArea[0] = value;
  return Put(1, workArea);
}

bool CGDSII_Writer::WriteChar(char const& value) {
  workArea[0] = static_cast<unsigned char>(value);
  return Put(1, workArea);
}

// High byte first, the counterpart of GetWORD: 258 is written as 01 02.
bool CGDSII_Writer::WriteWORD(unsigned short const& value) {
  workArea[0] = static_cast<unsigned char>(value >> 8);
  workArea[1] = static_cast<unsigned char>(value);
  return Put(2, workArea);
}

bool CGDSII_Writer::WriteShort(short const& value) {
  return WriteWORD(static_cast<unsigned short>(value));
}

// Writes the low 32 bits; higher bits of a 64-bit unsigned long are dropped.
bool CGDSII_Writer::WriteDWORD(unsigned long const& value) {
  workArea[0] = static_cast<unsigned char>(value >> 24);
  workArea[1] = static_cast<unsigned char>(value >> 16);
  workArea[2] = static_cast<unsigned char>(value >> 8);
  workArea[3] = static_cast<unsigned char>(value);
  return Put(4, workArea);
}

bool CGDSII_Writer::WriteInt(int const& value) {
  return WriteDWORD(static_cast<unsigned long>(static_cast<uint32_t>(value)));
}

bool CGDSII_Writer::WriteFloat(float const&) { return false; }

bool CGDSII_Writer::WriteDouble(double const& value) {
  const bool converted = GDSIIRealFromDouble(value, workArea);
  // Written even when the conversion failed, so the value still takes up its eight bytes and what
  // follows keeps its offset. The failure is returned afterwards.
  const bool written = Put(8, workArea);
  return converted && written;
}

// Stops at the first byte refused; the bytes before it have already been handed over.
bool CGDSII_Writer::WriteBYTEArray(int count, unsigned char const* values) {
  if (count <= 0 || values == nullptr) return false;
  for (int i = 0; i < count; ++i) {
    if (!WriteBYTE(values[i])) return false;
  }
  return true;
}

bool CGDSII_Writer::WriteBlock(unsigned int count, unsigned char const* bytes) {
  if (count == 0 || bytes == nullptr) return false;
  return Put(count, bytes);
}

bool CGDSII_Writer::WriteIntArray(int count, int const* values) {
  if (count <= 0 || values == nullptr) return false;
  // Here the whole work area is used, 64 values or 256 bytes, one more than in the reader's runs.
  // A count of 150 is written as 64, 64 and 22.
  constexpr int kRun = kWorkAreaSize / 4;
  for (int i = 0; i < count; i += kRun) {
    const int n = count - i < kRun ? count - i : kRun;
    for (int k = 0; k < n; ++k) {
      const auto v = static_cast<uint32_t>(values[i + k]);
      unsigned char* b = workArea + 4 * k;
      b[0] = static_cast<unsigned char>(v >> 24);
      b[1] = static_cast<unsigned char>(v >> 16);
      b[2] = static_cast<unsigned char>(v >> 8);
      b[3] = static_cast<unsigned char>(v);
    }
    if (!Put(static_cast<unsigned int>(4 * n), workArea)) return false;
  }
  return true;
}

// A longer text is cut to length and then has no zero byte behind it. With length 6, "ABC" is
// followed by three zeros, and an eight-character text loses its last two. A length of 0 writes
// nothing and returns 0, the same value as a failure.
unsigned int CGDSII_Writer::WriteString(unsigned int length, std::string const& text) {
  if (length == 0) return 0;
  const size_t n = text.size() < length ? text.size() : length;
  if (length < kWorkAreaSize) {
    // Clearing comes before copying, since the work area still holds bytes of earlier writes that
    // would otherwise follow a short text.
    std::memset(workArea, 0, length);
    std::memcpy(workArea, text.data(), n);
    return Put(length, workArea) ? length : 0;
  }
  // The block starts zero-filled, which provides the padding that the memset gives above.
  auto* block = new (std::nothrow) unsigned char[length + 1]();
  if (block == nullptr) return 0;
  std::memcpy(block, text.data(), n);
  const bool written = Put(length, block);
  delete[] block;
  return written ? length : 0;
}

bool CGDSII_Writer::WriteFill2048ByteBlock() {
  // The cast reaches the fill method that CGDSII_WriterBuffer adds; it yields null, and so false,
  // when no buffer is open.
  auto* buffer = dynamic_cast<CGDSII_WriterBuffer*>(writerBuffer);
  return buffer != nullptr && buffer->WriteFill2048ByteBlock();
}

int64_t CGDSII_Writer::GetPosition() {
  return writerBuffer != nullptr ? writerBuffer->GetCurrentBufferedFilePosition() : -1;
}
