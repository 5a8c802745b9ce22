#pragma once

// The DXF codec's writer: owns the output file and its buffered stream (a plain file, a gzip
// stream or nothing) and turns integers and reals into value lines. Every line ends with CR LF.
// Numbers never depend on the process locale.

#include <cstdint>
#include <limits>
#include <string>

#include "codec_skeleton.h"
#include "vorn_export.h"

class VORN_EXPORT CDXF_Writer : public CDECODER_Writer {
 public:
  // The longest number text the writer makes (a fixed-point real of 1e308 with 6 decimals).
  static constexpr int kTextBufferSize = 4096;

  // stream: 1 plain file, 2 gzip, 3 discard (the file is still created, and stays empty).
  CDXF_Writer(std::string const& name, enumCompression stream, long long sizeGuess);
  ~CDXF_Writer() override;

  // Creates (or empties) the file and starts the stream; false when either fails.
  bool OpenFile();
  // Ends the stream (last flush, gzip trailer) and closes the file; false when that fails.
  bool Close() { return CloseFile(); }
  // length bytes of text, all of it when length is negative. False without a stream or when
  // the bytes were not accepted.
  bool WriteString(char const* text, int length);
  // The text and CR LF.
  bool WriteLine(char const* text);
  // The decimal text of the value as a line.
  bool WriteInt(int value);
  // One real as a line, in the form of FormatDouble.
  bool WriteDouble(double value, double precision);
  // One group: a blank and the code as a line, then the value as a line (the forms of WriteInt
  // and WriteDouble), handed to the stream in one piece.
  bool WriteIntGroup(int code, int value);
  bool WriteDoubleGroup(int code, double value, double precision);

  // The text of a real. A precision p with 0 < p < 1 and a value within a millionth of a step
  // of a multiple of p gives fixed notation with trunc(0.0001 - log10(p)) decimals (when that
  // is above 0), the value first moved away from zero by p * 1e-6. Every other value gives the
  // shortest text that reads back exactly, with ".0" appended when it holds neither ".", "e",
  // "inf" nor "nan". Returns the length written into out (kTextBufferSize bytes).
  static int FormatDouble(double value, double precision, char* out);
  // The fixed notation of value with the given decimals, as std::to_chars writes it, into out;
  // its length, or -1 for a value it leaves to std::to_chars (not finite, |value| >= 2^53, very
  // small, more than 17 decimals).
  static int FixedText(double value, int decimals, char* out);
  // The decimals of the grid form for a precision.
  static int GridDecimals(double precision);
  // Upper-case hexadecimal: "0" for 0, the number below 0x10000, else its low 16 bits with
  // four digits.
  static std::string CreateHexString(unsigned long number);

  std::string const& GetFileName() const { return fileName; }

 private:
  CDECODER_TextWriterBuffer* Buffer() const {
    return static_cast<CDECODER_TextWriterBuffer*>(writerBuffer);
  }

  // FormatDouble with the decimals of the grid form given (GridDecimals of the precision), or
  // worked out when negative.
  static int FormatDoubleWith(double value, double precision, int gridDecimals, char* out);
  // A blank, the code and CR LF at the start of groupBuffer; returns its length.
  int StartGroup(int code);

  std::string fileName;
  char textBuffer[kTextBufferSize];
  // Room for a group's code line, a number text and the line end.
  char groupBuffer[kTextBufferSize + 32];
  // The last rounding step within (0, 1) WriteDoubleGroup saw (NaN before the first) and its
  // grid decimals.
  double decimalsPrecision = std::numeric_limits<double>::quiet_NaN();
  int decimalsOfPrecision = 0;
};
