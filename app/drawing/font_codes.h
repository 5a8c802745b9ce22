#pragma once

#include <cstdint>

// The font codes of texts and markup (family 0 default, 1 decorative, 2 roman, 3 script, 4 swiss,
// 5 modern; style 0 normal, 1 slanted, 2 italic; weight 0 normal, 1 light, 2 bold; underline 0
// or 1) as the toolkit's codes that SVORNFont carries.

// 0 -> 70, 1 -> 71, 2 -> 72, 3 -> 73, 4 -> 74, 5 -> 75; any other code -> 70.
int32_t MarkupFontFamilyToWx(int32_t code);
// 1 -> 94 (slant), 2 -> 93 (italic); any other code -> 90 (normal).
int32_t MarkupFontStyleToWx(int32_t code);
// 1 -> 91 (light), 2 -> 92 (bold); any other code -> 90 (normal).
int32_t MarkupFontWeightToWx(int32_t code);
// Whether the code is 1.
bool MarkupFontIsUnderlined(int32_t code);

// The reverse maps, from a font the user picked in a font dialog. A record built from the
// stored codes keeps them instead (a default-family font may report another family).
// 71..75 -> 1..5; anything else (70 default, 76 teletype) -> 0.
int32_t MarkupFontFamilyCode(int32_t family);
// 94 (slant) -> 1, 93 (italic) -> 2; anything else -> 0.
int32_t MarkupFontStyleCode(int32_t style);
// From the numeric weight (100..900): up to 300 -> 1 (light), from 700 -> 2 (bold), else 0.
int32_t MarkupFontWeightCode(int32_t numericWeight);
// 1 when underlined.
int32_t MarkupFontUnderlineCode(bool underlined);
