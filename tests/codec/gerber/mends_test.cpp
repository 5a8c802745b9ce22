// Behaviour that guards against faults of the plain reading: aperture entities that tools point
// at, records left open at the end of the input, and many layer names.

#include <gtest/gtest.h>

#include <string>

#include "gerber_test_support.h"
#include "arc.h"
#include "point.h"

namespace {

using namespace gerber_test;

TEST(GerberMends, ADCodeDefinedTwiceKeepsBothEntities) {
  auto loaded = LoadText(
      "%FSLAX24Y24*%\n%ADD10C,0.01*%\nD10*\nX1Y1D03*\n%ADD10C,0.02*%\nD10*\nX2Y2D03*\nM02*\n");
  auto libraries = Libraries(*loaded->doc);
  ASSERT_EQ(libraries.size(), 1u);
  auto statics = Children(libraries[0], BaseEntityStructure);
  ASSERT_EQ(statics.size(), 2u);
  EXPECT_STREQ(statics[0]->name, "ADD10");
  EXPECT_STREQ(statics[1]->name, "ADD10");
  EXPECT_NE(statics[0]->children[0], statics[1]->children[0]);
  // Tools are made at the end and take the last definition.
  auto tools = Tools(*loaded);
  ASSERT_EQ(tools.size(), 2u);
  EXPECT_EQ(tools[0]->aperture, statics[0]->children[0]);
  EXPECT_EQ(tools[1]->aperture, statics[0]->children[0]);
  auto* circle = static_cast<SVORN2DBaseAperture*>(statics[0]->children[0]);
  EXPECT_EQ(static_cast<SVORN2DBaseCircle*>(circle->shapes[0])->radius, 100.0);
}

TEST(GerberMends, AProbeAndAnEarlyEndLeaveNoApertureBehind) {
  // The probe reads the definitions and drops them with its file object; LeakSanitizer checks
  // that their entities went too.
  TextFile file("%FSLAX24Y24*%\n%ADD10C,0.01*%\n%ADD10C,0.02*%\n%ADD11R,0.1X0.1*%\n");
  CVORN2DApplicationInterface doc;
  SDllLoadOptions options;
  options.fileName = const_cast<char*>(file.c_str());
  options.applicationInterface = &doc;
  EXPECT_EQ(GerberLoadFile(&options, 1), 1);
  // A file that ends inside an aperture select and right after a definition.
  for (char const* text : {"%FSLAX24Y24*%%ADD10C,0.01*%D10*X1Y1D01*X2Y2D01*",
                           "%FSLAX24Y24*%%ADD10C,0.01*%D10*X1Y1D01*%ADD11C,0.1*%",
                           "%ADD10C,0.01*%"}) {
    SCOPED_TRACE(text);
    auto loaded = LoadText(text);
    EXPECT_EQ(loaded->load, 1);
  }
  auto cut = LoadText("%FSLAX24Y24*%%ADD10C,0.01*%D10*X1Y1D01*X2Y2D01*");
  auto tools = Tools(*cut);
  ASSERT_EQ(tools.size(), 1u);
  EXPECT_EQ(tools[0]->numChildren, 2);
  // A definition before the format still gives its static structure.
  auto definitionOnly = LoadText("%ADD10C,0.01*%%FSLAX24Y24*%");
  auto libraries = Libraries(*definitionOnly->doc);
  ASSERT_EQ(libraries.size(), 1u);
  EXPECT_EQ(Children(libraries[0], BaseEntityStructure).size(), 1u);
}

TEST(GerberMends, LayerNamesBeyondTheIdRangeKeepTheCurrentLayer) {
  std::string text = "%FSLAX24Y24*%\n%ADD10C,0.01*%\n";
  for (int i = 0; i < 40000; ++i) text += "%LNL" + std::to_string(i) + "*%\n";
  text += "D10*\nX1Y1D03*\nM02*\n";
  auto loaded = LoadText(text);
  auto drawn = Drawn(*loaded);
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0]->layer, 32766);
  // The document holds at most 32767 layers, its file layer among them.
  const short n = static_cast<short>(loaded->doc->GetNumLayers(0));
  std::vector<CVORNLayerInfo> infos(static_cast<size_t>(n));
  std::vector<CVORNLayerInfo*> pointers;
  for (auto& i : infos) pointers.push_back(&i);
  ASSERT_TRUE(loaded->doc->GetLayerInfos(n, pointers.data(), true, 0));
  EXPECT_EQ(n, 32767);
  for (auto const& i : infos) EXPECT_GE(i.layer, -1);
}

}  // namespace
