#include "font_codes.h"

int32_t MarkupFontFamilyToWx(int32_t code) {
  if (code >= 0 && code <= 5) return 70 + code;
  return 70;
}

int32_t MarkupFontStyleToWx(int32_t code) {
  if (code == 1) return 94;
  if (code == 2) return 93;
  return 90;
}

int32_t MarkupFontWeightToWx(int32_t code) {
  if (code == 1) return 91;
  if (code == 2) return 92;
  return 90;
}

bool MarkupFontIsUnderlined(int32_t code) { return code == 1; }
