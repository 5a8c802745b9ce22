#pragma once

#include "vorn_export.h"

class Bool_Engine;
class CVORNBaseApplicationInterface;
class SVORN2DBasePolygon;

// The two classes that stand between the converter and the polygon Boolean engine. Each call
// builds one engine, arms it with the fixed settings, feeds it the polygons point by point, runs
// one operation and turns every result ring into a new closed polygon in the main list of the
// output document. Result polygons carry the defaults of a new polygon: no layer, no colour.
//
// The input arrays are borrowed and typed as polygons, but only the coordinate store of each
// entry is read, so any 2D entity's points count as a polygon outline. Null entries and entries
// with fewer than two coordinate values are passed over.

// Unites any number of polygons.
class VORN_EXPORT PolygonsMerger {
 public:
  PolygonsMerger() = default;
  PolygonsMerger(int count, SVORN2DBasePolygon** polygons, CVORNBaseApplicationInterface* output);

  // Unites all polygons into output: 1 when the union and the reading of every result polygon
  // succeeded, else 0. Result polygons already added stay in output after a failure.
  int Merge();
  void ArmBoolEng(Bool_Engine& engine);
  void AddPolygonsToBoolEng(Bool_Engine& engine);
  // True when every result polygon was made and stored.
  bool GetPolygonsFromBoolEng(Bool_Engine& engine);

  int count = 0;
  SVORN2DBasePolygon** polygons = nullptr;
  CVORNBaseApplicationInterface* output = nullptr;
};

// Combines set A with set B by AND, OR, A minus B, B minus A or exclusive OR.
class VORN_EXPORT CVORNBooleanEngine {
 public:
  CVORNBooleanEngine() = default;
  CVORNBooleanEngine(CVORNBaseApplicationInterface* output, int countA,
                     SVORN2DBasePolygon** polygonsA, int countB, SVORN2DBasePolygon** polygonsB);
  virtual ~CVORNBooleanEngine() = default;

  // The operation is the first match of 0x10 AND, 0x20 OR, 0x40 A minus B, 0x80 B minus A,
  // 0x100 exclusive OR; AND when none is set. True when the operation and the reading of every
  // result polygon succeeded; an empty result is true.
  bool DoBoolean(unsigned long flags);
  // Always true.
  bool ArmBooleanEngine(Bool_Engine& engine);
  // Set A into group A, then set B into group B; a null array is empty. Always true.
  bool AddPolygonsToBooleanEngine(Bool_Engine& engine);
  bool GetPolygonsFromBooleanEngine(Bool_Engine& engine);

  int countA = 0;
  SVORN2DBasePolygon** polygonsA = nullptr;
  int countB = 0;
  SVORN2DBasePolygon** polygonsB = nullptr;
  CVORNBaseApplicationInterface* output = nullptr;
};
