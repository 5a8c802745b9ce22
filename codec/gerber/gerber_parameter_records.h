#pragma once

// The two-letter parameters of RS-274X. Each record reads its words and changes the file
// object's state while it reads; only the aperture definition and the aperture macro register
// something (their aperture or macro), and neither makes an entity of its own.

#include <string>

#include "gerber_record.h"

class CGERBER_Aperture_Base;
class CGERBER_ApertureMacroData;

// AD: a D code and its aperture. Pushed as a parent and closed by the very next record.
class CGERBER_Record_ApertureDefinition : public CGERBER_Record {
 public:
  using CGERBER_Record::CGERBER_Record;
  ~CGERBER_Record_ApertureDefinition() override;
  bool ReadData() override;
  bool IsParentType() override { return true; }
  bool IsLastChild(CGERBER_Record*) override { return true; }
  // Registers the aperture with the file object while the record still owns it; null.
  SVORN2DBaseEntity* CreateBaseEntity() override;
  // As the default-aperture record: the round aperture D10 (the options' size when asked for
  // and positive, else one of 10^-max(d, 4) file units), then "G54D10*" and "G01*".
  bool WriteData(SVORN2DBaseEntity* entity, SDllSaveOptions* options) override;

  int apertureCode = -1;
  bool ownsAperture = true;
  CGERBER_Aperture_Base* aperture = nullptr;
};

// AM: an aperture macro. Its macro data (made with the record) reads the body; the body's
// blocks make no records.
class CGERBER_Record_ApertureMacro : public CGERBER_Record {
 public:
  CGERBER_Record_ApertureMacro(SGERBER_RecordInfo const& info, CGERBER_Parser* parser,
                               CGERBER_Writer* writer, CGERBER_File* file);
  ~CGERBER_Record_ApertureMacro() override;
  bool ReadData() override;
  bool IsParentType() override { return true; }
  bool IsLastChild(CGERBER_Record*) override { return true; }
  SVORN2DBaseEntity* CreateBaseEntity() override;

  bool ownsMacroData = true;
  CGERBER_ApertureMacroData* macroData = nullptr;
};

// The parameter records without entities: a destructor, ReadData and the words they keep.
#define GERBER_PARAMETER_RECORD(Class, ...)     \
  class Class : public CGERBER_Record {         \
   public:                                      \
    using CGERBER_Record::CGERBER_Record;       \
    ~Class() override;                          \
    bool ReadData() override;                   \
    __VA_ARGS__                                 \
  };

GERBER_PARAMETER_RECORD(CGERBER_Record_AxisSelect)
GERBER_PARAMETER_RECORD(CGERBER_Record_FormatStatement,
  unsigned xIntegerDigits = 0, xDecimalDigits = 0, yIntegerDigits = 0, yDecimalDigits = 0;
  int sequenceDigits = -1, gCodeDigits = -1, dCodeDigits = -1, mCodeDigits = -1;
  // "%FSLAX<i><d>Y<i><d>*%"; chooses the output's digits and scale (gerber_head_writers.cpp).
  bool WriteData(SVORN2DBaseEntity* entity, SDllSaveOptions* options) override;)
GERBER_PARAMETER_RECORD(CGERBER_Record_IncludeFile,
  std::string name;)  // the named file is never opened
GERBER_PARAMETER_RECORD(CGERBER_Record_ImageJustify,
  bool justifyA = true, justifyB = true;
  double offsetA = 0, offsetB = 0;)
GERBER_PARAMETER_RECORD(CGERBER_Record_ImageName,
  std::string name;)
GERBER_PARAMETER_RECORD(CGERBER_Record_ImageOffset,
  double offsetA = 0, offsetB = 0;)
GERBER_PARAMETER_RECORD(CGERBER_Record_ImagePolarity)
GERBER_PARAMETER_RECORD(CGERBER_Record_ImageRotation,
  double rotation = 0;)
GERBER_PARAMETER_RECORD(CGERBER_Record_Knockout)
GERBER_PARAMETER_RECORD(CGERBER_Record_LayerName,
  std::string name;
  // "%LN<name>*%" when the entity's layer is not negative and differs from the current one.
  bool WriteData(SVORN2DBaseEntity* entity, SDllSaveOptions* options) override;)
GERBER_PARAMETER_RECORD(CGERBER_Record_LayerPolarity)
GERBER_PARAMETER_RECORD(CGERBER_Record_MirrorImage,
  bool mirrorA = false, mirrorB = false;)
GERBER_PARAMETER_RECORD(CGERBER_Record_Mode,
  // "%MOMM*%" when the user unit is the millimetre, else "%MOIN*%".
  bool WriteData(SVORN2DBaseEntity* entity, SDllSaveOptions* options) override;)
GERBER_PARAMETER_RECORD(CGERBER_Record_Offset)
GERBER_PARAMETER_RECORD(CGERBER_Record_PlotFilm,
  std::string name;)
GERBER_PARAMETER_RECORD(CGERBER_Record_ScaleFactor,
  double scaleA = 1.0, scaleB = 1.0;)

#undef GERBER_PARAMETER_RECORD
