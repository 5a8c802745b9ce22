#pragma once

// The DXF group-code parser: reads an ASCII DXF file line by line through the shared buffered,
// gzip-transparent stream and offers typed reads of the current line. Every number is read in
// the "C" locale, whatever locale the process runs under.

#include <cstdint>
#include <string>

#include "codec_skeleton.h"
#include "dxf_record_type.h"
#include "vorn_export.h"

// The line reader of the DXF codec on the shared parser buffer.
class VORN_EXPORT CDXF_ParserBuffer : public CDECODER_ParserBuffer {
 public:
  using CDECODER_ParserBuffer::CDECODER_ParserBuffer;

  // Reads one line into line (at most maxLength - 1 bytes, zero-terminated) and returns the
  // number of bytes stored, or -1 when no byte could be read (end of input) or the arguments
  // are unusable. A line feed, a carriage return (the rest of the line up to the next line
  // feed is dropped) or a zero byte ends the line and is consumed; every other byte is stored.
  // Bytes beyond the room of line are consumed and dropped without being stored.
  int ReadLine(int maxLength, unsigned char* line);
};

class VORN_EXPORT CDXF_Parser : public CDECODER_TextParser {
 public:
  explicit CDXF_Parser(std::string const& name);
  ~CDXF_Parser() override;

  // Closes what is open, opens the file and starts the stream; false when either fails.
  bool OpenFile();
  // Moves the read position; the position, or -1 without a stream or when it is not reachable.
  long long SetFilePosition(long long position);
  // Reads the next line into the current line; false, with an all-zero line, at the end of the
  // input. Lines longer than 4095 bytes keep their first 4095 bytes.
  bool ReadLineIntoBuffer();
  // The next line, or the empty string at the end of the input.
  std::string GetLine();

  // The typed reads of the current line. position is the index where reading starts; -1 means
  // the current read position; any other negative value fails. They never move the position.
  //
  // A signed decimal integer after blanks (0x20): false, value untouched, when no digit
  // follows the optional sign or the number lies outside the 32-bit range.
  bool ReadInt(int& value, int position);
  bool ReadGroupCode(int& code, int position) { return ReadInt(code, position); }
  // A real after blanks: false, value untouched, when only blanks remain; otherwise true, with
  // 0.0 when the text is no number and plus or minus infinity beyond the double range.
  bool ReadDouble(double& value, int position);
  // Appends the rest of the line, leading blanks kept; false when the position lies outside
  // the line (an empty line gives false).
  bool ReadString(std::string& text, int position);
  // The record type named by a group-0 value after blanks: false, type untouched, when only
  // blanks remain; else true with the type, eDXF_UNKNOWN for a name not recognised. Names
  // match exactly: upper case, nothing after them.
  bool ReadEntityType(eDXF_RECORDTYPE& type, int position);
  // count raw bytes from the stream into out, which holds size bytes (count below size).
  bool GetBytes(unsigned count, unsigned size, unsigned char* out);

  // Whether the current line is a zero group code in the sense of the C library's atoi: after
  // white space and a sign there is no digit, or only zeros.
  bool IsZeroByAtoi() const;

  CDXF_ParserBuffer* GetBuffer() const { return static_cast<CDXF_ParserBuffer*>(parserBuffer); }
  std::string const& GetFileName() const { return fileName; }

 private:
  // The index to start at, or -1 when the position is not usable.
  int StartIndex(int position) const;

  std::string fileName;
};
