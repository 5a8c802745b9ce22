#include "gerber_entry.h"

#include <cstdio>
#include <new>

#include "application_callback.h"
#include "container_guard.h"
#include "gerber_file.h"
#include "gerber_record.h"
#include "gerber_writer.h"

namespace {

// Gives the records' free blocks back when the call ends, after the file object is gone.
struct SFreeBlocksOnReturn {
  ~SFreeBlocksOnReturn() { CGERBER_Record::ReleaseFreeBlocks(); }
};

}  // namespace

int GerberLoadFile(SDllLoadOptions* options, int checkOnly) {
  SFreeBlocksOnReturn release;
  try {
    if (options == nullptr || options->fileName == nullptr ||
        options->applicationInterface == nullptr)
      return 0;
    CGERBER_File file(options->fileName, options->applicationInterface, nullptr);
    if (!file.OpenParser()) return 0;
    file.SetOvalApertureType(options->ovalApertureType);
    if (options->fileTypeGiven) {
      const auto given = static_cast<enumFileLoaderType>(options->givenFileType);
      if (!CGERBER_File::IsNativeFileType(given)) return 0;
      file.SetFileType(given);
    } else if (!file.CheckFile()) {
      return 0;
    }
    options->fileType = file.GetFileType();
    if (file.GetPreselectedLengthUnit() != 0) {
      options->lengthUnit = file.GetPreselectedLengthUnit();
      options->lengthUnitGiven = true;
    }
    if (file.GetPreselectedCoordsZeroFormat() != 0) {
      options->zeroFormat = file.GetPreselectedCoordsZeroFormat();
      options->zeroFormatGiven = true;
    }
    if (checkOnly != 0) {
      options->fileTypeGiven = true;
      options->givenFileType = file.GetFileType();
    } else {
      if (options->lengthUnitGiven) file.SetPreselectedLengthUnit(options->lengthUnit);
      if (options->zeroFormatGiven) file.SetPreselectedCoordsZeroFormat(options->zeroFormat);
    }
    if (options->callback != nullptr) options->callback->SetFileType(file.GetFileType());
    if (checkOnly == 0) {
      try {
        file.ReadFile();
      } catch (std::bad_alloc const&) {
        file.NoteOutOfMemory();
      }
      // A document that could not take every entity is not the file.
      if (file.OutOfMemory()) {
        file.SetOutOfMemoryMessage(options);
        return 0;
      }
    }
    return 1;
  } catch (...) {
    return 0;
  }
}

int GerberSaveFile(SDllSaveOptions* options) {
  SFreeBlocksOnReturn release;
  try {
    if (options == nullptr || options->fileName == nullptr || options->sourceInterface == nullptr)
      return 0;
    options->refusal[0] = '\0';
    CGERBER_File file(options->fileName, options->sourceInterface, nullptr);
    file.outputDescriptor = options->outputDescriptor;
    // A document that cannot be written leaves the target untouched: nothing is opened.
    if (!file.CheckSaveInput(options)) return 0;
    if (!file.OpenWriter(options->compression, static_cast<long long>(options->sizeGuess)))
      return 0;
    const unsigned long tooDeepBefore = CVORNContainerGuard::DepthRefusalCount();
    const bool written = options->outputFileType == FileLoaderTypeExcellon
                             ? file.WriteFile_EXCELLON(options)
                             : file.WriteFile_GERBER(options);
    // A hierarchy nested deeper than the writer follows was written without its deepest levels:
    // the save fails rather than hand over a file that lacks them.
    const bool whole = CVORNContainerGuard::DepthRefusalCount() == tooDeepBefore;
    if (!whole && options->refusal[0] == '\0')
      std::snprintf(options->refusal, sizeof options->refusal,
                    "the hierarchy is nested more than %d levels deep",
                    CVORNContainerGuard::kMaxOpenContainers);
    const bool failed = file.GetWriter() == nullptr || file.GetWriter()->HasFailed();
    const bool closed = file.CloseWriter();
    return written && whole && closed && !failed ? 1 : 0;
  } catch (...) {
    return 0;
  }
}
