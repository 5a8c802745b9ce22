#pragma once

// The Gerber codec's input: the buffered, gzip-transparent stream cut into blocks, and a cursor
// over the current block with the small readers the records use. The block is the text
// parser's 4096-byte line; a block of 4096 characters or more ends the input.

#include <string>

#include "codec_skeleton.h"
#include "gerber_types.h"

// One word of a plain block: its letter (X, Y, I, J or D), its value and the number of its
// digits, the sign not counted.
// Left uninitialised: the scan fills the words it gives.
struct SGERBER_CoordWord {
  unsigned char letter;
  int value;
  int digits;
};

// A plain block as CGERBER_ParserBuffer::ScanPlainBlock finds it in the buffer: its words in
// their order, the bytes up to and including its "*" from the read position (bytes), and its
// length without the line ends and zero bytes before it (length).
struct SGERBER_PlainBlock {
  static constexpr int kMaxWords = 8;
  SGERBER_CoordWord words[kMaxWords];
  int count = 0;
  int bytes = 0;
  int length = 0;
};

// The parser buffer with the Gerber block cutter.
class VORN_EXPORT CGERBER_ParserBuffer : public CDECODER_ParserBuffer {
 public:
  CGERBER_ParserBuffer(int descriptor, enumParserBufferStreamType type);
  ~CGERBER_ParserBuffer() override;

  // Skips every CR, LF and zero byte ahead of the read position. False when the input ended.
  bool SkipEmptyLines();
  // Cuts the next block into out (capacity bytes, zero-terminated) and returns its length: a
  // plain block ends after "*" or at a line end (kept) or at a zero byte (consumed, not kept); a
  // block that begins with "%" ends after its first "*", with the "%" that follows it; "%%"
  // gives the block "%". 0 when nothing was read or the block does not fit.
  int ReadLine(int capacity, unsigned char* out);
  // A plain block at the read position, looked at where it lies in the buffer, after the CR,
  // LF and zero bytes ReadLine passes over: either a coordinate block, words X, Y, I and J (an
  // optional sign and 1 to 9 digits) and D01, D02 or D03, in any order, the first an X or a Y,
  // at most SGERBER_PlainBlock::kMaxWords; or a D code alone (1 to 3 digits, not 0) or a G code
  // alone (1 to 3 digits); closed by "*". False for any other block, or when the block does not lie whole in the buffer: ReadLine
  // then reads it. Nothing moves.
  bool ScanPlainBlock(SGERBER_PlainBlock& block) const;
  // Moves the read position past a block ScanPlainBlock gave.
  void SkipScanned(SGERBER_PlainBlock const& block) { readPointer += block.bytes; }

 private:
  // The next byte without consuming it; -1 at the end of the input.
  int Peek();
  void Skip() { ++readPointer; }
};

class VORN_EXPORT CGERBER_Parser : public CDECODER_TextParser {
 public:
  CGERBER_Parser();
  explicit CGERBER_Parser(char const* fileName);
  ~CGERBER_Parser() override;

  // Opens the path through a CGERBER_ParserBuffer. An empty regular file opens too: it gives
  // no block.
  bool OpenFile();

  void SetReadMode(enumGERBER_ReadMode mode) { readMode = mode; }
  enumGERBER_ReadMode GetReadMode() const { return readMode; }
  // Moves the stream to pos; pos, or -1 without a stream or when it cannot be reached.
  long long SetFilePosition(long long pos);

  // The next block into the line; false (line emptied) when none of at least one character
  // could be read. After UnreadLine the block handed back comes again, from its start.
  bool ReadLineIntoBuffer();
  void CleanBuffers();
  // Hands the current block back unread: a record that looked at the block after its own and
  // found it not its business. blockStart is the stream position the block was read from; the
  // stream itself is not moved (so a gzip input is never sought back).
  void UnreadLine(long long blockStart);
  // The stream position of the block the next ReadLineIntoBuffer gives.
  long long GetNextBlockPosition() {
    return lineHandedBack ? handedBackPosition : GetFilePosition();
  }
  // The next block when it is a plain block (CGERBER_ParserBuffer::ScanPlainBlock), for the
  // reading's fast path; false when a block was handed back or the next block is of another
  // form. Nothing moves.
  bool PeekPlainBlock(SGERBER_PlainBlock& block) const;
  // Moves past the block PeekPlainBlock gave; the line is left empty.
  void SkipPlainBlock(SGERBER_PlainBlock const& block) {
    if (parserBuffer == nullptr || block.bytes <= 0) return;
    static_cast<CGERBER_ParserBuffer*>(parserBuffer)->SkipScanned(block);
    if (GetCurOperBufferSize() != 0 || GetCurOperBufPosition() != 0) {
      SetLineLength(0);
      SetCurOperBufPosition(0);
    }
  }

  // Every reader takes a position (-1: the cursor) and a consume flag; a read that succeeds
  // with consume moves the cursor past what it read, any failure leaves it. A position outside
  // the block fails.
  // Skips spaces and gives the next character.
  bool ReadByte(unsigned char& out, int pos, bool consume);
  // An optional sign and at least one digit; a value outside int32_t fails.
  bool ReadInt(int& out, int pos, bool consume);
  // An optional sign, digits with at most one "."; at least one digit.
  bool ReadDouble(double& out, int pos, bool consume);
  bool IsComma(int pos, bool consume);
  // Appends the characters up to "*", ",", zero, CR or LF; true whenever pos is in the block.
  bool ReadString(std::string& out, int pos, bool consume);
  bool ReadExcellonLZorTZ(enumEXCELLON_ZeroMode& out, int pos, bool consume);
  bool ReadExcellonOnOff(enumEXCELLON_CommandState& out, int pos, bool consume);

  // The record type of the code at the position in the current read mode; 0 for none.
  eGERBER_RECORDTYPE GetRecordType(int pos, bool consume);
  // The record type of an Excellon word of two or more letters.
  eGERBER_RECORDTYPE GetRecordTypeExcellon_LongCommand(int pos, bool consume);
  int GetHabitatType(eGERBER_RECORDTYPE&) const { return -1; }
  char const* GetFullFileName() const { return GetPath() != nullptr ? GetPath() : ""; }

  // The character at i of the block; 0 outside it.
  unsigned char At(int i) const {
    return i >= 0 && i < GetCurOperBufferSize() ? LineBuffer()[i] : 0;
  }

 private:
  // The position a reader starts at (the cursor for -1); -1 when outside the block.
  int Start(int pos) const {
    const int at = pos == -1 ? static_cast<int>(GetCurOperBufPosition()) : pos;
    return at >= 0 && at < GetCurOperBufferSize() ? at : -1;
  }
  // Start, then past spaces and an optional sign; -1 outside the block.
  int SignedStart(int pos, bool& negative) const {
    int i = Start(pos);
    negative = false;
    if (i < 0) return -1;
    const int n = GetCurOperBufferSize();
    unsigned char const* const block = LineBuffer();
    while (i < n && block[i] == ' ') ++i;
    if (i < n && (block[i] == '-' || block[i] == '+')) {
      negative = block[i] == '-';
      ++i;
    }
    return i;
  }
  // ReadInt without moving the cursor: the value, and in end the position after its digits.
  bool ScanInt(int& out, int pos, int& end) const;
  void Finish(int end, bool consume) {
    if (consume) SetCurOperBufPosition(static_cast<unsigned>(end));
  }
  eGERBER_RECORDTYPE ClassifyGerber(int at, int& end);
  eGERBER_RECORDTYPE ClassifyExcellon(int at, int& end);

  enumGERBER_ReadMode readMode = GerberReadModeNone;
  // A block handed back by UnreadLine, still in the line, and where it began.
  bool lineHandedBack = false;
  long long handedBackPosition = 0;
};
