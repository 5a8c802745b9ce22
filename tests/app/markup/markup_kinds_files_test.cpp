// Markup files holding circles, arcs, ellipses and texts with their fonts: saved through the
// controller and opened again field for field, and a damaged file refused whole.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "aperture.h"
#include "arc.h"
#include "document.h"
#include "ellipse.h"
#include "entity_classes.h"
#include "markup_fakes.h"
#include "temp_path.h"
#include "text.h"

namespace markup_test {
namespace {

// Every field a markup file keeps of the four kinds, as one comparable line.
std::string Describe(SVORNBaseEntity* e) {
  std::ostringstream out;
  auto* e2 = dynamic_cast<SVORN2DBaseEntity*>(e);
  out << e->GetBaseEntityType() << " " << Hex({e->red, e->green, e->blue}) << " xy";
  for (int i = 0; i < e2->numXYCoords; ++i) out << " " << e2->GetXYCoord(i);
  if (auto* c = dynamic_cast<SVORN2DBaseCircle*>(e))
    out << " r " << c->radius << " pen " << c->penWidth << " filled " << c->filled << " attr "
        << c->attribute << " sub " << c->subType;
  if (auto* a = dynamic_cast<SVORN2DBaseArc*>(e))
    out << " pen " << a->penWidth << " attr " << a->attribute << " sub " << a->subType;
  if (auto* el = dynamic_cast<SVORN2DBaseEllipse*>(e))
    out << " axes " << el->halfMajorAxis << " " << el->halfMinorAxis << " filled " << el->filled
        << " sub " << el->subType;
  if (auto* t = dynamic_cast<SVORN2DBaseText*>(e)) {
    out << " text [" << (t->text ? t->text : "") << "] size " << t->size << " attr "
        << t->attribute << " sub " << t->subType;
    if (t->font)
      out << " font [" << (t->font->name ? t->font->name : "") << "] " << t->font->family << " "
          << t->font->style << " " << t->font->weight << " " << t->font->underlined;
  }
  return out.str();
}

class KindsFilesTest : public ::testing::Test {
 protected:
  KindsFilesTest() {
    host.defaults->circlePenWidth = 3;
    std::strcpy(host.defaults->textFaceName, "DejaVu Serif");
    host.defaults->textFamilyCode = 2;
    host.defaults->textStyleCode = 2;
    host.defaults->textPointSize = 14;
    markup = std::make_unique<CVORNMarkup>(&view, &doc, &host, [](CVORNMarkup*, CVORNMarkupBaseEntity* t, int) {
      static CFakePanel::SRecord record;
      return new CFakePanel(t, record);
    });
    Draw(7, {{0, 0}, {3, 4}});
    Draw(8, {{0, 0}, {1, 1}, {2, 0}});
    Draw(9, {{5, 5}, {7, 5}, {5, 6}});
    view.answers.push_back({true, "two\nlines \xC3\xA9"});
    Draw(11, {{9, 9}});
  }
  void Draw(int type, std::vector<std::pair<double, double>> points) {
    markup->SetTool(type, true);
    markup->OnLeftDown(points[0].first, points[0].second, 0);
    markup->OnLeftUp(points.size() > 1 ? points[1].first : points[0].first,
                     points.size() > 1 ? points[1].second : points[0].second, 0);
    for (size_t i = 2; i < points.size(); ++i) {
      markup->OnLeftDown(points[i].first, points[i].second, 0);
      markup->OnLeftUp(points[i].first, points[i].second, 0);
    }
  }
  std::vector<std::string> Described() {
    std::vector<std::string> out;
    for (SVORNBaseEntity* e : markup->GetEntityList()) out.push_back(Describe(e));
    return out;
  }
  CVORN2DApplicationInterface doc;
  CRecordingView view;
  CFakeHost host;
  std::unique_ptr<CVORNMarkup> markup;
  test_support::TempPath file{"markup_kinds_", "kinds.mrk"};
};

TEST_F(KindsFilesTest, EveryKindComesBackFieldForField) {
  const auto before = Described();
  ASSERT_EQ(before.size(), 4u);
  EXPECT_NE(before[3].find("font [DejaVu Serif] 2 2 0 0"), std::string::npos) << before[3];
  host.saveAnswer = file.str();
  ASSERT_TRUE(markup->Save());
  host.openAnswers = {file.str()};
  ASSERT_TRUE(markup->Open(false));
  EXPECT_EQ(Described(), before);
  EXPECT_TRUE(host.messages.empty());
}

TEST_F(KindsFilesTest, AFileCutInsideAnyEntityIsRefusedWhole) {
  host.saveAnswer = file.str();
  ASSERT_TRUE(markup->Save());
  std::ifstream in(file.str(), std::ios::binary);
  const std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(whole.size(), 20u);
  const auto before = Described();
  test_support::TempPath cut{"markup_kinds_", "cut.mrk"};
  // A cut in each quarter of the file lands inside each entity's lines.
  for (size_t at : {whole.size() / 4, whole.size() / 2, 3 * whole.size() / 4, whole.size() - 2}) {
    SCOPED_TRACE(at);
    std::ofstream(cut.str(), std::ios::binary) << whole.substr(0, at);
    host.messages.clear();
    host.openAnswers = {cut.str()};
    EXPECT_FALSE(markup->Open(false));
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].rfind("Error: There was a problem reading the file.\nPerhaps the file could not open or it was not a", 0), 0u) << host.messages[0];
    EXPECT_EQ(Described(), before);
  }
}

}  // namespace
}  // namespace markup_test
