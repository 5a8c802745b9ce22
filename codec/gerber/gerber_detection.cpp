// Gerber and Excellon files carry no signature: the detection reads the first blocks once as
// Gerber and once as Excellon, counts the records that read their data, refuses a text that is
// neither and lets the user confirm the likelier type.
//
// The records read while scoring change the file object's state as they would in a load; the
// Excellon pass runs on what the Gerber pass left. Aperture entities they define stay in the
// file object's tables, which delete them with the file object of the probe.

#include <cstdint>

#include "excellon_records.h"
#include "gerber_file.h"
#include "gerber_parser.h"
#include "gerber_record.h"

namespace {

// Files up to this size are never refused: a short file says too little.
constexpr int64_t kSmallFileSize = 512;
// A score above this is needed in one of the two modes.
constexpr int kMinimumScore = 5;
constexpr int kScoredBlocks = 50;

int ScoreBlocks(CGERBER_RecordCreator& creator, int recordCount) {
  int score = 0;
  for (int k = 0; k < recordCount; ++k) {
    CGERBER_Record* record = nullptr;
    bool readOk = false;
    if (!creator.CreateRecordAndReadRecordData(record, readOk)) {
      delete record;
      return -1;
    }
    // A block that starts no record still counts as examined.
    if (record == nullptr) continue;
    if (readOk) ++score;
    const bool end = record->GetRecordType() == GerberRecordEOF;
    delete record;
    if (end) {
      --score;
      break;
    }
  }
  return score;
}

// Opens the parser if needed and moves it to the start in the read mode; false when the file
// cannot be read.
bool Rewind(CGERBER_File& file, enumGERBER_ReadMode mode) {
  if (file.GetParser() == nullptr && !file.OpenParser()) return false;
  file.GetParser()->SetFilePosition(0);
  file.GetParser()->SetReadMode(mode);
  return true;
}

}  // namespace

int CGERBER_File::CheckFile_GERBER(int&, int&, int recordCount) {
  if (!Rewind(*this, GerberReadModeGerber)) return -1;
  CGERBER_RecordCreator creator(GetParser(), GetWriter(), this);
  return ScoreBlocks(creator, recordCount);
}

int CGERBER_File::CheckFile_Excellon(int&, int&, int recordCount) {
  if (!Rewind(*this, GerberReadModeExcellon)) return -1;
  CEXCELLON_RecordCreator creator(GetParser(), GetWriter(), this);
  return ScoreBlocks(creator, recordCount);
}

bool CGERBER_File::CheckFile() {
  if (parser == nullptr && !OpenParser()) return false;
  // Neither format begins with a long run of blank bytes: such a file is refused before the
  // scoring skips it whole.
  if (!Rewind(*this, GerberReadModeGerber)) return false;
  CDECODER_ParserBuffer* bytes = GetParser()->GetParserBuffer();
  if (bytes != nullptr && bytes->OnlyBlanksAhead(CDECODER_ParserBuffer::kProbeBlankLimit))
    return false;
  int unused1 = 0, unused2 = 0;
  const int g = CheckFile_GERBER(unused1, unused2, kScoredBlocks);
  const int e = CheckFile_Excellon(unused1, unused2, kScoredBlocks);
  // An unknown size (-1) is never refused either.
  const int64_t size = GetParser() != nullptr ? GetParser()->GetStreamSizeGuess() : -1;
  if (size > kSmallFileSize && g <= kMinimumScore && e <= kMinimumScore) return false;
  const enumFileLoaderType proposal = g < e ? FileLoaderTypeExcellon : FileLoaderTypeGerber;
  enumFileLoaderType type = proposal;
  if (!AskForFileFormat(type, proposal)) type = proposal;
  fileType = type;
  return true;
}

bool CGERBER_File::AskForFileFormat(enumFileLoaderType& type, enumFileLoaderType proposal) {
  if (applicationInterface == nullptr) return false;
  enumFileLoaderType candidates[2] = {FileLoaderTypeGerber, FileLoaderTypeExcellon};
  if (proposal == FileLoaderTypeExcellon) {
    candidates[0] = FileLoaderTypeExcellon;
    candidates[1] = FileLoaderTypeGerber;
  }
  // 0 is "not answered": the callback writes only what it asked.
  int choice = 0;
  auto lengthUnit = static_cast<enumLengthUnit>(0);
  auto zeroFormat = static_cast<enumCoordsZeroFormat>(0);
  if (!applicationInterface->AskForFileFormat(choice, lengthUnit, zeroFormat, 2, candidates, true,
                                              true))
    return false;
  if (choice == 0 || choice == 1) type = candidates[choice];
  preselectedCoordsZeroFormat = zeroFormat;
  preselectedLengthUnit = lengthUnit;
  return true;
}
