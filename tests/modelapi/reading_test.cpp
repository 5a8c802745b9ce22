// The reading frame of a file: file ids and file layers, the apertures of tools applied at
// the end of a file, and moving a document's contents into another document.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "document_fixtures.h"

using namespace doc_test;

namespace {

// These tests drive a document through StartReadingFile, the building of entities and
// EndReadingFile, then look at what the frame left behind. The start gives the file its id and
// layer and makes new entities come from the pool; the end applies the apertures of tools to the
// shapes under them. AttachToInterface then moves the main list and the layers into a second
// document, so pointers and layer ids saved before the move are compared with what the target
// holds.
TEST(Reading, EachFileGetsAnIdAndAFileLayer) {
  Doc doc;
  EXPECT_EQ(doc.StartReadingFile("a.gds"), 0);
  EXPECT_EQ(doc.StartReadingFile(nullptr), 1);
  EXPECT_EQ(doc.GetNumFiles(), 2);
  EXPECT_EQ(doc.GetCurrentFileId(), 1);
  CVORNLayerInfo infos[2];
  CVORNLayerInfo* out[2] = {&infos[0], &infos[1]};
  ASSERT_TRUE(doc.GetLayerInfos(2, out, false, 0));
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    // Labels count from 1 while file ids count from 0, so file id 0 is "FILE_1". The name passed
    // to StartReadingFile does not show up in the label, and a null name gets one too.
    const std::string label = "FILE_" + std::to_string(i + 1);
    EXPECT_EQ(infos[i].kind, LayerInfoFile);
    EXPECT_EQ(infos[i].fileId, i);
    EXPECT_EQ(infos[i].layer, -1);
    EXPECT_STREQ(infos[i].name, label.c_str());
    EXPECT_STREQ(infos[i].text, label.c_str());
  }
  EXPECT_EQ(doc.files.at(1)->qlnLayerId, 1);
  EXPECT_TRUE(doc.EndReadingFile(false));
}

// A pen width of 0 leaves the arc open to the tool's aperture; a width such as 3 is kept.
SVORN2DBaseArc* Arc(Doc& doc, double penWidth) {
  auto* arc = Make<SVORN2DBaseArc>(doc, BaseEntityArc);
  SetCoords(*arc, {0, 0, 1, 0, 0, 1});
  arc->SetPenWidth(penWidth);
  return arc;
}

// The pen becomes the diameter of the aperture's circle, 2 * 5 = 10, and attribute 2 goes with
// round ends. Where no aperture is applied, both pen and attribute keep their values.
TEST(Reading, ToolAperturesWidenArcs) {
  struct Case {
    std::string id;
    double penWidth;
    bool polygonAperture;
    double expectedPen;
    unsigned short expectedAttribute;
  };
  const Case cases[] = {
      {"a circle of radius 5 gives pen 10 with round ends", 0, false, 10, 2},
      {"an arc that has a pen keeps it", 3, false, 3, 0},
      {"a polygon aperture changes nothing", 0, true, 0, 0},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.id);
    Doc doc;
    doc.StartReadingFile("g");
    auto* arc = Arc(doc, c.penWidth);
    E* shape = c.polygonAperture ? static_cast<E*>(Rect(doc, -5, -2, 5, 2))
                                 : static_cast<E*>(Circle(doc, 0, 0, 5));
    doc.AddEntity(Library(doc, {Tool(doc, Aperture(doc, {shape}), {arc})}),
                  VORNEntityCategoryMain);
    doc.EndReadingFile(false);
    EXPECT_EQ(arc->penWidth, c.expectedPen);
    EXPECT_EQ(arc->attribute, c.expectedAttribute);
  }
}

// Under a rectangle the width is the aperture's extent across the line: 4 for a horizontal line,
// 10 for a vertical one. A line with no single such direction gets the mean, (10 + 4) / 2 = 7. A
// circle gives its diameter as a whole number, so 25.4 becomes 25. The attribute tells the two
// shapes apart: 4 for the rectangle, 2 for the circle.
TEST(Reading, ToolAperturesWidenPolylines) {
  struct Case {
    std::string id;
    std::vector<double> points;
    int numShapes;  // 1: the aperture's shape alone; 2: with a second shape
    bool circle;
    double expectedWidth;
    unsigned short expectedAttribute;
  };
  const Case cases[] = {
      {"horizontal under a 10 x 4 rectangle", {0, 0, 20, 0}, 1, false, 4, 4},
      {"vertical under a 10 x 4 rectangle", {0, 0, 0, 20}, 1, false, 10, 4},
      {"diagonal under a 10 x 4 rectangle", {0, 0, 20, 20}, 1, false, 7, 4},
      {"three points under a 10 x 4 rectangle", {0, 0, 20, 0, 20, 5}, 1, false, 7, 4},
      {"a circle of radius 12.7 gives a whole width", {0, 0, 20, 0}, 1, true, 25, 2},
      {"an aperture of two shapes changes nothing", {0, 0, 20, 0}, 2, false, 0, 0},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.id);
    Doc doc;
    doc.StartReadingFile("g");
    auto* line = Make<SVORN2DBasePolyline>(doc, BaseEntityPolyline);
    // The count is of numbers, not of points: two points pass 4.
    line->SetXYCoords(static_cast<int>(c.points.size()), const_cast<double*>(c.points.data()));
    E* shape = c.circle ? static_cast<E*>(Circle(doc, 0, 0, 12.7))
                        : static_cast<E*>(Rect(doc, -5, -2, 5, 2));
    auto* aperture = c.numShapes == 1 ? Aperture(doc, {shape})
                                      : Aperture(doc, {shape, Circle(doc, 0, 0, 1)});
    doc.AddEntity(Tool(doc, aperture, {line}), VORNEntityCategoryMain);
    doc.EndReadingFile(false);
    EXPECT_EQ(line->width, c.expectedWidth);
    EXPECT_EQ(line->attribute, c.expectedAttribute);
  }
}

// Tools are found at the top, in a library, and in a library's structures; not deeper.
TEST(Reading, ToolsReachedAtTheEndOfAFile) {
  Doc doc;
  doc.StartReadingFile("g");
  struct Placed {
    std::string id;
    SVORN2DBasePoint* point;
    bool reached;
  };
  std::vector<Placed> placed;
  // The point serves as a probe: its flashAperture is set only if the end of the file reached the
  // tool above it. The saved pointers belong to entities of doc, so they must be checked while doc
  // is alive.
  auto toolWithPoint = [&](std::string id, bool reached) {
    auto* point = Point(doc, 0, 0);
    placed.push_back({std::move(id), point, reached});
    return Tool(doc, Aperture(doc, {Circle(doc, 0, 0, 1)}), {point});
  };
  auto* nested = Structure(doc, {toolWithPoint("tool in a nested structure", false)});
  auto* inLibrary =
      Structure(doc, {toolWithPoint("tool in a structure of the library", true), nested});
  doc.AddEntity(Library(doc, {inLibrary, toolWithPoint("tool in the library", true)}),
                VORNEntityCategoryMain);
  doc.AddEntity(toolWithPoint("tool at the top", true), VORNEntityCategoryMain);
  // The same structure would be searched inside a library; directly in the main list it is not.
  doc.AddEntity(Structure(doc, {toolWithPoint("tool in a top-level structure", false)}),
                VORNEntityCategoryMain);
  doc.EndReadingFile(false);
  for (auto const& p : placed) {
    SCOPED_TRACE(p.id);
    EXPECT_EQ(p.point->flashAperture != nullptr, p.reached);
  }
}

// Layer ids of a shape's layer, looked up in its document by index.
std::map<int, SVORNCompositeLayerId> LayerIds(Doc& doc) {
  std::map<int, SVORNCompositeLayerId> ids;
  for (auto const& [index, record] : doc.layers)
    ids[index] = {record->fileId, record->layer, record->datatype};
  return ids;
}

// Layer indices are local to a document, so a shape's qlnLayerId may change in the move. What must
// stay the same is the file id, layer and datatype that the index leads to.
TEST(Reading, AttachKeepsEveryShapeOnItsLayer) {
  Doc source;
  source.StartReadingFile("s");  // file layer (0, -1, 0) at index 0
  source.CreateLayer(7, true, "seven", nullptr, 0, 0, LayerInfoCodec);
  source.CreateLayer(8, true, "eight", nullptr, 0, 2, LayerInfoCodec);
  auto* on7 = Rect(source, 0, 0, 10, 10);
  auto* on8 = Rect(source, 20, 0, 30, 10);
  source.InsertEntityIntoLayer(7, on7, -1, 0);
  source.InsertEntityIntoLayer(8, on8, -1, 2);
  auto* structure = Structure(source, {on7, on8}, "cell");
  source.AddEntity(Library(source, {structure}), VORNEntityCategoryMain);
  // The markup shape is there to show that only the main list moves; it must still be in the
  // source afterwards.
  source.AddEntity(Rect(source, 0, 0, 1, 1), VORNEntityCategoryMarkup);
  source.EndReadingFile(false);
  // The ids are copied before the attach because it empties the source's layers.
  auto sourceIds = LayerIds(source);
  const SVORNCompositeLayerId id7 = sourceIds.at(on7->qlnLayerId);
  const SVORNCompositeLayerId id8 = sourceIds.at(on8->qlnLayerId);

  // The target already holds layers, at other indices.
  Doc target;
  target.StartReadingFile("t");
  target.CreateLayer(3, true, "three", nullptr, 0, 0, LayerInfoCodec);
  // This layer has the same ids as the source's layer 8 but is hidden and named differently, so
  // the attach has to join the two and keep the target's settings.
  target.CreateLayer(8, false, "eight there", nullptr, 0, 2, LayerInfoCodec);

  EXPECT_FALSE(source.AttachToInterface(nullptr, 0));
  EXPECT_EQ(source.GetNumEntities(VORNEntityCategoryMain), 1);
  ASSERT_TRUE(source.AttachToInterface(&target, 0));

  EXPECT_EQ(source.GetNumEntities(VORNEntityCategoryMain), 0);
  EXPECT_EQ(source.GetNumLayers(0), 0);
  EXPECT_EQ(source.GetNumEntities(VORNEntityCategoryMarkup), 1);
  ASSERT_EQ(target.GetNumEntities(VORNEntityCategoryMain), 1);

  auto targetIds = LayerIds(target);
  ASSERT_TRUE(targetIds.count(on7->qlnLayerId));
  ASSERT_TRUE(targetIds.count(on8->qlnLayerId));
  EXPECT_EQ(targetIds.at(on7->qlnLayerId), id7);
  EXPECT_EQ(targetIds.at(on8->qlnLayerId), id8);
  // The existing layer keeps its name and visibility; the children layers follow the move.
  EXPECT_STREQ(target.layers.at(on8->qlnLayerId)->name, "eight there");
  // childrenLayers is expected in ascending order, and which of the two indices is smaller depends
  // on the target, hence min and max.
  const std::vector<int> expectedChildren = {std::min(on7->qlnLayerId, on8->qlnLayerId),
                                             std::max(on7->qlnLayerId, on8->qlnLayerId)};
  EXPECT_EQ(std::vector<int>(structure->childrenLayers,
                             structure->childrenLayers + structure->numChildrenLayers),
            expectedChildren);

  // Hiding the shape's layer in the target hides the shape.
  const double huge = 1e9;
  // Each rectangle counts 5 vertices. With the last argument true, shapes on hidden layers are
  // left out, which leaves only the one on layer 7; with false both count, giving 10.
  const int before = target.GetNumVerticesInsideRect(0, -huge, -huge, huge, huge, 0, true);
  EXPECT_EQ(before, 5);  // the shape on layer 8 lies on a hidden layer already
  target.SetLayerVisibility(on7->qlnLayerId, false);
  EXPECT_EQ(target.GetNumVerticesInsideRect(0, -huge, -huge, huge, huge, 0, true), 0);
  EXPECT_EQ(target.GetNumVerticesInsideRect(0, -huge, -huge, huge, huge, 0, false), 10);
}

// What a reading makes lives in the document's entity pool (the object and its coordinate
// store); what is made before or after a reading comes from the heap. Entities of the pool
// that move into another document live on there after their own document is gone.
TEST(Reading, EntitiesOfAReadingLiveInThePoolAndMoveWithAnAttach) {
  // The source is held by pointer so that it can be destroyed before the target is looked at.
  auto source = std::make_unique<Doc>();
  SVORN2DBaseEntity* before = source->Create2DEntity(BaseEntityPolygon);
  ASSERT_NE(before, nullptr);
  EXPECT_EQ(before->pooledParts, 0);
  source->StartReadingFile("s");
  auto* pooled = Rect(*source, 0, 0, 10, 10);
  EXPECT_TRUE(pooled->pooledParts & VORN_POOLED_OBJECT);
  EXPECT_TRUE(pooled->pooledParts & VORN_POOLED_XY);
  auto* structure = Structure(*source, {pooled, Rect(*source, 20, 0, 30, 5)}, "cell");
  EXPECT_TRUE(structure->pooledParts & VORN_POOLED_OBJECT);
  source->AddEntity(Library(*source, {structure}), VORNEntityCategoryMain);
  source->EndReadingFile(false);
  SVORN2DBaseEntity* after = source->Create2DEntity(BaseEntityPolygon);
  ASSERT_NE(after, nullptr);
  EXPECT_EQ(after->pooledParts, 0);
  // Neither entity was added to a list of the document, so the test deletes both itself while
  // their document still exists.
  SVORNBaseEntity* base = before;
  EXPECT_TRUE(source->DeleteBaseEntity(base));
  base = after;
  EXPECT_TRUE(source->DeleteBaseEntity(base));

  Doc target;
  ASSERT_TRUE(source->AttachToInterface(&target, 0));
  // From here on, structure and pooled are valid only because the attach handed their pool memory
  // to the target.
  source.reset();
  ASSERT_EQ(target.GetNumEntities(VORNEntityCategoryMain), 1);
  double box[4];
  ASSERT_TRUE(target.entities[0]->GetBoundingBox(box[0], box[1], box[2], box[3], 0, nullptr));
  // The box spans both rectangles: x from 0 to 30, and y up to 10 from the taller one.
  EXPECT_EQ(std::vector<double>(box, box + 4), (std::vector<double>{0, 0, 30, 10}));
  EXPECT_STREQ(structure->name, "cell");
  EXPECT_EQ(pooled->GetXYCoord(4), 10);
}

// Attaching a document to itself must be refused before anything is moved, so its one entity stays
// in the main list.
TEST(Reading, AttachNeedsAnotherDocumentOfThisLibrary) {
  Doc doc;
  doc.AddEntity(Rect(doc, 0, 0, 1, 1), VORNEntityCategoryMain);
  EXPECT_FALSE(doc.AttachToInterface(&doc, 0));
  EXPECT_EQ(doc.GetNumEntities(VORNEntityCategoryMain), 1);
}

}  // namespace
