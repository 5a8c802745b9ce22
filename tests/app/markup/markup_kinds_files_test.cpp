// Markup files holding circles, arcs, ellipses and texts with their fonts: saved through the
// controller and opened again field for field, a damaged file refused whole, and a save that
// fails (with the other tools' kinds too) leaving the file there was.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "aperture.h"
#include "arc.h"
#include "document.h"
#include "ellipse.h"
#include "entity_classes.h"
#include "file_size_limit.h"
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
    view.answers.push_back({true, "two\nlines \xC3\xA9", false, {}});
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
  // Opens bytes written to a file in place of the markup: refused with the first message and
  // the markup as it was.
  void ExpectRefused(std::string const& bytes) {
    const auto before = Described();
    const auto kept = markup->GetEntityList();
    test_support::TempPath bad{"markup_kinds_", "bad.mrk"};
    std::ofstream(bad.str(), std::ios::binary) << bytes;
    host.messages.clear();
    host.openAnswers = {bad.str()};
    EXPECT_FALSE(markup->Open(false));
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].rfind("Error: There was a problem reading the file.\nPerhaps the file could not open or it was not a", 0), 0u) << host.messages[0];
    EXPECT_EQ(Described(), before);
    EXPECT_EQ(markup->GetEntityList(), kept);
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
  // A cut in each quarter of the file lands inside each entity's lines.
  for (size_t at : {whole.size() / 4, whole.size() / 2, 3 * whole.size() / 4, whole.size() - 2}) {
    SCOPED_TRACE(at);
    ExpectRefused(whole.substr(0, at));
  }
}

std::string ReadBytes(std::string const& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The file with the token at index of the first line starting with keyword, which must be was,
// replaced by token.
std::string WithToken(std::string bytes, std::string const& keyword, size_t index,
                      std::string const& was, std::string const& token) {
  size_t line = bytes.find("\n" + keyword + " ");
  EXPECT_NE(line, std::string::npos) << keyword;
  if (line == std::string::npos) return bytes;
  size_t at = line + 1;
  for (size_t i = 0; i < index; ++i) at = bytes.find(' ', at) + 1;
  const size_t length = bytes.find_first_of(" \n", at) - at;
  EXPECT_EQ(bytes.substr(at, length), was) << keyword << " " << index;
  bytes.replace(at, length, token);
  return bytes;
}

// The shape tools' kinds beside the fixture's: a stroke and a dot, a polyline, a polygon and a
// rectangle.
void DrawShapes(CVORNMarkup& m) {
  auto click = [&](double x, double y) {
    m.OnLeftDown(x, y, 0);
    m.OnLeftUp(x, y, 0);
  };
  m.SetTool(2, true);
  m.OnLeftDown(1, 1, 0);
  m.OnMotion(2, 3, 0);
  m.OnLeftUp(4, 2, 0);
  click(6, 6);
  for (int type : {4, 5}) {
    m.SetTool(type, true);
    click(10, 10);
    click(14, 11);
    click(12, 16);
    m.Finalize();
  }
  m.SetTool(6, true);
  m.OnLeftDown(20, 20, 0);
  m.OnLeftUp(26, 23.5, 0);
}

// A save stopped by a full disk or refused by a read-only directory answers with the failure
// message and leaves the markup file there was byte for byte, with nothing beside it.
TEST_F(KindsFilesTest, AFailedSaveOfEveryKindLeavesTheOldFile) {
  DrawShapes(*markup);
  ASSERT_EQ(markup->GetEntityList().size(), 9u);
  test_support::TempPath dir{"markup_kinds_", "dir"};
  std::filesystem::create_directory(dir.str());
  const std::string target = dir.str() + "/board_markup.mrk";
  host.saveAnswer = target;
  ASSERT_TRUE(markup->Save());
  ASSERT_TRUE(host.messages.empty());
  const std::string old = ReadBytes(target);
  Draw(7, {{40, 40}, {41, 41}});  // the new file is longer than the old one

  const std::vector<std::string> failed = {"Failure: Operation was completed with errors. [!]"};
  EXPECT_EQ(test_support::RunWithFileSizeLimit(static_cast<long>(old.size()), [&] {
              return markup->Save() && host.messages == failed;
            }),
            1);
  EXPECT_EQ(ReadBytes(target), old);
  EXPECT_EQ(test_support::DirectoryEntries(dir.str()),
            std::vector<std::string>{"board_markup.mrk"});

  if (::geteuid() != 0) {  // root writes into any directory
    ::chmod(dir.str().c_str(), 0555);
    EXPECT_TRUE(markup->Save());
    ::chmod(dir.str().c_str(), 0755);
    EXPECT_EQ(host.messages, failed);
    EXPECT_EQ(ReadBytes(target), old);
    EXPECT_EQ(test_support::DirectoryEntries(dir.str()),
              std::vector<std::string>{"board_markup.mrk"});
  }
  std::filesystem::remove_all(dir.str());
}

// Files claiming a polyline of 2^31 vertices, a text or a face name of 2 GiB are refused with
// the first message, the markup as it was.
TEST_F(KindsFilesTest, HugeCountsAreRefusedWithTheMarkupKept) {
  DrawShapes(*markup);
  host.saveAnswer = file.str();
  ASSERT_TRUE(markup->Save());
  const std::string valid = ReadBytes(file.str());
  // A text line: keyword, subtype, attribute, colour, 2 x y, a Z count of 0, size, angle, two
  // justifications, then the text's byte count; its font's byte count follows the text's hex.
  const size_t textCount = 14;
  struct Case {
    char const* id;
    std::string bytes;
  } cases[] = {
      {"polyline of 2^31 vertices", WithToken(valid, "polyline 7", 6, "6", "4294967296")},
      {"polygon of 2^31 vertices", WithToken(valid, "polygon 5", 6, "8", "4294967296")},
      {"text of 2 GiB", WithToken(valid, "text", textCount, "11", "2147483648")},
      {"face name of 2 GiB", WithToken(valid, "text", textCount + 3, "12", "2147483648")},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.id);
    ExpectRefused(c.bytes);
    EXPECT_EQ(doc.GetNumEntities(VORNEntityCategoryMarkup), 9);
  }
}

}  // namespace
}  // namespace markup_test
