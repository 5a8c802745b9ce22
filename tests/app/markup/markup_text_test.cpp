// The Text tool under the controller: the entity and font entity a click and the scripted Enter
// Text dialog commit, what a cancelled or empty dialog leaves, the previews, the defaults, and
// the pure conversions of the typed text and the face name.

#include <gtest/gtest.h>

#include <cstring>

#include "aperture.h"
#include "document.h"
#include "entity_classes.h"
#include "markup_fakes.h"
#include "markup_text.h"
#include "text.h"

namespace markup_test {
namespace {

using Log = std::vector<std::string>;

// Runs the text tool on a real document with a recording view and a fake host. The controller
// holds pointers to all three, so it is declared last: members are destroyed in reverse order, and
// it goes while they still exist.
class TextToolTest : public ::testing::Test {
 protected:
  TextToolTest() {
    // The defaults are written before the controller is made, because it takes its settings from
    // the host at that point. The point size, style and underline are left at their initial
    // values.
    SVORNMarkupSettings& s = *host.defaults;
    s.textColour[0] = 0, s.textColour[1] = 0, s.textColour[2] = 200;
    std::strcpy(s.textFaceName, "DejaVu Serif");
    s.textFamilyCode = 2;
    s.textWeightCode = 2;
    markup = std::make_unique<CVORNMarkup>(&view, &doc, &host,
                                           [this](CVORNMarkup*, CVORNMarkupBaseEntity* t, int flags) {
                                             panelRecord.flags = flags;
                                             return new CFakePanel(t, panelRecord);
                                           });
    markup->SetTool(11, true);
  }
  CVORNMarkupText& Text() { return *dynamic_cast<CVORNMarkupText*>(markup->GetTool()); }
  // Reads the markup from the document itself. GetEntities fills a buffer the caller has sized, so
  // the count is asked for first and an empty list skips the call.
  std::vector<SVORNBaseEntity*> Markup() {
    std::vector<SVORNBaseEntity*> list(doc.GetNumEntities(VORNEntityCategoryMarkup));
    if (!list.empty()) doc.GetEntities(int(list.size()), list.data(), VORNEntityCategoryMarkup);
    return list;
  }
  // The release is the half that matters: it opens the scripted dialog and commits the text, at
  // the point where the button came up.
  void Click(double x, double y) {
    markup->OnLeftDown(x, y, 0);
    markup->OnLeftUp(x, y, 0);
  }
  CVORN2DApplicationInterface doc;
  CRecordingView view;
  CFakeHost host;
  CFakePanel::SRecord panelRecord;
  std::unique_ptr<CVORNMarkup> markup;
};

TEST_F(TextToolTest, AConfirmedTextCommitsATextWithItsFont) {
  EXPECT_EQ(panelRecord.flags, 905);
  // Each answer serves one dialog: whether it was confirmed, then the typed text. It must be
  // queued before the click that opens the dialog.
  view.answers.push_back({true, "Hello\nWorld"});
  Click(3, 4);
  auto list = Markup();
  ASSERT_EQ(list.size(), 1u);
  auto* t = dynamic_cast<SVORN2DBaseText*>(list[0]);
  ASSERT_NE(t, nullptr);
  // numXYCoords counts single numbers and not points, so one anchor gives 2.
  ASSERT_EQ(t->numXYCoords, 2);
  EXPECT_EQ(t->GetXYCoord(0), 3.0);
  EXPECT_EQ(t->GetXYCoord(1), 4.0);
  EXPECT_EQ(t->numZCoords, 0);
  EXPECT_STREQ(t->text, "Hello\nWorld");
  // The fixture sets no point size, so 10 is the initial value of the settings, carried over into
  // the entity's size.
  EXPECT_EQ(t->size, 10.0);
  EXPECT_EQ(t->attribute, 0x200);
  EXPECT_EQ(t->subType, 1);
  EXPECT_EQ(t->angle, 0.0);
  EXPECT_EQ((SVORNMarkupColour{t->red, t->green, t->blue}), (SVORNMarkupColour{0, 0, 200}));
  ASSERT_NE(t->font, nullptr);
  EXPECT_STREQ(t->font->name, "DejaVu Serif");
  EXPECT_EQ(t->font->family, 2);
  EXPECT_EQ(t->font->style, 0);
  EXPECT_EQ(t->font->weight, 2);
  EXPECT_EQ(t->font->underlined, 0);
  EXPECT_TRUE(Text().IsEmpty());
  // The dialog opened once, on the tool's font in the tool's colour.
  ASSERT_EQ(view.openedOn.size(), 1u);
  EXPECT_EQ(view.openedOn[0].faceName, "DejaVu Serif");
  EXPECT_EQ(view.openedOn[0].colour, (SVORNMarkupColour{0, 0, 200}));
}

TEST_F(TextToolTest, CancelledOrEmptyDialogCommitsNothingAndClears) {
  struct Case {
    char const* id;
    CRecordingView::SEnterTextAnswer answer;
  } cases[] = {{"cancel", {false, "ignored"}}, {"OK with an empty text", {true, ""}}};
  for (auto const& c : cases) {
    SCOPED_TRACE(c.id);
    // Assigning replaces what is queued, and openedOn is emptied as well, so that each case counts
    // just its own dialog.
    view.answers = {c.answer};
    view.openedOn.clear();
    Click(5, 5);
    EXPECT_EQ(Markup().size(), 0u);
    EXPECT_TRUE(Text().IsEmpty());
    EXPECT_EQ(view.openedOn.size(), 1u);
    // The press has already shown a preview, so the view must be redrawn even though nothing was
    // committed.
    EXPECT_EQ(view.log.back(), "redraw");
  }
}

TEST_F(TextToolTest, PreviewBeforeDuringAndAfterThePress) {
  markup->Draw(false);
  EXPECT_EQ(view.Take(), Log{}) << "before a press";
  markup->OnLeftDown(0, 0, 0);
  view.Take();
  markup->Draw(false);
  EXPECT_EQ(view.Take(), Log{}) << "at the origin";
  markup->OnMotion(7, 8, 0);
  view.Take();
  markup->Draw(false);
  // Take returns the log and empties it, so this holds the output of one Draw. The colour #0000c8
  // is the tool's {0, 0, 200}, as 200 is c8 in hexadecimal.
  EXPECT_EQ(view.Take(), (Log{"text Put text here 7,8 #0000c8", "marker 7,8 3 #0000c8"}));
  // While the dialog is open the placed text has none yet: "Pt1" and the marker.
  Log during;
  // This runs inside the release, while the scripted dialog is open. The first Take throws away
  // what the release has logged so far, leaving only the output of Draw in the captured log.
  view.during = [&] {
    view.Take();
    markup->Draw(false);
    during = view.Take();
  };
  view.answers.push_back({true, "x"});
  markup->OnLeftUp(7, 8, 0);
  EXPECT_EQ(during, (Log{"text Pt1 7,8 #0000c8", "marker 7,8 3 #0000c8"}));
}

TEST_F(TextToolTest, PopupHasOnlyTheViewItems) {
  // The menu position is the pointer cut to whole pixels and not rounded: 4.9 and 6.1 become 4 and
  // 6.
  EXPECT_TRUE(markup->OnRightDown(4.9, 6.1, 0));
  ASSERT_EQ(view.menus.size(), 1u);
  EXPECT_EQ(view.menus[0][0].id, 1100);
  EXPECT_STREQ(view.menus[0][0].label, "Refresh");
  EXPECT_EQ(view.log.back(), "menu 4,6");
}

TEST_F(TextToolTest, FontPickedInTheDialogBecomesTheDefaults) {
  SVORNMarkupTextFont picked;
  picked.pointSize = 14;
  picked.faceName = "Noto Sans";
  picked.familyCode = 4;
  picked.styleCode = 2;
  picked.weightCode = 1;
  picked.colour = {0, 0, 200};  // the font dialog has no colour: it comes back as it went
  // The third field says that a font was picked and the fourth is that font. Without the flag the
  // tool keeps its own font.
  view.answers.push_back({true, "t", true, picked});
  Click(1, 1);
  SVORNMarkupSettings const& d = *host.defaults;
  EXPECT_EQ(d.textPointSize, 14);
  EXPECT_STREQ(d.textFaceName, "Noto Sans");
  EXPECT_EQ(d.textFamilyCode, 4);
  EXPECT_EQ(d.textStyleCode, 2);
  EXPECT_EQ(d.textWeightCode, 1);
  EXPECT_EQ(d.textUnderlineCode, 0);
  EXPECT_EQ(d.textColour[2], 200);
  EXPECT_EQ(Text().GetColourValue(), (SVORNMarkupColour{0, 0, 200}));
  auto* t = dynamic_cast<SVORN2DBaseText*>(Markup().at(0));
  EXPECT_EQ(t->size, 14.0);
  // The next text opens on that font.
  view.answers.push_back({true, "u"});
  Click(2, 2);
  EXPECT_EQ(view.openedOn.back().faceName, "Noto Sans");
}

// Each row holds the four codes in the settings and then the four the tool must report. In the
// third row 6, 3, 3 and 2 are each one past the largest accepted code, so all of them read as 0.
TEST_F(TextToolTest, CodesFromTheSettingsAreKeptAndOutOfRangeCodesReadAsNormal) {
  struct Case {
    int family, style, weight, underline;
    int wantFamily, wantStyle, wantWeight, wantUnderline;
  } cases[] = {{0, 0, 0, 0, 0, 0, 0, 0},
               {5, 1, 1, 1, 5, 1, 1, 1},
               {6, 3, 3, 2, 0, 0, 0, 0},
               {-1, 7, 9, 5, 0, 0, 0, 0}};
  for (auto const& c : cases) {
    SCOPED_TRACE(c.family);
    SVORNMarkupSettings& s = markup->GetSettings();
    s.textFamilyCode = c.family, s.textStyleCode = c.style, s.textWeightCode = c.weight,
    s.textUnderlineCode = c.underline;
    // A tool reads the settings when it is constructed, so each case builds a new one after
    // writing its codes.
    CVORNMarkupText tool(markup.get(), &view, &doc, false);
    EXPECT_EQ(tool.GetFamilyCode(), c.wantFamily);
    EXPECT_EQ(tool.GetStyleCode(), c.wantStyle);
    EXPECT_EQ(tool.GetWeightCode(), c.wantWeight);
    EXPECT_EQ(tool.GetUnderlineCode(), c.wantUnderline);
    // Storing writes back the corrected code, so a bad family such as 6 is replaced by 0 in the
    // host's defaults.
    tool.StoreDefaults();
    EXPECT_EQ(host.defaults->textFamilyCode, c.wantFamily);
  }
}

// One character gives one byte. C3 84 is U+00C4 and becomes C4, while the euro sign and the
// four-byte emoji lie above FF and give a single question mark each, as does a malformed byte. The
// literals are split where a following letter would otherwise be read as part of the hex escape.
TEST(MarkupTextConversion, TypedTextBecomesLatin1CharacterByCharacter) {
  struct Case {
    std::string utf8;
    std::string latin1;
  } cases[] = {
      {"\xC3\x84\xE2\x82\xAC" "x\nb", "\xC4?x\nb"},
      {"plain", "plain"},
      {"\xF0\x9F\x98\x80!", "?!"},
      {"\xC3", "?"},           // a truncated character
      {"\x80" "a", "?a"},      // a stray continuation byte
      {"\xC3\xBF", "\xFF"},
  };
  for (auto const& c : cases) EXPECT_EQ(VORNMarkupTextToLatin1(c.utf8), c.latin1) << c.utf8;
}

TEST(MarkupTextConversion, FaceNamesAreCutAtACharacterBoundary) {
  // The limit is 1023 bytes: a name of that length stays whole, one of 1024 loses its last byte,
  // and 5000 is cut to the same size.
  for (size_t n : {1023u, 1024u, 5000u}) EXPECT_EQ(VORNMarkupCutFaceName(std::string(n, 'a')).size(), 1023u);
  // A two-byte character across the limit goes whole.
  std::string name = std::string(1022, 'a') + "\xC3\xA9";
  // The name has 1022 + 2 = 1024 bytes. A plain cut at 1023 would leave half a character, so the
  // result stops at 1022.
  EXPECT_EQ(VORNMarkupCutFaceName(name), std::string(1022, 'a'));
  EXPECT_EQ(VORNMarkupCutFaceName("Noto"), "Noto");
}

TEST_F(TextToolTest, LongFaceNamesAreStoredCutAndTerminated) {
  SVORNMarkupTextFont f = Text().GetFontData();
  f.faceName = std::string(5000, 'b');
  Text().SetFontData(f);
  // The cut is made as soon as the font is set, so the tool never holds a longer name than the one
  // it can store.
  EXPECT_EQ(Text().GetFontData().faceName.size(), 1023u);
  Text().StoreDefaults();
  EXPECT_EQ(std::strlen(host.defaults->textFaceName), 1023u);
}

}  // namespace
}  // namespace markup_test
