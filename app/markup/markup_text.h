#pragma once

#include <string>

#include "markup_text_font.h"
#include "markup_line.h"

// The Text tool (type 11): a press places the text (a "Put text here" placeholder follows the
// pointer while the button is held), the release asks the view for the text and font (the Enter
// Text dialog), and a confirmed non-empty text becomes one text entity with its own font entity,
// drawn at its point size at every zoom. Colour and font become the text defaults.
class CVORNMarkupText : public CVORNMarkupBaseEntity {
 public:
  CVORNMarkupText(CVORNMarkup* owner, CVORNMarkupView* view,
                  CVORNBaseApplicationInterface* document, bool withPanel);

  bool IsEmpty() override { return !placed; }
  void Clear() override;
  // The base's, then the font's colour.
  void SetColour(unsigned char r, unsigned char g, unsigned char b) override;
  using CVORNMarkupBaseEntity::SetColour;
  bool StoreDefaults() override;
  bool OnLeftDown(double x, double y, double z) override;
  // Places the text and runs the dialog; a cancelled dialog, or one confirmed with an empty
  // text, clears the tool and commits nothing.
  bool OnLeftUp(double x, double y, double z) override;
  bool OnMotion(double x, double y, double z) override;
  bool OnRightDown(double x, double y, double z) override;
  bool Undo() override { return true; }
  bool Finalize() override { return true; }
  bool DrawPreview(bool afterRender) override;
  // Null unless a non-empty text is placed.
  SVORN2DBaseEntity* CreateEntity() override;

  // The font record: its colour follows the tool's, its face name is kept cut.
  virtual void SetFontData(SVORNMarkupTextFont const& font);
  virtual SVORNMarkupTextFont const& GetFontData() const { return font; }
  // The dialog through the view, only with a panel; true when confirmed with a non-empty text.
  bool RunEnterTextDialog();

  int GetFamilyCode() const { return font.familyCode; }
  int GetStyleCode() const { return font.styleCode; }
  int GetWeightCode() const { return font.weightCode; }
  int GetUnderlineCode() const { return font.underlineCode; }
  SVORNMarkupPoint GetPosition() const { return position; }
  bool IsPlaced() const { return placed; }
  // The Latin-1 bytes of the entered text.
  std::string const& GetText() const { return text; }

 private:
  SVORNMarkupPoint position;
  bool placed = false;
  std::string text;
  SVORNMarkupTextFont font;
};
