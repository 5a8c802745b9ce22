/*
 * Maps stored font codes to toolkit codes and back by plain comparisons, without state; an unknown
 * code falls back to the default instead of failing.
 */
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

int32_t MarkupFontFamilyCode(int32_t family) {
  if (family >= 71 && family <= 75) return family - 70;
  return 0;
}

int32_t MarkupFontStyleCode(int32_t style) {
  if (style == 94) return 1;
  if (style == 93) return 2;
  return 0;
}

// Expects a numeric weight, not a result of MarkupFontWeightToWx: 92 (bold) passed here would come
// back as 1, light.
int32_t MarkupFontWeightCode(int32_t numericWeight) {
  if (numericWeight <= 300) return 1;
  if (numericWeight >= 700) return 2;
  return 0;
}

int32_t MarkupFontUnderlineCode(bool underlined) { return underlined ? 1 : 0; }
