#pragma once

// What every record writer of the DXF codec shares: the groups of one written entity through
// a record creator on the record's writer and file, with the save's unit factor, rounding step,
// transformation and Z rule taken once from the options, and the results folded as they come.

#include <string>

#include "dxf_record.h"
#include "entity.h"
#include "vorn_options.h"

class CDXF_Out {
 public:
  // options may be null: unit 1, precision 0, no transformation, Z groups written.
  CDXF_Out(CDXF_Record const& record, SDllSaveOptions* options);

  // "  0" and the entity name of a group-0 type.
  void Name(eDXF_RECORDTYPE type) { Fold(creator.WriteRecordString(type, nullptr)); }
  void Text(eDXF_RECORDTYPE type, std::string const& text) {
    Fold(creator.WriteRecordString(type, text.c_str()));
  }
  void Int(eDXF_RECORDTYPE type, int value) { Fold(creator.WriteRecordInt(type, value)); }
  // A number as it stands with the given rounding step.
  void Real(eDXF_RECORDTYPE type, double value, double precision) {
    Fold(creator.WriteRecordDouble(type, value, precision));
  }
  // A coordinate: times the unit factor, with the save's rounding step.
  void Coord(eDXF_RECORDTYPE type, double value) { Real(type, value * u, p); }
  // A Z group unless Z values are left out: the value as a coordinate when there is one, else 0.
  void Z(eDXF_RECORDTYPE type, bool has, double z) {
    if (omitZ) return;
    if (has)
      Coord(type, z);
    else
      Real(type, 0.0, 0.0);
  }
  // Group 8: the valid name of the entity's layer.
  void Layer(SVORN2DBaseEntity const* entity);
  // A point under the transformation in force.
  void Place(double& x, double& y) const {
    if (T != nullptr) T->ApplyTransformationToPoint(x, y);
  }
  void Fold(bool result) { ok = ok && result; }

  CDXF_RecordCreator creator;
  SDllSaveOptions* options;
  double u = 1.0;
  double p = 0.0;
  SVORN2DBaseTransformation const* T = nullptr;
  // The transformation's length scale, 1 without one.
  double k = 1.0;
  bool omitZ = false;
  bool ok = true;

 private:
  // The valid name Layer wrote last and the layer it is of: the vertices of a shape repeat it.
  std::string layerName;
  int layerOfName = -1;
  bool layerNamed = false;
};

// The transformation the options hold for the writers, or null.
SVORN2DBaseTransformation const* VORNTransformationOf(SDllSaveOptions const* options);
// Copies what a temporary entity that stands for another carries of it: application layer
// index, file id, layer and colour.
void DXFCopyIdentity(SVORN2DBaseEntity& target, SVORN2DBaseEntity const& source);
