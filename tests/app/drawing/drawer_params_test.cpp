/*
 * Pins the values that a default-made parameter set and the two view geometry records start with,
 * and checks that parameter sets are independent once copied. Each test builds its own objects and
 * reads their fields directly, so the tests share no state and need no order. A changed default
 * shows up here before it alters drawings that rely on it.
 */
#include <gtest/gtest.h>

#include "drawer_params.h"

TEST(DrawerParams, Defaults) {
  const CVORN2DDrawerParams p;
  EXPECT_EQ(p.fitScaleX, 1.0);
  EXPECT_EQ(p.fitOffsetX, 0.0);
  EXPECT_EQ(p.fitScaleY, 1.0);
  EXPECT_EQ(p.fitOffsetY, 0.0);
  EXPECT_EQ(p.unitStep, 1.0);
  EXPECT_EQ(p.unitStepMeters, 1.0);
  EXPECT_EQ(p.drawScale, 1.0);
  EXPECT_EQ(p.target, 0);
  EXPECT_EQ(p.displayMode, 2);
  EXPECT_FALSE(p.forceDrawerColour);
  EXPECT_FALSE(p.hideText);
  EXPECT_FALSE(p.ignoreTextTransformations);
  EXPECT_TRUE(p.tinyEntitiesAsDots);
  EXPECT_FALSE(p.clipToWorldRect);
  for (double v : p.worldRect) EXPECT_EQ(v, 0.0);
  EXPECT_EQ(p.pixelThreshold, 0);
  EXPECT_FALSE(p.layerFilterEnabled);
  EXPECT_TRUE(p.layerVisibility.empty());
  EXPECT_EQ(p.maxStructureDepth, 0);
  EXPECT_FALSE(p.closedPolylinesFilled);
  EXPECT_FALSE(p.useTransparency);
  // The value is set although transparency is off, so switching it on alone gives one half.
  EXPECT_EQ(p.transparencyValue, 0.5);
  EXPECT_FALSE(p.polarView);
  EXPECT_EQ(p.polarTransformation.angleRange, 0);
  EXPECT_EQ(p.polarTransformation.centerX, 0.0);
  EXPECT_EQ(p.polarTransformation.centerY, 0.0);
  EXPECT_EQ(p.polarTolerance, 0.0);
  // AND on white with a black drawer colour; every brush solid in its colour.
  EXPECT_EQ(p.rasterOperation, VORN_AND);
  EXPECT_EQ(p.neutralColour, (SVORNColour{255, 255, 255, true}));
  EXPECT_EQ(p.drawerColour, (SVORNColour{0, 0, 0, true}));
  EXPECT_EQ(p.backgroundColour, (SVORNColour{255, 255, 255, true}));
  // Each brush is compared with its own colour field, so a new default colour has to reach the
  // brush as well.
  EXPECT_EQ(p.drawerBrush, SVORNBrush::Solid(p.drawerColour));
  EXPECT_EQ(p.neutralBrush, SVORNBrush::Solid(p.neutralColour));
  EXPECT_EQ(p.backgroundBrush, SVORNBrush::Solid(p.backgroundColour));
}

// Covers the copy constructor and the assignment, since the layer map, the array and the brushes
// must all be separate in both.
TEST(DrawerParams, CopiesShareNothing) {
  CVORN2DDrawerParams source;
  source.layerVisibility[3] = true;
  CVORN2DDrawerParams copy(source);
  copy.layerVisibility[3] = false;
  copy.layerVisibility[4] = true;
  copy.drawerColour = {1, 2, 3, true};
  copy.drawerBrush.colour = {1, 2, 3, true};
  copy.worldRect[2] = 9;
  EXPECT_EQ(source.layerVisibility.size(), 1u);
  EXPECT_TRUE(source.layerVisibility[3]);
  EXPECT_EQ(source.drawerColour, (SVORNColour{0, 0, 0, true}));
  EXPECT_EQ(source.drawerBrush.colour, (SVORNColour{0, 0, 0, true}));
  EXPECT_EQ(source.worldRect[2], 0.0);
  CVORN2DDrawerParams assigned;
  assigned = copy;
  // Cleared only after the assignment: the assigned set must still hold layers 3 and 4, which
  // shows that it owns its map.
  copy.layerVisibility.clear();
  EXPECT_EQ(assigned.layerVisibility.size(), 2u);
  EXPECT_EQ(assigned.drawerColour, (SVORNColour{1, 2, 3, true}));
}

TEST(DrawerParams, GeometryRecordDefaults) {
  // The record starts with the same display mode, 2, as the parameter set.
  const SVORNViewGeometry g;
  EXPECT_EQ(g.rangeMode, 2);
  EXPECT_EQ(g.displayMode, 2);
  EXPECT_EQ(g.colourMode, 1);
  EXPECT_EQ(g.columns, 1);
  EXPECT_EQ(g.rows, 1);
  EXPECT_EQ(g.boxMinX + g.boxMinY + g.boxMaxX + g.boxMaxY, 0.0);
  const SVORNPolarViewGeometry pg;
  EXPECT_EQ(pg.polarFitScaleX, 1.0);
  EXPECT_EQ(pg.polarFitOffsetX, 0.0);
  EXPECT_EQ(pg.polarFitScaleY, 1.0);
  EXPECT_EQ(pg.polarFitOffsetY, 0.0);
  EXPECT_EQ(pg.polarTolerance, 0.0);
  EXPECT_EQ(pg.rasterChoice, 0);
}
