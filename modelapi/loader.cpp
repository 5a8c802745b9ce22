#include <cstdio>
#include <cstring>
#include <new>

#include "document.h"
#include "dynlib.h"
#include "file_loader.h"
#include "lowio.h"
#include "vorn_entry_points.h"

namespace {

// The format words in probe order.
constexpr char const* kWords[] = {"gdsii", "dxf", "gerber", "oasis", "orcad", "markup"};
constexpr int kWordCount = static_cast<int>(sizeof kWords / sizeof kWords[0]);

// The library name of a format word: the word followed by "codec.dll". False when it does not
// fit.
bool LibraryName(char const* word, char (&name)[64]) {
  const int n = std::snprintf(name, sizeof name, "%scodec.dll", word);
  return n > 0 && static_cast<size_t>(n) < sizeof name;
}

// A library's load entry point; an exception out of it counts as 0.
int CallLoad(FVORNCodecLoadFile entry, SDllLoadOptions* o, int checkOnly) {
  try {
    return entry(o, checkOnly);
  } catch (...) {
    return 0;
  }
}

// The file type a load reports after the library of word (at index in probe order) took the
// file and wrote reported.
int MappedFileType(int index, int reported) {
  switch (index) {
    case 0: return FileLoaderTypeGDSIIBinary;
    case 1:
      return reported == FileLoaderTypeDXFAscii || reported == FileLoaderTypeDXFBinary
                 ? reported
                 : FileLoaderTypeDXF;
    case 2: return reported;
    case 3: return FileLoaderTypeOASIS;
    case 4: return reported == FileLoaderTypeOrCADCapture ? reported : FileLoaderTypeOrCAD;
    default: return FileLoaderTypeMarkup;
  }
}

// False, with the message in the record, when the name opens but is not a regular file: no
// library is asked about a directory, a named pipe or a device.
bool IsRegularFileOrAbsent(SDllLoadOptions* o) {
  const int descriptor = lowio::_open(o->fileName, lowio::_O_RDONLY | lowio::_O_BINARY);
  if (descriptor >= 0) lowio::_close(descriptor);
  if (descriptor != lowio::_E_NOTREGULAR) return true;
  o->SetMessage("not a regular file: %s", o->fileName);
  return false;
}

}  // namespace

int CVORNFileLoader::PrepareInterface(SDllLoadOptions* o, int create) {
  if (o == nullptr) return 0;
  if (create != 0) {
    if (createdDocument != nullptr) {
      if (o->applicationInterface == createdDocument) o->applicationInterface = nullptr;
      delete createdDocument;
      createdDocument = nullptr;
    }
    CVORNBaseApplicationInterface* document = new (std::nothrow) CVORN2DApplicationInterface();
    o->applicationInterface = document;
    if (document == nullptr) return 0;
    createdDocument = document;
  }
  if (o->applicationInterface != nullptr && o->callback != nullptr) {
    if (auto* own = dynamic_cast<CVORN2DApplicationInterface*>(o->applicationInterface))
      own->SetBaseApplicationCallback(o->callback);
  }
  return 1;
}

int CVORNFileLoader::ProbeAndLoad(char const* word, SDllLoadOptions* o, int create) {
  if (word == nullptr || o == nullptr || o->fileName == nullptr) return 0;
  if (PrepareInterface(o, create) == 0) return 0;
  if (!IsRegularFileOrAbsent(o)) return 0;
  char name[64];
  if (!LibraryName(word, name)) return 0;
  dynlib::Handle library = dynlib::Load(name);
  if (library == nullptr) return 0;
  int result = 0;
  auto entry = reinterpret_cast<FVORNCodecLoadFile>(dynlib::FindSymbol(library, "api_load_file"));
  if (entry != nullptr && CallLoad(entry, o, 1) != 0) result = CallLoad(entry, o, 0);
  dynlib::Free(library);
  return result;
}

int CVORNFileLoader::LoadFile(char const* word, SDllLoadOptions* o, int create) {
  createdDocument = nullptr;
  const int result = ProbeAndLoad(word, o, create);
  createdDocument = nullptr;  // handed out with the record
  return result;
}

int CVORNFileLoader::LoadFile(SDllLoadOptions* o, int create) {
  if (o == nullptr) return 0;
  createdDocument = nullptr;
  int result = 0;
  for (int i = 0; i < kWordCount; ++i) {
    if (ProbeAndLoad(kWords[i], o, create) != 0) {
      o->fileType = static_cast<enumFileLoaderType>(MappedFileType(i, o->fileType));
      result = 1;
      break;
    }
  }
  createdDocument = nullptr;  // handed out with the record, whatever the result
  return result;
}

int CVORNFileLoader::CheckFile(char const* name, char const* word, int& type) {
  if (name == nullptr || word == nullptr) return 0;
  char libraryName[64];
  if (!LibraryName(word, libraryName)) return 0;
  const size_t length = std::strlen(name) + 1;
  char* copy = new (std::nothrow) char[length];
  if (copy == nullptr) return 0;
  std::memcpy(copy, name, length);
  SDllLoadOptions record;
  record.fileName = copy;
  int result = 0;
  dynlib::Handle library = dynlib::Load(libraryName);
  if (library != nullptr) {
    auto entry =
        reinterpret_cast<FVORNCodecLoadFile>(dynlib::FindSymbol(library, "api_load_file"));
    if (entry != nullptr) result = CallLoad(entry, &record, 1);
    dynlib::Free(library);
  }
  delete[] copy;
  if (result != 0) type = record.fileType;
  return result;
}

int CVORNFileLoader::CheckFile(char const* name, int& type) {
  if (name == nullptr) return 0;
  for (int i = 0; i < kWordCount; ++i) {
    int reported = FileLoaderTypeNone;
    if (CheckFile(name, kWords[i], reported) != 0) {
      type = MappedFileType(i, reported);
      return 1;
    }
  }
  return 0;
}
