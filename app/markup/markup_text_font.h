#pragma once

#include <cstdint>
#include <string>

#include "markup_view.h"

// The font of a markup text as the core keeps it: the point size, the face name (UTF-8 bytes,
// at most 1023), the family, style, weight and underline codes of texts (font_codes.h) and the
// colour. The window side turns it into the toolkit's font-dialog record and back.
struct SVORNMarkupTextFont {
  int32_t pointSize = 10;
  std::string faceName;
  int32_t familyCode = 0;
  int32_t styleCode = 0;
  int32_t weightCode = 0;
  int32_t underlineCode = 0;
  SVORNMarkupColour colour{255, 0, 0};
  bool operator==(SVORNMarkupTextFont const&) const = default;
};

// The longest face name kept: the defaults record holds it zero-terminated in 1024 bytes.
inline constexpr size_t kVORNMarkupFaceNameMax = 1023;

// The face name cut to at most kVORNMarkupFaceNameMax bytes, never inside a UTF-8 character.
std::string VORNMarkupCutFaceName(std::string const& name);
// The UTF-8 text as Latin-1 bytes, character by character: a character outside Latin-1 (or a
// malformed byte) becomes '?'; line feeds stay.
std::string VORNMarkupTextToLatin1(std::string const& utf8);
// The codes as a font built from them reads them back: a family outside 0..5, a style or weight
// other than 1 or 2 and an underline other than 1 read as 0.
SVORNMarkupTextFont VORNMarkupNormalFont(SVORNMarkupTextFont font);
