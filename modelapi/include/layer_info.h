#pragma once

#include <compare>
#include <cstdint>
#include <cstring>
#include <new>

#include "modelapi_enums.h"
#include "vorn_export.h"

// The id of a layer: the file it came from, the layer number the file gives it (-1 for the
// file layer of each file) and its datatype (0 when the source has none). Ids order field by
// field, each as a signed 16-bit number: file, then layer, then datatype.
struct SVORNCompositeLayerId {
  int16_t fileId = 0;
  int16_t layer = 0;
  int16_t datatype = 0;

  friend auto operator<=>(SVORNCompositeLayerId const&, SVORNCompositeLayerId const&) = default;
};

// One layer of a document, or a copy of one that the program receives. Strings are private
// copies (array new, array delete); the destructor releases them. Wholly inline, so the program
// can make and delete records of its own without linking the document library.
class VORN_EXPORT CVORNLayerInfo {
 public:
  CVORNLayerInfo() = default;
  virtual ~CVORNLayerInfo() {
    delete[] name;
    delete[] text;
  }
  CVORNLayerInfo(CVORNLayerInfo const&) = delete;
  CVORNLayerInfo& operator=(CVORNLayerInfo const&) = delete;

  // Replace name or text by a private copy of value; null clears. The same pointer as the one
  // held changes nothing. False when the copy could not be allocated (the field is then null).
  bool SetName(char const* value) { return ReplaceString(name, value); }
  bool SetText(char const* value) { return ReplaceString(text, value); }

  int32_t kind = LayerInfoImplicit;  // enumLayerInfoType
  int32_t index = 0;                 // the document's index of the layer
  int16_t fileId = 0;
  int16_t layer = -2;
  int16_t datatype = 0;
  bool visible = true;
  char* name = nullptr;  // owned, null when none
  char* text = nullptr;  // owned display text, shown in place of the name when set

 private:
  static bool ReplaceString(char*& target, char const* value) {
    if (value == target) return true;
    delete[] target;
    target = nullptr;
    if (value == nullptr) return true;
    const size_t n = std::strlen(value) + 1;
    target = new (std::nothrow) char[n];
    if (target == nullptr) return false;
    std::memcpy(target, value, n);
    return true;
  }
};
