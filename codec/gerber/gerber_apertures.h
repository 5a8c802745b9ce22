#pragma once

// The apertures of AD definitions: the four standard shapes (circle C, rectangle R, oval O,
// regular polygon P, each with an optional round hole) and the macro aperture, which keeps the
// macro's name and modifiers and lets the macro build its entity. Lengths are read in file
// units and scaled to coordinate steps (10^decimal digits of the format in force when the
// entity is made).

#include <string>
#include <vector>

#include "gerber_macro_data.h"
#include "gerber_types.h"

class CGERBER_Aperture_Macro;
class CGERBER_File;
class CGERBER_Parser;
class SVORN2DBaseAperture;
class SVORN2DBaseEntity;

class CGERBER_Aperture_Base {
 public:
  CGERBER_Aperture_Base(CGERBER_Parser* parser, CGERBER_File* file, eGERBER_APERTURETYPE type);
  virtual ~CGERBER_Aperture_Base();
  CGERBER_Aperture_Base(CGERBER_Aperture_Base const&) = delete;
  CGERBER_Aperture_Base& operator=(CGERBER_Aperture_Base const&) = delete;

  // Reads the modifiers from the parser's cursor and refines the kind.
  virtual bool ReadData() { return false; }
  // A new aperture entity (owned by the caller), or null.
  virtual SVORN2DBaseAperture* CreateBaseEntity(int /*code*/) { return nullptr; }
  // Gives the entity its hole when exactly one hole dimension was given; false for null.
  virtual bool AddHole(SVORN2DBaseAperture* aperture, double holeSizeX, double holeSizeY);
  eGERBER_APERTURETYPE GetApertureType() const { return apertureType; }

 protected:
  // "X" then a number: the number; false (the character consumed) otherwise.
  bool ReadNextModifier(double& value);
  // 10^xDec and 10^yDec of the format in force; false when all four counts are 0.
  bool GetScales(double& sx, double& sy) const;
  // An aperture entity holding the one shape, with its hole; null (everything deleted) when
  // the shape is null or the entity cannot be made.
  SVORN2DBaseAperture* WrapShape(SVORN2DBaseEntity* shape, double holeSizeX, double holeSizeY);

  CGERBER_Parser* parser;
  CGERBER_File* file;
  eGERBER_APERTURETYPE apertureType;
};

class CGERBER_Aperture_Circle : public CGERBER_Aperture_Base {
 public:
  CGERBER_Aperture_Circle(CGERBER_Parser* parser, CGERBER_File* file);
  ~CGERBER_Aperture_Circle() override;
  bool ReadData() override;
  SVORN2DBaseAperture* CreateBaseEntity(int code) override;

  double diameter = 0, holeSizeX = 0, holeSizeY = 0;

 private:
  void InitializeVariables();
};

class CGERBER_Aperture_Rectangle : public CGERBER_Aperture_Base {
 public:
  CGERBER_Aperture_Rectangle(CGERBER_Parser* parser, CGERBER_File* file);
  ~CGERBER_Aperture_Rectangle() override;
  bool ReadData() override;
  SVORN2DBaseAperture* CreateBaseEntity(int code) override;

  double sizeX = 0, sizeY = 0, holeSizeX = 0, holeSizeY = 0;

 private:
  void InitializeVariables();
};

class CGERBER_Aperture_Oval : public CGERBER_Aperture_Base {
 public:
  CGERBER_Aperture_Oval(CGERBER_Parser* parser, CGERBER_File* file);
  ~CGERBER_Aperture_Oval() override;
  bool ReadData() override;
  SVORN2DBaseAperture* CreateBaseEntity(int code) override;
  // The three shapes an oval aperture may become (the load options choose).
  virtual SVORN2DBaseAperture* CreateBaseEntity_Ellipse();
  virtual SVORN2DBaseAperture* CreateBaseEntity_Obround();
  virtual SVORN2DBaseAperture* CreateBaseEntity_Oval();

  double sizeX = 0, sizeY = 0, holeSizeX = 0, holeSizeY = 0;

 private:
  void InitializeVariables();
  // The half axes in steps; false unless both sizes are positive and finite and the format is
  // known.
  bool GetHalfAxes(double& halfX, double& halfY) const;
};

class CGERBER_Aperture_RegularPolygon : public CGERBER_Aperture_Base {
 public:
  // The most vertices a polygon aperture may have.
  static constexpr int kMaxVertices = 1000;

  CGERBER_Aperture_RegularPolygon(CGERBER_Parser* parser, CGERBER_File* file);
  ~CGERBER_Aperture_RegularPolygon() override;
  bool ReadData() override;
  SVORN2DBaseAperture* CreateBaseEntity(int code) override;

  double outerDiameter = 0;
  int numVertices = 0;
  double rotation = 0;  // degrees
  double holeSizeX = 0, holeSizeY = 0;

 private:
  void InitializeVariables();
};

class CGERBER_Aperture_Macro : public CGERBER_Aperture_Base {
 public:
  CGERBER_Aperture_Macro(CGERBER_Parser* parser, CGERBER_File* file);
  ~CGERBER_Aperture_Macro() override;
  // The name from two characters before the cursor, then the modifiers after ",".
  bool ReadData() override;
  // The macro's instance for the code; null when the macro is unknown.
  SVORN2DBaseAperture* CreateBaseEntity(int code) override;

  std::string macroName;
  std::vector<double> parameters;

 private:
  void InitializeVariables();
};
