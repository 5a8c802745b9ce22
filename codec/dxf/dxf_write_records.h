#pragma once

// The records that exist only for writing: an aperture's shapes where it is met, and the
// polygon or polyline outlines of obrounds and ovals, which DXF has no entity for.

#include "dxf_record.h"

class SVORN2DBaseObround;
class SVORN2DBaseOval;

// Writes each shape of an aperture (type 22) in place, under the transformation the options
// hold; no block and no group of its own. True for an aperture without shapes.
class VORN_EXPORT CDXF_Record_Aperture : public CDXF_Record {
 public:
  using CDXF_Record::CDXF_Record;
  bool WriteData(SVORN2DBaseEntity* entity, SDllSaveOptions* options) override;
};

// An obround (type 16) as the closed outline of 33 points: a polygon when filled, a polyline
// of width 0 when not.
class VORN_EXPORT CDXF_Record_Obround : public CDXF_Record {
 public:
  using CDXF_Record::CDXF_Record;
  bool ReadData() override { return true; }
  bool WriteData(SVORN2DBaseEntity* entity, SDllSaveOptions* options) override;
};

// An oval (type 17) the same way with 129 points.
class VORN_EXPORT CDXF_Record_Oval : public CDXF_Record {
 public:
  using CDXF_Record::CDXF_Record;
  bool ReadData() override { return true; }
  bool WriteData(SVORN2DBaseEntity* entity, SDllSaveOptions* options) override;
};
