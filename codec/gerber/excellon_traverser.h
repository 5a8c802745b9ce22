#pragma once

// The Excellon save in two passes. CVORNExcellonTraverser walks what will be written, under the
// transformation it will be written with, and collects the drill diameters, each quantised to
// one step of the output format; the driver numbers them into tools in ascending order. The
// body then writes each drill through the Excellon record creator: a tool change when the
// diameter changes, one hit per drill. A drill is a circle (its diameter), with squares drilled
// a closed five-vertex outline whose box is square (the box side), or the circles and squares of
// a flashed aperture (CEXCELLON_Point).
//
// Both passes size a drill with the same functions below, so that every hit finds the tool the
// walk collected for it.
//
// Units: the output is metric (format 3.3, step 0.001 mm) when the document's step in metres is
// its user step's thousandth, else in inches (format 2.4, step 0.0001 inch). One document step
// is factor output steps: 1 / userUnit when the caller gave the units, 1 for a document without
// units (or units that are no positive numbers), else metersPerUnit / (output step in metres),
// exactly 1 within 1e-9. The walk sees raw document coordinates: a library is walked without
// the scale of its units.

#include <map>
#include <set>
#include <tuple>

#include "decoder_traverser.h"
#include "gerber_record.h"
#include "vorn_options.h"

class SVORN2DBaseCircle;
class SVORN2DBaseObround;
class SVORN2DBasePolygon;

// The unit, step and scale of an Excellon output.
struct SEXCELLON_OutputUnits {
  bool metric = false;
  unsigned integerDigits = 2;
  unsigned decimalDigits = 4;
  // One output step in file units (0.001 mm or 0.0001 inch).
  double precision = 0.0001;
  // Output steps per document step.
  double factor = 1.0;
};
SEXCELLON_OutputUnits ExcellonOutputUnits(SDllSaveOptions const* options);
// One output step of d decimals in file units: 10^-d as a literal (d up to 6, else 1).
double ExcellonStep(unsigned decimals);

// A circle's drill in file units: scale x 2 x radius, times the scale of t when t is given and
// not a translation.
double ExcellonCircleDrill(SVORN2DBaseCircle const& circle, double scale,
                           SVORN2DBaseTransformation const* t);
// A square pad's drill in file units (its box side under t, times scale) and the box centre;
// -1 when the outline is closed and not square. False when it is no closed five-vertex outline.
bool ExcellonSquareDrill(SVORN2DBasePolygon& polygon, double scale, SVORN2DBaseTransformation* t,
                         double& diameter, double& cx, double& cy);
// A drilled slot's drill in file units (its width, twice the smaller half axis, times scale,
// times the scale of t when t is given and not a translation) and its ends, the centres of its
// end circles (the centre twice for equal half axes), as x, y pairs in the obround's own
// coordinates, the end toward its axis point second. False for an obround that is not valid.
bool ExcellonSlotDrill(SVORN2DBaseObround& obround, double scale,
                       SVORN2DBaseTransformation const* t, double& diameter, double ends[4]);
// Quantises a positive drill to the step below (values within a tenth of a step of the next
// step count as that one): key = precision x steps. False when the drill is not finite or its
// step count leaves int.
bool ExcellonQuantiseDrill(double diameter, double precision, double& key, int& steps);

class VORN_EXPORT CVORNExcellonTraverser : public CVORNDecoderTraverser {
 public:
  CVORNExcellonTraverser(void* reportContext, CVORNBaseApplicationCallback* callback);
  ~CVORNExcellonTraverser() override;

  // The decoder traverser's walk with the walk's units set to those of the first library in
  // the list (so no library is scaled); false also when a visit below failed.
  bool Traverse(int count, SVORNBaseEntity** entities, T* t) override;
  // The library's unreferenced structures, each an entry node, under t without a unit scale.
  bool TraverseEntity_Library(SVORNTraversalResult& R, SVORN2DBaseEntity* entity, T* t) override;
  // Circles and polygons to their visits; other shapes are accepted. False for null.
  bool TraverseEntity_SimpleEntity(SVORNTraversalResult& R, SVORN2DBaseEntity* entity,
                                   T* t) override;
  // Every non-null shape of a flashed aperture under t; the AND of their visits.
  bool TraverseEntity_Aperture(SVORNTraversalResult& R, SVORN2DBaseEntity* entity, T* t) override;
  // Collects the circle's drill; false for a drill that is not finite or too large.
  virtual bool TraverseEntity_Circle(SVORNTraversalResult& R, SVORN2DBaseEntity* entity, T* t);
  // With squares drilled, collects a square pad's drill; false for an outline that is not a
  // closed five-vertex one.
  virtual bool TraverseEntity_Polygon(SVORNTraversalResult& R, SVORN2DBaseEntity* entity, T* t);

  void SetScale(double value) { scale = value; }
  void SetPrecision(double value) { precision = value; }
  void SetSquaresToDrills(bool value) { squaresToDrills = value; }
  // Numbers the collected diameters 1, 2, ... in ascending order into the map; true.
  bool CreateMapDoubleDrillDiameterToId(std::map<double, int>& map) const;
  bool CreateMapIntDrillDiameterToId(std::map<int, int>& map) const;
  std::set<double> const& GetDrillDiameters() const { return drillDiameters; }

 private:
  // Collects a drill (file units); false when it cannot be quantised. Zero or less: true.
  bool Collect(double diameter);
  // Collects the drill of a slot (an obround on a drill tool) under t.
  void CollectSlot(SVORN2DBaseEntity* entity, T const* t);
  // The walk of the base summarises a structure after its first visit, so a structure placed
  // again under another scale or rotation would lose its drills: this walk visits every
  // structure once per orientation (array elements share one) and collects what it holds.
  void CollectOrientations(SVORN2DBaseEntity* entity, T const* t, int depth);
  bool IsHidden(SVORN2DBaseEntity* entity) const;

  double scale = 1.0;
  double precision = 0.0;
  std::set<double> drillDiameters;
  std::set<int> drillDiameterSteps;
  bool squaresToDrills = false;
  bool visitFailed = false;
  std::set<std::tuple<void const*, double, double, double, double>> walkedOrientations;
};

// A flashed point: the drills of its aperture's shapes, placed by the point (and the save
// transformation in force), written through an Excellon record creator.
class CEXCELLON_Point : public CGERBER_Record {
 public:
  using CGERBER_Record::CGERBER_Record;
  ~CEXCELLON_Point() override;
  bool ReadData() override { return true; }
  // False without entity, writer or file, for a non-point or a point without exactly one
  // coordinate pair; true for a point without aperture; else the AND of the shapes' writes.
  bool WriteData(SVORN2DBaseEntity* entity, SDllSaveOptions* options) override;
};
