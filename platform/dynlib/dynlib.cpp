/*
 * Maps a codec name to one absolute path and opens it with dlopen. Load asks LibraryPath, which
 * checks the name, takes the directory from LibraryDirectory and answers a refusal with an empty
 * string, which Load turns into null. LoadBesideExecutable builds its path from the running
 * program's location instead and hands it to LoadAbsolute. The shared state is the directory
 * override, read and written under a mutex.
 */
#include "dynlib.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstring>
#include <mutex>

namespace dynlib {

namespace {

constexpr char kSuffix[] = "codec.dll";

std::mutex directoryMutex;
std::string directoryOverride;

// The directory of the module (executable or shared library) this layer is compiled into.
std::string OwnModuleDirectory() {
  Dl_info info{};
  if (::dladdr(reinterpret_cast<void*>(&OwnModuleDirectory), &info) == 0 || !info.dli_fname)
    return std::string();
  std::string path = info.dli_fname;
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return std::string();
  return path.substr(0, slash);
}

}  // namespace

bool IsCodecLibraryName(char const* codecName) {
  if (!codecName) return false;
  const size_t length = std::strlen(codecName);
  // Without the terminating zero that sizeof counts, this is 9.
  const size_t suffixLength = sizeof(kSuffix) - 1;
  // The length test comes first so the pointer cannot land before the name; equality is refused
  // too, as no format word would remain.
  if (length <= suffixLength || std::strcmp(codecName + length - suffixLength, kSuffix) != 0)
    return false;
  // In "gdsiicodec.dll", 14 characters long, i runs from 0 to 4. Letting only letters through
  // keeps slashes and dots out of the path.
  for (size_t i = 0; i + suffixLength < length; ++i) {
    if (codecName[i] < 'a' || codecName[i] > 'z') return false;
  }
  return true;
}

void SetLibraryDirectory(std::string const& directory) {
  std::lock_guard<std::mutex> lock(directoryMutex);
  directoryOverride = directory;
}

std::string LibraryDirectory() {
  {
    std::lock_guard<std::mutex> lock(directoryMutex);
    if (!directoryOverride.empty()) return directoryOverride;
  }
  return OwnModuleDirectory();
}

std::string LibraryPath(char const* codecName) {
  if (!IsCodecLibraryName(codecName)) return std::string();
  const std::string directory = LibraryDirectory();
  // A relative directory would make the result depend on the current directory.
  if (directory.empty() || directory[0] != '/') return std::string();
  const std::string name(codecName, std::strlen(codecName) - 4);  // drop ".dll"
  return directory + "/lib" + name + ".so";
}

Handle Load(char const* codecName) {
  const std::string path = LibraryPath(codecName);
  if (path.empty()) return nullptr;
  Handle handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) ::dlerror();  // drop the message
  return handle;
}

Handle LoadBesideExecutable(char const* fileName) {
  if (!fileName || fileName[0] == '\0' || std::strchr(fileName, '/')) return nullptr;
  char executable[4096];
  // readlink adds no terminating zero, so one byte is held back for it.
  const ssize_t n = ::readlink("/proc/self/exe", executable, sizeof executable - 1);
  if (n <= 0) return nullptr;
  executable[n] = '\0';
  std::string path(executable);
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos || path[0] != '/') return nullptr;
  path.resize(slash + 1);
  path += fileName;
  return LoadAbsolute(path.c_str());
}

Handle LoadAbsolute(char const* path) {
  if (!path || path[0] != '/') return nullptr;
  Handle handle = ::dlopen(path, RTLD_NOW | RTLD_LOCAL);
  if (!handle) ::dlerror();  // drop the message
  return handle;
}

void* FindSymbol(Handle library, char const* symbol) {
  if (!library || !symbol) return nullptr;
  void* address = ::dlsym(library, symbol);
  if (!address) ::dlerror();
  return address;
}

void Free(Handle library) {
  if (library) ::dlclose(library);
}

}  // namespace dynlib
