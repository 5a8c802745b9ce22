// The Text tool: one annotation text with its font, entered in a dialog after the click.

#include "markup_text.h"

#include <algorithm>
#include <cstring>

#include "aperture.h"
#include "markup.h"
#include "markup_make_entity.h"
#include "text.h"

std::string VORNMarkupCutFaceName(std::string const& name) {
  if (name.size() <= kVORNMarkupFaceNameMax) return name;
  // For a name of 1024 bytes ending in a two-byte character, name[1023] is a continuation byte, so
  // n drops to 1022, the lead byte, and 1022 bytes are kept. Reading name[n] is within bounds
  // because the name is longer than n.
  size_t n = kVORNMarkupFaceNameMax;
  // Back off continuation bytes so that the cut falls before a character's lead byte.
  while (n > 0 && (static_cast<unsigned char>(name[n]) & 0xC0) == 0x80) --n;
  return name.substr(0, n);
}

// Decodes one character per round. The bytes C3 A9 give cp = 3, then (3 << 6) | 0x29 = 0xE9, one
// output byte; E2 82 AC gives 0x20AC, which is above 0xFF and becomes a single '?'.
std::string VORNMarkupTextToLatin1(std::string const& utf8) {
  std::string out;
  out.reserve(utf8.size());
  size_t i = 0;
  while (i < utf8.size()) {
    const unsigned char b = static_cast<unsigned char>(utf8[i]);
    size_t len = 1;
    uint32_t cp = b;
    if (b >= 0xC0 && b < 0xE0) len = 2, cp = b & 0x1F;
    else if (b >= 0xE0 && b < 0xF0) len = 3, cp = b & 0x0F;
    else if (b >= 0xF0 && b < 0xF8) len = 4, cp = b & 0x07;
    else if (b >= 0x80) len = 0;  // a stray continuation byte or an invalid lead
    // The length is tested before the continuation bytes are read, so a character cut off at the
    // end of the text is never read past it.
    bool ok = len > 0 && i + len <= utf8.size();
    for (size_t k = 1; ok && k < len; ++k) {
      const unsigned char c = static_cast<unsigned char>(utf8[i + k]);
      if ((c & 0xC0) != 0x80) ok = false;
      else cp = (cp << 6) | (c & 0x3F);
    }
    // Only one byte is skipped, so decoding picks up again right after the bad one: C3 41 becomes
    // "?A" and the 'A' is not lost.
    if (!ok) {
      out.push_back('?');
      ++i;
      continue;
    }
    out.push_back(cp <= 0xFF ? static_cast<char>(cp) : '?');
    i += len;
  }
  return out;
}

// Point size and colour pass through unchanged. A family of 6 becomes 0, while a style of 2 stays.
SVORNMarkupTextFont VORNMarkupNormalFont(SVORNMarkupTextFont font) {
  if (font.familyCode < 0 || font.familyCode > 5) font.familyCode = 0;
  if (font.styleCode != 1 && font.styleCode != 2) font.styleCode = 0;
  if (font.weightCode != 1 && font.weightCode != 2) font.weightCode = 0;
  if (font.underlineCode != 1) font.underlineCode = 0;
  font.faceName = VORNMarkupCutFaceName(font.faceName);
  return font;
}

CVORNMarkupText::CVORNMarkupText(CVORNMarkup* owner, CVORNMarkupView* view,
                                 CVORNBaseApplicationInterface* document, bool withPanel)
    : CVORNMarkupBaseEntity(owner, view, document) {
  if (owner != nullptr) {
    SVORNMarkupSettings const& s = owner->GetSettings();
    SetColour(s.textColour);
    SVORNMarkupTextFont f;
    f.pointSize = s.textPointSize;
    // strnlen stops at the array's end, so the read stays inside the field even if no terminator
    // is found.
    f.faceName.assign(s.textFaceName, strnlen(s.textFaceName, sizeof s.textFaceName));
    f.familyCode = s.textFamilyCode;
    f.styleCode = s.textStyleCode;
    f.weightCode = s.textWeightCode;
    f.underlineCode = s.textUnderlineCode;
    // The whole font record is replaced on the next line, so the colour that SetColour has just
    // put into it must be carried over.
    f.colour = GetColourValue();
    font = VORNMarkupNormalFont(f);
  } else {
    SetColour(255, 0, 0);
  }
  // Opened last, so that the panel is given a tool whose colour and font are already set.
  if (withPanel) OpenPanel(905);
}

// Font and colour are kept, so the next text starts with the ones last chosen.
void CVORNMarkupText::Clear() {
  position = {};
  placed = false;
  text.clear();
}

// The colour is held twice: the entity is drawn with the tool's, and the dialog starts from the
// font's. Both are set here to keep them equal.
void CVORNMarkupText::SetColour(unsigned char r, unsigned char g, unsigned char b) {
  CVORNMarkupBaseEntity::SetColour(r, g, b);
  font.colour = {r, g, b};
}

// Leaves the tool's own colour alone; RunEnterTextDialog brings it into line afterwards through
// the panel.
void CVORNMarkupText::SetFontData(SVORNMarkupTextFont const& f) {
  font = f;
  font.faceName = VORNMarkupCutFaceName(font.faceName);
}

bool CVORNMarkupText::StoreDefaults() {
  if (owner == nullptr) return false;
  SVORNMarkupSettings& s = owner->GetSettings();
  GetColour(s.textColour);
  s.textPointSize = font.pointSize;
  const std::string face = VORNMarkupCutFaceName(font.faceName);
  // The whole field is zeroed because the settings are compared member by member, all 1024 bytes
  // included: leftovers of a longer name would make equal names differ. Copying at most 1023 bytes
  // keeps the terminator.
  std::memset(s.textFaceName, 0, sizeof s.textFaceName);
  std::memcpy(s.textFaceName, face.data(), std::min(face.size(), sizeof s.textFaceName - 1));
  s.textFamilyCode = font.familyCode;
  s.textStyleCode = font.styleCode;
  s.textWeightCode = font.weightCode;
  s.textUnderlineCode = font.underlineCode;
  return owner->StoreDefaults();
}

bool CVORNMarkupText::OnMotion(double x, double y, double z) {
  // Once placed, the text no longer follows the pointer, though each motion still asks for a
  // repaint.
  if (!placed) position = {x, y, z};
  if (view != nullptr) view->Redraw(false);
  return true;
}

bool CVORNMarkupText::OnLeftDown(double x, double y, double z) {
  if (placed) Clear();
  return OnMotion(x, y, z);
}

bool CVORNMarkupText::OnLeftUp(double x, double y, double z) {
  const bool answer = OnMotion(x, y, z);
  if (answer && !placed) {
    // Set before the dialog runs, so that a motion or repaint handled while it is open finds the
    // position fixed. The test above keeps a second release from opening the dialog again.
    placed = true;
    if (!RunEnterTextDialog()) {
      Clear();
      if (view != nullptr) view->Redraw(false);
    }
  }
  return answer;
}

bool CVORNMarkupText::RunEnterTextDialog() {
  if (panel == nullptr || view == nullptr) return false;
  // The dialog works on copies, so cancelling leaves the font and text as they were. Confirming an
  // empty text still takes over the chosen font and colour, although the caller then clears the
  // placing.
  SVORNMarkupTextFont chosen = font;
  std::string typed;
  if (!view->EnterText(chosen, typed)) return false;
  text = VORNMarkupTextToLatin1(typed);
  SetFontData(chosen);
  // Through the panel: the tool's colour, the defaults and the swatch.
  panel->SetColour(chosen.colour.r, chosen.colour.g, chosen.colour.b);
  return !text.empty();
}

bool CVORNMarkupText::OnRightDown(double x, double y, double) {
  if (view == nullptr) return false;
  ShowMenu({}, x, y);
  return true;
}

// Builds a new text and font entity on each call, and the caller must commit or delete the result.
// If the font cannot be made, the text entity made before it is deleted, so a failure leaves
// nothing behind.
SVORN2DBaseEntity* CVORNMarkupText::CreateEntity() {
  if (document == nullptr || !placed || text.empty()) return nullptr;
  auto* entity = VORNMakeMarkupEntity<SVORN2DBaseText>(document, BaseEntityText);
  if (entity == nullptr) return nullptr;
  auto* face = VORNMakeMarkupEntity<SVORN2DBaseFont>(document, BaseEntityFont);
  if (face == nullptr) {
    SVORNBaseEntity* e = entity;
    document->DeleteBaseEntity(e);
    return nullptr;
  }
  double xy[2] = {position.x, position.y};
  entity->SetXYCoords(2, xy);
  if (position.z != 0.0) {
    double z[1] = {position.z};
    entity->SetZCoords(1, z);
  }
  entity->SetRGBColor(colour);
  entity->CopyString(entity->text, text.c_str());
  entity->size = font.pointSize;
  const std::string name = VORNMarkupCutFaceName(font.faceName);
  face->CopyString(face->name, name.c_str());
  face->family = font.familyCode;
  face->style = font.styleCode;
  face->weight = font.weightCode;
  face->underlined = font.underlineCode;
  entity->font = face;
  entity->attribute = static_cast<uint16_t>(entity->attribute | 0x200);
  entity->SetSubType(static_cast<enum2DBaseTextType>(1));
  return entity;
}

bool CVORNMarkupText::DrawPreview(bool) {
  if (view == nullptr || document == nullptr) return false;
  const SVORNMarkupColour c = GetColourValue();
  if (placed) {
    // A temporary entity is built and deleted for each repaint. While the text is still empty
    // CreateEntity returns null, and the "Pt1" marker is drawn in its place.
    if (PreviewEntity(CreateEntity())) return true;
    view->DrawText(position.x, position.y, "Pt1", c);
    view->DrawMarker(position.x, position.y, 3, c);
    return true;
  }
  // A position at the origin means that no pointer event has come yet, so no placeholder is drawn.
  if (position == SVORNMarkupPoint{}) return true;
  view->DrawText(position.x, position.y, "Put text here", c);
  view->DrawMarker(position.x, position.y, 3, c);
  return true;
}
