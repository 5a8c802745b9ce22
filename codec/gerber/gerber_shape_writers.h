#pragma once

// The writer records of what Gerber cannot hold itself: ellipses and elliptic arcs, obrounds
// and ovals become draw runs (their outline) or regions (filled), a point becomes the shapes of
// its flash aperture placed at it or a D03 flash of the aperture in force, and text is not
// written. None reads anything.

#include "gerber_record.h"

class SVORN2DBaseEllipse;
class SVORN2DBaseObround;
class SVORN2DBaseOval;

// Text: nothing is written; always true.
class CGERBER_Text : public CGERBER_Record {
 public:
  using CGERBER_Record::CGERBER_Record;
  ~CGERBER_Text() override;
  bool ReadData() override { return true; }
  bool WriteData(SVORN2DBaseEntity* entity, SDllSaveOptions* options) override;
};

// The three curve shapes: false with writeNativeShapes clear or for another type. A filled
// ellipse, obround or oval is a region (33, 33 and 129 vertices), any other an outline draw run
// (an elliptic arc of floor(sweep / 2pi * 31) + 2 points).
#define GERBER_SHAPE_WRITER(Class, Shape)                                          \
  class Class : public CGERBER_Record {                                            \
   public:                                                                         \
    using CGERBER_Record::CGERBER_Record;                                          \
    ~Class() override;                                                             \
    bool ReadData() override { return true; }                                      \
    bool WriteData(SVORN2DBaseEntity* entity, SDllSaveOptions* options) override;  \
    virtual bool WriteData_Polyline(Shape* shape, SDllSaveOptions* options);       \
    virtual bool WriteData_Polygon(Shape* shape, SDllSaveOptions* options);        \
  };
GERBER_SHAPE_WRITER(CGERBER_Ellipse, SVORN2DBaseEllipse)
GERBER_SHAPE_WRITER(CGERBER_Obround, SVORN2DBaseObround)
GERBER_SHAPE_WRITER(CGERBER_Oval, SVORN2DBaseOval)
#undef GERBER_SHAPE_WRITER

// A point: the shapes of its aperture under its placement (then the transformation in force),
// in the point's polarity; without an aperture a D03 flash. False with writeNativeShapes clear,
// without options, or for a point that does not hold exactly one coordinate pair.
class CGERBER_Point : public CGERBER_Record {
 public:
  using CGERBER_Record::CGERBER_Record;
  ~CGERBER_Point() override;
  bool ReadData() override { return true; }
  bool WriteData(SVORN2DBaseEntity* entity, SDllSaveOptions* options) override;
};
