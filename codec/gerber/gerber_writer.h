#pragma once

// The one output object of a Gerber or Excellon save. Every record writer produces its text
// through it: integers, real numbers, command codes, coordinate pairs, the block end "*" and
// the line end CR LF. It owns the output file and its buffer (plain, gzip or discard).
//
// Numbers are formatted with std::to_chars, so no locale ever reaches the output. The writer
// never converts units and never rounds: callers pass integers already in coordinate steps of
// the format written, and real numbers already in file units.
//
// Every write answers true when each byte it tried was accepted, false at once without a
// buffer. A byte write that the buffer refused is also remembered (HasFailed), so that a save
// whose callers went on after a failure is not reported as a success.

#include "codec_skeleton.h"
#include "gerber_types.h"
#include "writer_buffer.h"

class VORN_EXPORT CGERBER_WriterBuffer : public CDECODER_TextWriterBuffer {
 public:
  using CDECODER_TextWriterBuffer::CDECODER_TextWriterBuffer;
  ~CGERBER_WriterBuffer() override;
};

class VORN_EXPORT CGERBER_Writer : public CDECODER_Writer {
 public:
  // Not open; the compression's stream type: 2 gzip, 3 discard, any other value a plain file.
  CGERBER_Writer(char const* fileName, enumCompression compression);
  ~CGERBER_Writer() override;

  // Closes what is open, creates (truncates) the file, opens it and starts a 16 KiB buffer of
  // the stream type. False when the file cannot be opened or the buffer cannot be started.
  bool OpenFile();
  bool IsOpen() const { return writerBuffer != nullptr; }

  // length -1: the text up to its zero.
  bool WriteString(char const* text, int length);
  // The text, then CR LF.
  bool WriteLine(char const* text);
  // value in decimal. With padToDigits and digits > 0, the Excellon form: fewer digits than
  // digits are zero-filled in front to digits, then trailing zeros are removed (never the
  // last digit); digits or more stay as they are. The sign goes in front.
  bool WriteInt(int value, bool padToDigits, int digits);
  // fixedFormat with width and decimals both 1..6: exactly decimals digits after the point,
  // left-padded with spaces to width. Otherwise the shortest fixed-point text that reads back
  // to the same double, never an exponent. A value that is not finite is written as 0.
  bool WriteDouble(double value, bool fixedFormat, unsigned width, unsigned decimals);
  // The command text of the type (false, nothing written, for a type without one), then "*"
  // when withStar, then CR LF when endLine.
  bool WriteCommand(eGERBER_RECORDTYPE type, bool withStar, bool endLine);
  // "X", x, "Y", y (WriteInt with 6 digits), then WriteCommand(type, ...). Only for the types
  // D01, D02, D03 and coordinates alone; any other type writes nothing and gives false.
  bool WriteCoords(int x, int y, eGERBER_RECORDTYPE type, bool padToDigits, int digits,
                   bool withStar, bool endLine);
  // The points (numPoints x, y pairs of output coordinates) as a draw run: the first with D02,
  // the rest with D01, each as an unpadded line with "*" and CR LF, as WriteCoords writes them.
  bool WriteDrawRun(int const* xy, size_t numPoints);

  // Whether a byte write was refused since the writer was made.
  bool HasFailed() const { return failed; }

  // The text a command type writes, or null.
  static char const* GetCommandText(eGERBER_RECORDTYPE type);

 private:
  bool Put(char const* text, int length);
  // One coordinate line (command of commandLength bytes) formatted in the buffer's own room.
  bool PutCoordsLine(int x, int y, char const* command, size_t commandLength, bool padToDigits,
                     bool withStar, bool endLine);

  bool failed = false;
  char numberText[4096] = {};
};
