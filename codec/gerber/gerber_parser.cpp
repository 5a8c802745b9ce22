/*
 * Cuts a Gerber or Excellon stream into blocks and takes them apart. The buffer class does the
 * cutting: ReadLine copies out the next block, while ScanPlainBlock looks ahead at a simple one
 * without moving the stream. The parser holds one block, loaded by ReadLineIntoBuffer, and its
 * reading functions share a position in it: -1 means to go on from there, and consume moves it
 * after a success. GetRecordType names the code at that position according to readMode, which must
 * be set first. A block given to UnreadLine is returned once more by the next load.
 */
#include "gerber_parser.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

// ---- block cutter

CGERBER_ParserBuffer::CGERBER_ParserBuffer(int descriptor, enumParserBufferStreamType type)
    : CDECODER_ParserBuffer(descriptor, type) {}

CGERBER_ParserBuffer::~CGERBER_ParserBuffer() = default;

// Gives the next byte as 0 to 255 without taking it, or -1 when there is no buffer or no more
// data. A refill may replace the buffer's contents, so a pointer into it must be fetched again
// after this call.
inline int CGERBER_ParserBuffer::Peek() {
  if (readPointer < dataEnd) return *readPointer;
  if (buffer == nullptr) return -1;
  // The buffer is used up: refill it at the read position.
  if (!FillBuffer(bufferStartPosition + (readPointer - buffer))) return -1;
  return readPointer < dataEnd ? *readPointer : -1;
}

// After "X1D02*" the "\r\n" is still in the input and is dropped here on the next call. Without
// this ReadLine would return a block made of nothing but a line end. False means the end of the
// input.
bool CGERBER_ParserBuffer::SkipEmptyLines() {
  for (;;) {
    const int c = Peek();
    if (c < 0) return false;
    if (c != '\r' && c != '\n' && c != 0) return true;
    Skip();
  }
}

namespace {

// The bytes that end a run of block characters in ReadLine: "*", the line ends and zero.
constexpr struct SRunEnds {
  // "%" is not in the table: after the first byte it is an ordinary character, except right behind
  // the "*" of a parameter block.
  bool ends[256] = {};
  constexpr SRunEnds() {
    ends[static_cast<unsigned char>('*')] = true;
    ends[static_cast<unsigned char>('\n')] = true;
    ends[static_cast<unsigned char>('\r')] = true;
    ends[0] = true;
  }
  constexpr bool operator[](unsigned char c) const { return ends[c]; }
} kEndsRun;

}  // namespace

// Copies one block into out, ends it with a zero and returns its length. A plain block runs
// through its "*" or line end; a parameter block also takes the "%" that directly follows its
// first "*", so "%FSLAX24Y24*%" gives 13 characters. The result 0 stands for no more input and
// also for a block that does not fit.
int CGERBER_ParserBuffer::ReadLine(int capacity, unsigned char* out) {
  if (out == nullptr || capacity <= 0) return 0;
  out[0] = 0;
  if (buffer == nullptr || !SkipEmptyLines()) return 0;
  int n = 0;
  bool parameter = false;      // the block began with "%"
  bool afterStar = false;      // ... and its first "*" has been read
  for (;;) {
    if (n > 0 && !afterStar) {
      // The bytes that only extend the block (anything but "*", a line end or a zero byte, once
      // the first character is in) go over in one run, as far as the buffer and the capacity
      // reach; the byte after them takes the rules below.
      unsigned char const* from = readPointer;
      // One byte is kept for the final zero. Every append below stays within capacity - 1, so this
      // difference cannot be negative before the cast.
      const size_t room = static_cast<size_t>(capacity - 1 - n);
      const size_t ahead = static_cast<size_t>(dataEnd - readPointer);
      unsigned char const* const stop = from + std::min(room, ahead);
      unsigned char const* q = from;
      while (q < stop && !kEndsRun[*q]) ++q;
      const size_t run = static_cast<size_t>(q - from);
      std::memcpy(out + n, from, run);
      n += static_cast<int>(run);
      readPointer += run;
    }
    // When the run stopped at the end of the buffer, this call refills it. The byte then goes
    // through the rules one by one, and the next turn starts a new run in the fresh data.
    const int c = Peek();
    if (c < 0) break;  // the end of the input ends the block
    if (afterStar) {
      // Only a "%" right after the "*" belongs to the parameter block.
      if (c == '%') {
        if (n >= capacity - 1) break;
        Skip();
        out[n++] = '%';
      }
      break;
    }
    if (c == 0) {
      // A zero byte splits blocks; it is consumed and not kept.
      Skip();
      break;
    }
    // With a capacity of 8, seven characters fit and an eighth gives the block up. The bytes
    // copied so far are already consumed from the stream.
    if (n >= capacity - 1) {
      out[0] = 0;
      return 0;
    }
    Skip();
    out[n++] = static_cast<unsigned char>(c);
    if (c == '\r' || c == '\n') break;
    if (n == 1 && c == '%') {
      parameter = true;
      // "%%": the first "%" closes something (a macro body) on its own.
      if (Peek() == '%') break;
      continue;
    }
    if (c == '*') {
      // A plain block is complete at its "*". A parameter block takes one more turn to look for
      // the closing "%".
      if (!parameter) break;
      afterStar = true;
    }
  }
  out[n] = 0;
  return n;
}

namespace {

// The longest stretch the scan of a plain block looks at: per word its letter, a sign and the
// ten bytes of its digit run, then the byte after the last word.
constexpr ptrdiff_t kLongestPlainScan = SGERBER_PlainBlock::kMaxWords * 12 + 1;

// The run of ASCII digits at p, counted up to ten: how many and, up to nine, their value. Reads
// the ten bytes at p, eight of them at once: a byte is a digit when its high half is 3 and stays
// 3 with 6 added; the digits, moved to the top of the word, are then summed in pairs, fours and
// eights (a carry out of a byte above 0xF9 changes only the bytes after the first non-digit).
inline int DigitRun(unsigned char const* p, int& value) {
  constexpr uint64_t kHigh = 0xF0F0F0F0F0F0F0F0ULL;
  constexpr uint64_t kThrees = 0x3030303030303030ULL;
  uint64_t chunk = 0;
  // The copy allows p to have any alignment, which a direct 64-bit read would not.
  std::memcpy(&chunk, p, sizeof chunk);
  // A digit leaves zero in its byte: "5" is 0x35, and 0x3B with 6 added, both with the high half
  // 3. ":" is 0x3A and becomes 0x40, so its byte is not zero.
  const uint64_t other =
      ((chunk & kHigh) ^ kThrees) | (((chunk + 0x0606060606060606ULL) & kHigh) ^ kThrees);
  // On a little-endian machine the lowest byte is the first character, so the lowest set bit
  // divided by 8 is the number of leading digits. Zero needs its own case because the builtin is
  // undefined for it.
  const int n = other == 0 ? 8 : __builtin_ctzll(other) / 8;
  // Must return before the shift below, which would be by 64 bits and undefined.
  if (n == 0) {
    value = 0;
    return 0;
  }
  // Keeps the low halves and pushes the digits to the end: "12D" has n = 2 and is shifted by 48
  // bits, which makes it the digits 00000012 and drops what followed them.
  uint64_t v = (chunk & 0x0F0F0F0F0F0F0F0FULL) << (8 * (8 - n));
  // The factors are 10 * 2^8 + 1, 100 * 2^16 + 1 and 10000 * 2^32 + 1, so a step scales one
  // neighbour and adds the other. "12345678" becomes 12, 34, 56, 78, then 1234 and 5678, then
  // 12345678; the masks remove the sums that straddle two groups.
  v = (v * 2561) >> 8;
  v = ((v & 0x00FF00FF00FF00FFULL) * 6553601) >> 16;
  v = ((v & 0x0000FFFF0000FFFFULL) * 42949672960001ULL) >> 32;
  int total = static_cast<int>(static_cast<uint32_t>(v));
  int count = n;
  // The unsigned subtraction turns bytes below "0" into large numbers, so one comparison tests
  // both ends of the range.
  if (n == 8 && static_cast<unsigned>(p[8] - '0') < 10) {
    total = total * 10 + (p[8] - '0');
    // A tenth digit is counted but not added to the value. The caller's limit of nine rejects such
    // a run, so the partial value is not used.
    count = static_cast<unsigned>(p[9] - '0') < 10 ? 10 : 9;
  }
  value = total;
  return count;
}

// ScanPlainBlock from the first byte of the block; with kNearEnd every byte is checked against
// the end of the data, without it the data is known to hold kLongestPlainScan bytes.
template <bool kNearEnd>
unsigned char const* ScanPlainWords(unsigned char const* p, unsigned char const* const end,
                                    SGERBER_PlainBlock& block) {
  // A block that opens with D or G has to be that one word: "G01*" is accepted, "G01X5D01*" is
  // not.
  const bool code = *p == 'D' || *p == 'G';
  for (;;) {
    if (kNearEnd && p == end) return nullptr;
    const unsigned char letter = *p;
    if (letter == '*') return p;
    // Tested after the "*", so a block with exactly kMaxWords words still passes, and before the
    // store below, so the array is not overrun.
    if (block.count == SGERBER_PlainBlock::kMaxWords || (code && block.count == 1)) return nullptr;
    bool negative = false;
    // Three digits are enough for a D or G code; the coordinate letters raise the limit to nine.
    int limit = 3;
    if (letter == 'X' || letter == 'Y' || letter == 'I' || letter == 'J') {
      limit = 9;
      // The sign is looked for only after a coordinate letter, so "D-1" ends with no digits and is
      // refused.
      if ((!kNearEnd || p + 1 < end) && (p[1] == '-' || p[1] == '+')) {
        negative = p[1] == '-';
        ++p;
      }
    } else if (letter == 'G' ? !(code && block.count == 0) : letter != 'D') {
      return nullptr;
    }
    ++p;
    // At most nine digits, so that the value never leaves int32_t.
    int digits = 0;
    int value = 0;
    // DigitRun reads ten bytes whatever they hold and depends on the first character being the
    // lowest byte. Near the end of the data, or on a big-endian machine, the digits are read one
    // by one instead.
    if (kNearEnd || std::endian::native != std::endian::little) {
      for (; (!kNearEnd || p < end) && static_cast<unsigned>(*p - '0') < 10; ++p) {
        if (++digits > limit) return nullptr;
        value = value * 10 + (*p - '0');
      }
    } else {
      digits = DigitRun(p, value);
      if (digits > limit) return nullptr;
      p += digits;
    }
    // A letter without a number is refused, and so is D0. Behind coordinates D may be 1 to 3:
    // "X5D02*" passes while "X5D10*" does not.
    if (digits == 0 || (letter == 'D' && (value < 1 || (!code && value > 3)))) return nullptr;
    SGERBER_CoordWord& word = block.words[block.count++];
    word.letter = letter;
    word.value = negative ? -value : value;
    // Counts the leading zeros that the value loses: "X0010" stores the value 10 with 4 digits.
    word.digits = digits;
  }
}

}  // namespace

// Looks only at data already in the buffer and does not refill it, so a block cut off by the
// buffer's end gives false although more input may follow. After false the words in block may be
// partly filled and must not be used.
bool CGERBER_ParserBuffer::ScanPlainBlock(SGERBER_PlainBlock& block) const {
  block.count = 0;
  if (buffer == nullptr) return false;
  unsigned char const* p = readPointer;
  unsigned char const* const end = dataEnd;
  while (p < end && (*p == '\r' || *p == '\n' || *p == 0)) ++p;
  if (p == end || (*p != 'X' && *p != 'Y' && *p != 'D' && *p != 'G')) return false;
  unsigned char const* const first = p;
  unsigned char const* const star = end - p >= kLongestPlainScan
                                        ? ScanPlainWords<false>(p, end, block)
                                        : ScanPlainWords<true>(p, end, block);
  if (star == nullptr) return false;
  // bytes covers the skipped line ends as well, length only the block: "\r\nX5D02*" gives 8 and 6.
  block.bytes = static_cast<int>(star + 1 - readPointer);
  block.length = static_cast<int>(star + 1 - first);
  return true;
}

// ---- parser

namespace {

bool IsCapital(unsigned char c) { return c >= 'A' && c <= 'Z'; }
bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }

eGERBER_RECORDTYPE ParameterCode(unsigned char a, unsigned char b) {
  // The first letter goes into the high byte, so a pair is one case value: "FS" is 0x4653.
  switch (a << 8 | b) {
    case 'A' << 8 | 'D': return GerberRecordAD;
    case 'A' << 8 | 'M': return GerberRecordAM;
    case 'A' << 8 | 'S': return GerberRecordAS;
    case 'F' << 8 | 'S': return GerberRecordFS;
    case 'I' << 8 | 'F': return GerberRecordIF;
    case 'I' << 8 | 'J': return GerberRecordIJ;
    case 'I' << 8 | 'N': return GerberRecordIN;
    case 'I' << 8 | 'O': return GerberRecordIO;
    case 'I' << 8 | 'P': return GerberRecordIP;
    case 'I' << 8 | 'R': return GerberRecordIR;
    case 'K' << 8 | 'O': return GerberRecordKO;
    case 'L' << 8 | 'N': return GerberRecordLN;
    case 'L' << 8 | 'P': return GerberRecordLP;
    case 'M' << 8 | 'I': return GerberRecordMI;
    case 'M' << 8 | 'O': return GerberRecordMO;
    case 'O' << 8 | 'F': return GerberRecordOF;
    case 'P' << 8 | 'F': return GerberRecordPF;
    case 'S' << 8 | 'F': return GerberRecordSF;
    case 'S' << 8 | 'R': return GerberRecordSR;
    default: return GerberRecordNone;
  }
}

// D0, D4 to D9 and numbers above 999 have no record type.
eGERBER_RECORDTYPE GerberDCode(int value) {
  if (value == 1) return GerberRecordD01;
  if (value == 2) return GerberRecordD02;
  if (value == 3) return GerberRecordD03;
  if (value >= 10 && value <= 999) return GerberRecordDnn;
  return GerberRecordNone;
}

// Works on the number and not on its text, so "G1" and "G01" give the same type.
eGERBER_RECORDTYPE GerberGCode(int value) {
  switch (value) {
    case 0: return GerberRecordG00;
    case 1: return GerberRecordG01;
    case 2: return GerberRecordG02;
    case 3: return GerberRecordG03;
    case 4: return GerberRecordG04;
    case 10: return GerberRecordG10;
    case 11: return GerberRecordG11;
    case 12: return GerberRecordG12;
    case 36: return GerberRecordG36;
    case 37: return GerberRecordG37;
    case 54: return GerberRecordG54;
    case 70: return GerberRecordG70;
    case 71: return GerberRecordG71;
    case 74: return GerberRecordG74;
    case 75: return GerberRecordG75;
    case 90: return GerberRecordG90;
    case 91: return GerberRecordG91;
    default: return GerberRecordNone;
  }
}

eGERBER_RECORDTYPE GerberMCode(int value) {
  if (value == 0) return GerberRecordM00;
  if (value == 1) return GerberRecordM01;
  if (value == 2) return GerberRecordM02;
  return GerberRecordNone;
}

// The same number can mean another record than in Gerber mode, so the two tables stay apart; the
// "no record" value is shared.
eGERBER_RECORDTYPE ExcellonGCode(int value) {
  switch (value) {
    case 0: return ExcellonRecordG00;
    case 1: return ExcellonRecordG01;
    case 2: return ExcellonRecordG02;
    case 3: return ExcellonRecordG03;
    case 5:
    case 81: return ExcellonRecordG05G81;
    case 90: return ExcellonRecordG90;
    case 91: return ExcellonRecordG91;
    case 93: return ExcellonRecordG93;
    default: return GerberRecordNone;
  }
}

// Numbers that share a case give one type, so the type alone does not tell M00 from M30.
eGERBER_RECORDTYPE ExcellonMCode(int value) {
  switch (value) {
    case 0:
    case 30: return ExcellonRecordM00M30;
    case 1:
    case 24: return ExcellonRecordM01M24;
    case 2:
    case 26: return ExcellonRecordM02M26;
    case 8: return ExcellonRecordM08;
    case 21:
    case 80: return ExcellonRecordM21M80;
    case 22:
    case 90: return ExcellonRecordM22M90;
    case 23:
    case 70: return ExcellonRecordM23M70;
    case 25: return ExcellonRecordM25;
    case 47: return ExcellonRecordM47;
    case 48: return ExcellonRecordM48;
    case 71: return ExcellonRecordM71;
    case 72: return ExcellonRecordM72;
    case 95: return ExcellonRecordM95;
    default: return GerberRecordNone;
  }
}

struct SLongCommand {
  char const* word;
  eGERBER_RECORDTYPE type;
};
// The search compares beginnings and takes the first match. No word here begins with another one;
// a new word that does must stand before the shorter one.
constexpr SLongCommand kLongCommands[] = {
    {"CCW", ExcellonRecordCCW},       {"METRIC", ExcellonRecordMETRIC},
    {"INCH", ExcellonRecordINCH},     {"ICI", ExcellonRecordICI},
    {"AFS", ExcellonRecordHeaderCommand},     {"ATC", ExcellonRecordHeaderCommand},
    {"BLKD", ExcellonRecordHeaderCommand},    {"CP", ExcellonRecordHeaderCommand},
    {"DETECT", ExcellonRecordHeaderCommand},  {"DN", ExcellonRecordHeaderCommand},
    {"DTMDIST", ExcellonRecordHeaderCommand}, {"EXDA", ExcellonRecordHeaderCommand},
    {"FMAT", ExcellonRecordHeaderCommand},    {"FSB", ExcellonRecordHeaderCommand},
    {"HPCK", ExcellonRecordHeaderCommand},    {"NCSL", ExcellonRecordHeaderCommand},
    {"OM48", ExcellonRecordHeaderCommand},    {"OSTOP", ExcellonRecordHeaderCommand},
    {"OTCLMP", ExcellonRecordHeaderCommand},  {"PCKPARAM", ExcellonRecordHeaderCommand},
    {"PF", ExcellonRecordHeaderCommand},      {"PPR", ExcellonRecordHeaderCommand},
    {"PVS", ExcellonRecordHeaderCommand},     {"SBK", ExcellonRecordHeaderCommand},
    {"SG", ExcellonRecordHeaderCommand},      {"SIXM", ExcellonRecordHeaderCommand},
    {"TCST", ExcellonRecordHeaderCommand},    {"UP", ExcellonRecordHeaderCommand},
    {"VER", ExcellonRecordHeaderCommand},     {"ZA", ExcellonRecordHeaderCommand},
    {"ZC", ExcellonRecordHeaderCommand},      {"ZS", ExcellonRecordHeaderCommand},
};

// 10^-k for the fraction digits, the values that the expression 10^(-k) gives.
constexpr double kNegativePowers[] = {1e0,  1e-1,  1e-2,  1e-3,  1e-4,  1e-5,  1e-6,  1e-7,
                                      1e-8, 1e-9,  1e-10, 1e-11, 1e-12, 1e-13, 1e-14, 1e-15,
                                      1e-16, 1e-17, 1e-18, 1e-19, 1e-20, 1e-21, 1e-22};

// k must not be negative, as it indexes the table directly. From 23 on the power is calculated.
double NegativePower(int k) {
  constexpr int n = sizeof kNegativePowers / sizeof kNegativePowers[0];
  return k < n ? kNegativePowers[k] : std::pow(10.0, -k);
}

// Ends at 1e22, the largest power of ten that a double holds exactly.
constexpr double kPositivePowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                      1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                      1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

}  // namespace

double GerberPowerOfTen(unsigned k) {
  constexpr unsigned n = sizeof kPositivePowers / sizeof kPositivePowers[0];
  return k < n ? kPositivePowers[k] : std::pow(10.0, static_cast<double>(k));
}

// Cuts toward zero, so 2.9 gives 2 and -2.9 gives -2, and clamps at the ends of the range because
// casting a double outside it is undefined.
int32_t GerberTrunc(double value) {
  // Comes first because NaN fails both comparisons below and would reach the cast.
  if (std::isnan(value)) return 0;
  if (value >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (value <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

CGERBER_Parser::CGERBER_Parser() { CleanBuffers(); }

CGERBER_Parser::CGERBER_Parser(char const* fileName) {
  SetPath(fileName);
  CleanBuffers();
}

CGERBER_Parser::~CGERBER_Parser() { CloseFile(); }

bool CGERBER_Parser::OpenFile() {
  // Drops a block left from an earlier file, above all a handed-back one, which would otherwise
  // come out as the first block of the new file.
  CleanBuffers();
  if (OpenForReading<CGERBER_ParserBuffer>()) return true;
  // An empty file cannot start a buffer but is a file all the same: it reads as no block.
  if (fileDescriptor >= 0 && parserBuffer != nullptr && GetFileSize() == 0) return true;
  CloseFile();
  return false;
}

long long CGERBER_Parser::SetFilePosition(long long pos) {
  // A handed-back block belongs to the old position and must not be returned after a move.
  lineHandedBack = false;
  if (parserBuffer == nullptr) return -1;
  return parserBuffer->SetStreamPosition(pos);
}

bool CGERBER_Parser::ReadLineIntoBuffer() {
  // The block is still in the line buffer, so rewinding the position is enough. The flag is
  // cleared so that the block is given again just once.
  if (lineHandedBack) {
    lineHandedBack = false;
    SetCurOperBufPosition(0);
    return GetCurOperBufferSize() > 0;
  }
  auto* blocks = static_cast<CGERBER_ParserBuffer*>(parserBuffer);
  const int n = blocks != nullptr ? blocks->ReadLine(LineCapacity(), LineBuffer()) : 0;
  // The end of the input and a block too long for the line buffer look alike to the caller.
  // Emptying the buffers keeps the previous block from being read again.
  if (n <= 0) {
    CleanBuffers();
    return false;
  }
  SetLineLength(n);
  SetCurOperBufPosition(0);
  return true;
}

void CGERBER_Parser::CleanBuffers() {
  lineHandedBack = false;
  SetLineLength(0);
  SetCurOperBufPosition(0);
}

void CGERBER_Parser::UnreadLine(long long blockStart) {
  // With no block loaded the flag must stay clear, or the next load would report the end without
  // looking at the stream.
  if (GetCurOperBufferSize() <= 0) return;
  // Must be called before another block is loaded, since that overwrites the line buffer. The
  // stream itself is not moved back.
  lineHandedBack = true;
  handedBackPosition = blockStart;
  SetCurOperBufPosition(0);
}


bool CGERBER_Parser::PeekPlainBlock(SGERBER_PlainBlock& block) const {
  block.count = 0;
  // While a block is handed back, it is the next one to be read, and the stream already stands
  // behind it; a scan there would show the wrong block.
  if (lineHandedBack || parserBuffer == nullptr) return false;
  return static_cast<CGERBER_ParserBuffer const*>(parserBuffer)->ScanPlainBlock(block);
}

// Spaces are passed over, so "X 5" reads like "X5", but line ends, "*" and "%" are returned like
// other bytes. On failure out keeps its value.
bool CGERBER_Parser::ReadByte(unsigned char& out, int pos, bool consume) {
  int i = Start(pos);
  if (i < 0) return false;
  const int n = GetCurOperBufferSize();
  while (i < n && At(i) == ' ') ++i;
  if (i >= n) return false;
  out = At(i);
  Finish(i + 1, consume);
  return true;
}

bool CGERBER_Parser::ReadInt(int& out, int pos, bool consume) {
  int end = 0;
  if (!ScanInt(out, pos, end)) return false;
  Finish(end, consume);
  return true;
}

// Reports where the number ends instead of moving the position, so that the classifiers can use it
// without side effects. out and end are written only on success.
bool CGERBER_Parser::ScanInt(int& out, int pos, int& end) const {
  bool negative = false;
  int i = SignedStart(pos, negative);
  const int n = GetCurOperBufferSize();
  unsigned char const* const block = LineBuffer();
  if (i < 0 || i >= n || !IsDigit(block[i])) return false;
  // Accumulated in 64 bits and held just above the 32-bit range, so that any longer run of
  // digits fails instead of wrapping.
  constexpr int64_t kCap = int64_t{1} << 32;
  int64_t value = 0;
  for (; i < n && IsDigit(block[i]); ++i) {
    // For "99999999999" the value stops growing at 9999999999 while the loop still passes the last
    // digit, and the range test below then fails.
    if (value < kCap) value = value * 10 + (block[i] - '0');
  }
  if (negative) value = -value;
  // Tested after the sign is applied, so -2147483648 is accepted and 2147483648 is not.
  if (value > std::numeric_limits<int32_t>::max() || value < std::numeric_limits<int32_t>::min())
    return false;
  out = static_cast<int>(value);
  end = i;
  return true;
}

// Reads plain decimals without an exponent: "1.5E3" gives 1.5 and stops at the "E". Both "5." and
// ".5" are numbers, a lone "." is not.
bool CGERBER_Parser::ReadDouble(double& out, int pos, bool consume) {
  bool negative = false;
  int i = SignedStart(pos, negative);
  const int n = GetCurOperBufferSize();
  if (i < 0 || i >= n || !(IsDigit(At(i)) || At(i) == '.')) return false;
  double value = 0.0;
  bool point = false;
  int fractionDigits = 0;
  int digits = 0;
  for (; i < n; ++i) {
    const unsigned char c = At(i);
    if (c == '.') {
      // A second point makes the whole number fail instead of ending it, so "1.2.3" is not read as
      // 1.2.
      if (point) return false;
      point = true;
      continue;
    }
    if (!IsDigit(c)) break;
    ++digits;
    if (point) {
      // "1.25" is built as 1 + 2 * 0.1 + 5 * 0.01. The last bits can therefore differ from those
      // of a library conversion.
      value += (c - '0') * NegativePower(++fractionDigits);
    } else {
      value = value * 10.0 + (c - '0');
    }
  }
  if (digits == 0) return false;
  out = negative ? -value : value;
  Finish(i, consume);
  return true;
}

bool CGERBER_Parser::IsComma(int pos, bool consume) {
  const int i = Start(pos);
  if (i < 0 || At(i) != ',') return false;
  Finish(i + 1, consume);
  return true;
}

// Reads up to, but not including, a "*", comma, zero byte or line end; spaces inside are kept. An
// empty text counts as a success.
bool CGERBER_Parser::ReadString(std::string& out, int pos, bool consume) {
  int i = Start(pos);
  if (i < 0) return false;
  const int n = GetCurOperBufferSize();
  const int first = i;
  while (i < n) {
    const unsigned char c = At(i);
    if (c == '*' || c == ',' || c == 0 || c == '\r' || c == '\n') break;
    ++i;
  }
  // Appends to out, so a caller that wants this text alone has to pass an empty string.
  out.append(reinterpret_cast<char const*>(LineBuffer()) + first, static_cast<size_t>(i - first));
  Finish(i, consume);
  return true;
}

bool CGERBER_Parser::ReadExcellonLZorTZ(enumEXCELLON_ZeroMode& out, int pos, bool consume) {
  // Reset before any test, so unlike ReadInt a failure here changes out.
  out = ExcellonZeroNone;
  const int i = Start(pos);
  if (i < 0 || At(i + 1) != 'Z') return false;
  if (At(i) == 'L') {
    out = ExcellonZeroLZ;
  } else if (At(i) == 'T') {
    out = ExcellonZeroTZ;
  } else {
    return false;
  }
  Finish(i + 2, consume);
  return true;
}

// Accepts "ON" and "OFF" in capitals; "OF" without the second F fails. As above, out is reset even
// on failure.
bool CGERBER_Parser::ReadExcellonOnOff(enumEXCELLON_CommandState& out, int pos, bool consume) {
  out = ExcellonStateNone;
  const int i = Start(pos);
  if (i < 0 || At(i) != 'O') return false;
  if (At(i + 1) == 'N') {
    out = ExcellonStateOn;
    Finish(i + 2, consume);
    return true;
  }
  if (At(i + 1) == 'F' && At(i + 2) == 'F') {
    out = ExcellonStateOff;
    Finish(i + 3, consume);
    return true;
  }
  return false;
}

// The classifiers only work out the type and the end of the code. With any other read mode the
// result is GerberRecordNone.
eGERBER_RECORDTYPE CGERBER_Parser::GetRecordType(int pos, bool consume) {
  const int at = Start(pos);
  if (at < 0) return GerberRecordNone;
  int end = at;
  eGERBER_RECORDTYPE type = GerberRecordNone;
  if (readMode == GerberReadModeGerber) {
    type = ClassifyGerber(at, end);
  } else if (readMode == GerberReadModeExcellon) {
    type = ClassifyExcellon(at, end);
  }
  // An unknown code is not consumed, whatever the classifier left in end.
  if (type != GerberRecordNone) Finish(end, consume);
  return type;
}

eGERBER_RECORDTYPE CGERBER_Parser::ClassifyGerber(int at, int& end) {
  const unsigned char c = At(at);
  if (IsCapital(c) && IsCapital(At(at + 1))) {
    end = at + 2;
    return ParameterCode(c, At(at + 1));
  }
  if (c == '%') {
    // A "%" on its own, such as the one that closes a macro body, has no record type in Gerber
    // mode.
    if (!IsCapital(At(at + 1)) || !IsCapital(At(at + 2))) return GerberRecordNone;
    end = at + 3;
    return ParameterCode(At(at + 1), At(at + 2));
  }
  switch (c) {
    case 'D':
    case 'G':
    case 'M': {
      int value = 0;
      if (!ScanInt(value, at + 1, end)) return GerberRecordNone;
      return c == 'D' ? GerberDCode(value) : c == 'G' ? GerberGCode(value) : GerberMCode(value);
    }
    // Only the letter belongs to the code; the number after it stays unread when the code is
    // consumed.
    case 'X': end = at + 1; return GerberRecordX;
    case 'Y': end = at + 1; return GerberRecordY;
    case 'I': end = at + 1; return GerberRecordI;
    case 'J': end = at + 1; return GerberRecordJ;
    default: return GerberRecordNone;
  }
}

eGERBER_RECORDTYPE CGERBER_Parser::ClassifyExcellon(int at, int& end) {
  const unsigned char c = At(at);
  if (c == '\r' || c == '\n') return GerberRecordNone;
  if (IsCapital(c) && IsCapital(At(at + 1))) {
    // The long-command search reports its end by moving the position. The position is read off and
    // put back, so that the decision to consume stays with GetRecordType.
    const unsigned saved = GetCurOperBufPosition();
    const eGERBER_RECORDTYPE type = GetRecordTypeExcellon_LongCommand(at, true);
    end = static_cast<int>(GetCurOperBufPosition());
    SetCurOperBufPosition(saved);
    return type;
  }
  end = at + 1;
  switch (c) {
    // A "%" directly before a capital is no Excellon code; standing alone it is a record of its
    // own.
    case '%': return IsCapital(At(at + 1)) ? GerberRecordNone : ExcellonRecordPercent;
    case ';': return ExcellonRecordComment;
    case 'T': return ExcellonRecordT;
    case 'F': return ExcellonRecordF;
    case 'B': return ExcellonRecordB;
    case 'S': return ExcellonRecordS;
    case 'A': return ExcellonRecordA;
    case 'X': return GerberRecordX;
    case 'Y': return GerberRecordY;
    case 'I': return GerberRecordI;
    case 'J': return GerberRecordJ;
    case 'R':
      // "R" is a code only together with its comma, and both are consumed.
      if (At(at + 1) != ',') return GerberRecordNone;
      end = at + 2;
      return ExcellonRecordRComma;
    case 'G':
    case 'M': {
      int value = 0;
      if (!ScanInt(value, at + 1, end)) return GerberRecordNone;
      return c == 'G' ? ExcellonGCode(value) : ExcellonMCode(value);
    }
    default: return GerberRecordNone;
  }
}

eGERBER_RECORDTYPE CGERBER_Parser::GetRecordTypeExcellon_LongCommand(int pos, bool consume) {
  const int at = Start(pos);
  if (at < 0) return GerberRecordNone;
  // Matches the beginning of the text: "INCH,LZ" is found as INCH, and ",LZ" stays unread for the
  // record.
  for (SLongCommand const& command : kLongCommands) {
    const int length = static_cast<int>(std::strlen(command.word));
    int k = 0;
    while (k < length && At(at + k) == static_cast<unsigned char>(command.word[k])) ++k;
    if (k != length) continue;
    Finish(at + length, consume);
    return command.type;
  }
  return GerberRecordNone;
}
