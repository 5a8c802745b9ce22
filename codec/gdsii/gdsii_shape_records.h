#pragma once

// Writing of the shapes GDSII has no element for. Each pseudo-record turns its entity into a
// temporary polyline, polygon or entity reference, a local object never seen by the document,
// and writes that as an ordinary PATH, BOUNDARY or SREF through a record creator. No reader
// makes these records.

#include "gdsii_record.h"

class SVORN2DBaseCircle;
class SVORN2DBaseEllipse;
class SVORN2DBaseObround;
class SVORN2DBaseOval;

// The base of the pseudo-records: reading reads nothing; the element base's children are never
// filled, since no reader makes these records.
class VORN_EXPORT CGDSII_ShapeRecord : public CGDSII_Record, public CGDSII_Element {
 public:
  // The most points a curve is written with: the XY record of one element holds no more.
  static constexpr int kMaxCurvePoints = 8191;

  using CGDSII_Record::CGDSII_Record;
  ~CGDSII_ShapeRecord() override;
  bool ReadData() override;
  using CGDSII_Record::WriteData;

 protected:
  // Whether the options give an angular step: approximateArcs set and arcAngleStep above 0.
  static bool StepGiven(SDllSaveOptions const* options);
  // Points of an arc, ellipse or elliptic arc of sweep sigma (reduced into (0, 2 pi]):
  // floor(sigma / step) + 2 with a step, else floor(sigma / 2 pi x 31) + 2. -1 when it cannot
  // be computed.
  static int SweepPointCount(double sigma, SDllSaveOptions const* options);
  // Refuses counts above kMaxCurvePoints (code 8 reported once for the source) and below 2.
  bool AcceptPointCount(int count, SVORN2DBaseEntity* source, SDllSaveOptions* options);
  // Writes the temporary entity through a creator of this record's writer and file, with
  // reports that name it going out under the source entity.
  bool WriteTemporary(SVORN2DBaseEntity& temporary, SVORN2DBaseEntity* source,
                      SDllSaveOptions* options);
};

class VORN_EXPORT CGDSII_Record_Aperture : public CGDSII_ShapeRecord {
 public:
  using CGDSII_ShapeRecord::CGDSII_ShapeRecord;
  ~CGDSII_Record_Aperture() override;
  using CGDSII_Record::WriteData;
  // Every shape of the aperture in turn, as its own element.
  bool WriteData(SVORN2DBaseEntity* entity, SDllSaveOptions* options) override;
};

class VORN_EXPORT CGDSII_Record_Arc : public CGDSII_ShapeRecord {
 public:
  using CGDSII_ShapeRecord::CGDSII_ShapeRecord;
  ~CGDSII_Record_Arc() override;
  using CGDSII_Record::WriteData;
  // A PATH along the arc with the arc's pen width.
  bool WriteData(SVORN2DBaseEntity* entity, SDllSaveOptions* options) override;
};

class VORN_EXPORT CGDSII_Record_Circle : public CGDSII_ShapeRecord {
 public:
  using CGDSII_ShapeRecord::CGDSII_ShapeRecord;
  ~CGDSII_Record_Circle() override;
  using CGDSII_Record::WriteData;
  // A PATH with a pen width, a BOUNDARY without one.
  bool WriteData(SVORN2DBaseEntity* entity, SDllSaveOptions* options) override;
  virtual bool WriteDataPolyline(SVORN2DBaseCircle* circle, SDllSaveOptions* options);
  virtual bool WriteDataPolygon(SVORN2DBaseCircle* circle, SDllSaveOptions* options);

 private:
  // Points of the closed outline; -1 when it cannot be computed.
  static int PointCount(SDllSaveOptions const* options);
};

class VORN_EXPORT CGDSII_Record_Ellipse : public CGDSII_ShapeRecord {
 public:
  using CGDSII_ShapeRecord::CGDSII_ShapeRecord;
  ~CGDSII_Record_Ellipse() override;
  using CGDSII_Record::WriteData;
  // A BOUNDARY for a whole ellipse, a PATH for an elliptic arc.
  bool WriteData(SVORN2DBaseEntity* entity, SDllSaveOptions* options) override;
  virtual bool WriteDataPolyline(SVORN2DBaseEllipse* ellipse, SDllSaveOptions* options);
  virtual bool WriteDataPolygon(SVORN2DBaseEllipse* ellipse, SDllSaveOptions* options);
};

class VORN_EXPORT CGDSII_Record_Obround : public CGDSII_ShapeRecord {
 public:
  static constexpr int kPoints = 33;

  using CGDSII_ShapeRecord::CGDSII_ShapeRecord;
  ~CGDSII_Record_Obround() override;
  using CGDSII_Record::WriteData;
  // A BOUNDARY when filled, else a PATH; 33 points.
  bool WriteData(SVORN2DBaseEntity* entity, SDllSaveOptions* options) override;
  virtual bool WriteData_Polyline(SVORN2DBaseObround* obround, SDllSaveOptions* options);
  virtual bool WriteData_Polygon(SVORN2DBaseObround* obround, SDllSaveOptions* options);
};

class VORN_EXPORT CGDSII_Record_Oval : public CGDSII_ShapeRecord {
 public:
  static constexpr int kPoints = 129;

  using CGDSII_ShapeRecord::CGDSII_ShapeRecord;
  ~CGDSII_Record_Oval() override;
  using CGDSII_Record::WriteData;
  // A BOUNDARY when filled, else a PATH; 129 points.
  bool WriteData(SVORN2DBaseEntity* entity, SDllSaveOptions* options) override;
  virtual bool WriteData_Polyline(SVORN2DBaseOval* oval, SDllSaveOptions* options);
  virtual bool WriteData_Polygon(SVORN2DBaseOval* oval, SDllSaveOptions* options);
};

class VORN_EXPORT CGDSII_Record_Point : public CGDSII_ShapeRecord {
 public:
  using CGDSII_ShapeRecord::CGDSII_ShapeRecord;
  ~CGDSII_Record_Point() override;
  using CGDSII_Record::WriteData;
  // A flash becomes an SREF naming its aperture; a plain point writes nothing.
  bool WriteData(SVORN2DBaseEntity* entity, SDllSaveOptions* options) override;
};
