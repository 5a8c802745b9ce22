#pragma once

#include <string>

// Run-time binding of the codec libraries. Callers name a codec library by its codec name, a
// lowercase format word followed by "codec.dll" ("gdsiicodec.dll"); the layer maps that name to
// lib<word>codec.so in the directory of the module that holds this layer (found with dladdr) and
// opens that absolute path with RTLD_NOW | RTLD_LOCAL. It never uses a bare name, the current
// directory, the library search path, or a path taken from a document. Errors are answered by
// null results; nothing is printed.
namespace dynlib {

using Handle = void*;

// Opens the library of a codec name; null when the name is refused or the library is missing.
Handle Load(char const* codecName);
// The address of an exported symbol of an opened library, or null.
void* FindSymbol(Handle library, char const* symbol);
// Closes a library opened by Load; null is ignored.
void Free(Handle library);

// Opens a library given by its plain file name ("libmodelapi.so") in the directory of the
// running executable, with RTLD_NOW | RTLD_LOCAL, as a program opens its document library.
// Null for a name that is empty or holds a '/', or when the library is missing.
Handle LoadBesideExecutable(char const* fileName);
// Opens the library at an absolute path (one that starts with '/'), with RTLD_NOW | RTLD_LOCAL.
// Null for a relative or empty path, or when the library is missing. For callers that have
// built the path themselves from a directory they trust (the program's tests).
Handle LoadAbsolute(char const* path);

// True for names of the form lowercase letters + "codec.dll".
bool IsCodecLibraryName(char const* codecName);
// The absolute path a codec name maps to, or "" when the name is refused.
std::string LibraryPath(char const* codecName);

// Points the layer at another directory (for tests); an empty string restores the default.
void SetLibraryDirectory(std::string const& directory);
// The directory libraries are taken from.
std::string LibraryDirectory();

}  // namespace dynlib
