#include "dynlib.h"

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <cstring>
#include <mutex>

namespace dynlib {

namespace {

constexpr char kSuffix[] = "codec.dll";

std::mutex directoryMutex;
std::string directoryOverride;

// The directory of the running executable, or "".
std::string ExecutableDirectory() {
  char executable[4096];
  const ssize_t n = ::readlink("/proc/self/exe", executable, sizeof executable - 1);
  if (n <= 0) return std::string();
  const std::string path(executable, static_cast<size_t>(n));
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos || path[0] != '/') return std::string();
  return path.substr(0, slash);
}

// The directory of the module (executable or shared library) this layer is compiled into.
// For the executable itself dladdr names it by argv[0], which may be a bare or relative name
// ("gdsii_tests" found on PATH, "./quillon"), so the executable's directory is taken from the
// system instead.
std::string OwnModuleDirectory() {
  Dl_info info{};
  link_map* module = nullptr;
  if (::dladdr1(reinterpret_cast<void*>(&OwnModuleDirectory), &info,
                reinterpret_cast<void**>(&module), RTLD_DL_LINKMAP) == 0)
    return std::string();
  if (module != nullptr && (module->l_name == nullptr || module->l_name[0] == '\0'))
    return ExecutableDirectory();
  if (!info.dli_fname) return std::string();
  std::string path = info.dli_fname;
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return std::string();
  return path.substr(0, slash);
}

}  // namespace

bool IsCodecLibraryName(char const* codecName) {
  if (!codecName) return false;
  const size_t length = std::strlen(codecName);
  const size_t suffixLength = sizeof(kSuffix) - 1;
  if (length <= suffixLength || std::strcmp(codecName + length - suffixLength, kSuffix) != 0)
    return false;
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
  const std::string directory = ExecutableDirectory();
  if (directory.empty()) return nullptr;
  const std::string path = directory + "/" + fileName;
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
