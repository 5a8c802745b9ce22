#pragma once

// The element records of GDSII and the small records an element carries: the geometry
// elements BOUNDARY, PATH, BOX and NODE with LAYER, DATATYPE, XY, WIDTH, PATHTYPE, BOXTYPE,
// NODETYPE, BGNEXTN, ENDEXTN, ELFLAGS, PLEX and ENDEL; the references SREF and AREF and the
// TEXT element with STRANS, MAG, ANGLE, SNAME, COLROW, TEXTTYPE, PRESENTATION and STRING; and
// ELKEY, PROPATTR and PROPVALUE, which are read and dropped.

#include <cstdint>
#include <string>

#include "gdsii_library_records.h"
#include "gdsii_record.h"

class SVORN2DBasePolyline;

// ---- small records

class VORN_EXPORT CGDSII_Record_LAYER : public CGDSII_Record {
 public:
  using CGDSII_Record::CGDSII_Record;
  ~CGDSII_Record_LAYER() override;
  bool ReadData() override;
  using CGDSII_Record::WriteData;
  bool WriteData(SVORN2DBaseEntity* entity, SDllSaveOptions* options) override;
  // The layer to write for the entity: the file's choice (layer map, own layer, 0).
  bool GenerateLayer(SVORN2DBaseEntity* entity, SDllSaveOptions* options);

  short layer = -1;
};

// One 16-bit value: DATATYPE, BOXTYPE, PATHTYPE, NODETYPE, PROPATTR share the layout.
class VORN_EXPORT CGDSII_Record_ShortValue : public CGDSII_Record {
 public:
  CGDSII_Record_ShortValue(SGDSII_RecordInfo const& info, CGDSII_Parser* parser,
                           CGDSII_Writer* writer, CGDSII_File* file, short initial);
  ~CGDSII_Record_ShortValue() override;
  bool ReadData() override;
  // Writes the stored value as a 6-byte record of data type 2.
  bool WriteValue();

  short value;
};

class VORN_EXPORT CGDSII_Record_DATATYPE : public CGDSII_Record_ShortValue {
 public:
  CGDSII_Record_DATATYPE(SGDSII_RecordInfo const& info, CGDSII_Parser* parser,
                         CGDSII_Writer* writer, CGDSII_File* file);
  ~CGDSII_Record_DATATYPE() override;
  // The data type of a polygon or polyline, else 0; always written.
  bool WriteData(SVORN2DBaseEntity* entity, SDllSaveOptions* options) override;
  // The value written for the entity.
  static short ValueFor(SVORN2DBaseEntity* entity);
  bool WriteData(SDllSaveOptions* options) override;
};

class VORN_EXPORT CGDSII_Record_BOXTYPE : public CGDSII_Record_ShortValue {
 public:
  CGDSII_Record_BOXTYPE(SGDSII_RecordInfo const& info, CGDSII_Parser* parser,
                        CGDSII_Writer* writer, CGDSII_File* file);
  ~CGDSII_Record_BOXTYPE() override;
  // The data type of a polygon, else 0; always written.
  bool WriteData(SVORN2DBaseEntity* entity, SDllSaveOptions* options) override;
  bool WriteData(SDllSaveOptions* options) override;
};

class VORN_EXPORT CGDSII_Record_PATHTYPE : public CGDSII_Record_ShortValue {
 public:
  CGDSII_Record_PATHTYPE(SGDSII_RecordInfo const& info, CGDSII_Parser* parser,
                         CGDSII_Writer* writer, CGDSII_File* file);
  ~CGDSII_Record_PATHTYPE() override;
  using CGDSII_Record::WriteData;
  // From the end-type bits of a polyline's attribute word (0 for other entities): none gives
  // no record, or path type 1 with gdsiiRoundPathEnds; 0x1 gives 0 (1 with gdsiiRoundPathEnds),
  // 0x2 gives 1, 0x4 gives 2, 0x8 gives 4, the first bit found in this order.
  bool WriteData(SVORN2DBaseEntity* entity, SDllSaveOptions* options) override;

  // The path type to write for an attribute word, or -1 for none.
  static short PathTypeFor(unsigned short attribute, bool roundEnds);
};

class VORN_EXPORT CGDSII_Record_NODETYPE : public CGDSII_Record_ShortValue {
 public:
  CGDSII_Record_NODETYPE(SGDSII_RecordInfo const& info, CGDSII_Parser* parser,
                         CGDSII_Writer* writer, CGDSII_File* file);
  ~CGDSII_Record_NODETYPE() override;
};

class VORN_EXPORT CGDSII_Record_PROPATTR : public CGDSII_Record_ShortValue {
 public:
  CGDSII_Record_PROPATTR(SGDSII_RecordInfo const& info, CGDSII_Parser* parser,
                         CGDSII_Writer* writer, CGDSII_File* file);
  ~CGDSII_Record_PROPATTR() override;
};

// One 32-bit value: WIDTH, BGNEXTN, ENDEXTN.
class VORN_EXPORT CGDSII_Record_IntValue : public CGDSII_Record {
 public:
  using CGDSII_Record::CGDSII_Record;
  ~CGDSII_Record_IntValue() override;
  bool ReadData() override;
  // Converts v by the output-number rules and writes it as an 8-byte record of data type 3;
  // a result of 0 writes nothing and succeeds, a value that does not convert fails.
  bool WriteConverted(double v, SDllSaveOptions* options);

  int value = 0;
};

class VORN_EXPORT CGDSII_Record_WIDTH : public CGDSII_Record_IntValue {
 public:
  using CGDSII_Record_IntValue::CGDSII_Record_IntValue;
  ~CGDSII_Record_WIDTH() override;
  using CGDSII_Record::WriteData;
  bool WriteData(SVORN2DBaseEntity* entity, SDllSaveOptions* options) override;
};

class VORN_EXPORT CGDSII_Record_BGNEXTN : public CGDSII_Record_IntValue {
 public:
  using CGDSII_Record_IntValue::CGDSII_Record_IntValue;
  ~CGDSII_Record_BGNEXTN() override;
  using CGDSII_Record::WriteData;
  bool WriteData(SVORN2DBaseEntity* entity, SDllSaveOptions* options) override;
};

class VORN_EXPORT CGDSII_Record_ENDEXTN : public CGDSII_Record_IntValue {
 public:
  using CGDSII_Record_IntValue::CGDSII_Record_IntValue;
  ~CGDSII_Record_ENDEXTN() override;
  using CGDSII_Record::WriteData;
  bool WriteData(SVORN2DBaseEntity* entity, SDllSaveOptions* options) override;
};

class VORN_EXPORT CGDSII_Record_XY : public CGDSII_Record {
 public:
  using CGDSII_Record::CGDSII_Record;
  ~CGDSII_Record_XY() override;
  // 2 x ((length - 4) / 8) values, so a payload that is not a multiple of 8 never reads into
  // the next record.
  bool ReadData() override;
  using CGDSII_Record::WriteData;
  // Every coordinate of the entity; above 4096 points code 8 is reported and the record is
  // written all the same.
  bool WriteData(SVORN2DBaseEntity* entity, SDllSaveOptions* options) override;
  // count points of the entity from point first, converted by the output-number rules; false
  // and nothing written for more than 8191 points or an empty range.
  bool WritePoints(SVORN2DBaseEntity* entity, SDllSaveOptions* options, int first, int count);
  bool GetXYCoords(int& count, int*& values);
  // Makes this record, the XY record that follows earlier directly in one element, hold the
  // points of both, earlier's first; earlier is left empty. The joined list grows by doubling,
  // so an element of many records is joined in linear time. Above kMaxJoinedValues values, or
  // when memory runs out, neither this record nor the XY records after it hold points: the
  // element is lost whole, never cut short.
  void Continue(CGDSII_Record_XY& earlier);
  // Tests: the most values joined, from now on and on every thread (0: kMaxJoinedValues).
  static void SetJoinLimitForTests(int values);

  // Values of up to this many are kept in the record itself.
  static constexpr int kInlineValues = 32;
  // The most values the XY records of one element may hold together: 2^24 points.
  static constexpr int kMaxJoinedValues = 1 << 25;

  int numValues = 0;
  // Set while the next record of the element may continue the point list.
  bool joinable = true;
  // Set when a join failed: the element's points are lost, and so are those of the XY records
  // that follow.
  bool joinFailed = false;
  // The capacity of a joined list is 2^joinedCapacityLog2 values; 0 for any other list.
  unsigned char joinedCapacityLog2 = 0;
  int* values = nullptr;  // inlineValues or an owned array
  int inlineValues[kInlineValues];
};

class VORN_EXPORT CGDSII_Record_ELFLAGS : public CGDSII_Record {
 public:
  using CGDSII_Record::CGDSII_Record;
  ~CGDSII_Record_ELFLAGS() override;
  bool ReadData() override;
  unsigned char GetBitFlag(int index) const;

  unsigned char flags[2] = {0, 0};
};

class VORN_EXPORT CGDSII_Record_ENDEL : public CGDSII_Record {
 public:
  using CGDSII_Record::CGDSII_Record;
  ~CGDSII_Record_ENDEL() override;
  bool ReadData() override;
  bool WriteData(SVORN2DBaseEntity* entity, SDllSaveOptions* options) override;
  // 00 04 11 00.
  bool WriteData(SDllSaveOptions* options) override;
};

GDSII_NO_PAYLOAD_RECORD(NODE);
GDSII_NO_PAYLOAD_RECORD(PLEX);
GDSII_NO_PAYLOAD_RECORD(ELKEY);

class VORN_EXPORT CGDSII_Record_PROPVALUE : public CGDSII_Record_NoPayload {
 public:
  using CGDSII_Record_NoPayload::CGDSII_Record_NoPayload;
  std::string text;
};

// ---- geometry elements

class VORN_EXPORT CGDSII_Record_BOUNDARY : public CGDSII_Record, public CGDSII_Element {
 public:
  using CGDSII_Record::CGDSII_Record;
  ~CGDSII_Record_BOUNDARY() override;
  bool ReadData() override;
  using CGDSII_Record::WriteData;
  // BOUNDARY, LAYER, DATATYPE, XY, ENDEL. More than 8191 points: code 8, and the polygon is
  // written as several boundaries that fit (WritePieces).
  bool WriteData(SVORN2DBaseEntity* entity, SDllSaveOptions* options) override;
  // The polygon cut by GDSIICutPolygon into pieces of at most 4094 points, each written as a
  // BOUNDARY of the entity's layer and datatype with its closing point (an XY record shorter
  // than 32768 bytes); the pieces' union is the polygon. False when a number does not convert
  // or the cutting fails (nothing written then).
  bool WritePieces(SVORN2DBaseEntity* entity, SDllSaveOptions* options);
  bool IsParentType() override;
  bool AddChild(CGDSII_Record* child) override;
  bool RemoveChild(CGDSII_Record* child, bool deleteIt) override;
  bool IsLastChild(CGDSII_Record* child) override;
  // A polygon when the last point repeats the first, else a polyline of subtype 2; null with
  // fewer than two points.
  SVORN2DBaseEntity* CreateBaseEntity() override;

  CGDSII_Record_DATATYPE* datatypeRecord = nullptr;
};

class VORN_EXPORT CGDSII_Record_BOX : public CGDSII_Record, public CGDSII_Element {
 public:
  using CGDSII_Record::CGDSII_Record;
  ~CGDSII_Record_BOX() override;
  bool ReadData() override;
  using CGDSII_Record::WriteData;
  // BOX, LAYER, BOXTYPE, XY, ENDEL. More than 8191 points: code 8, nothing written, false.
  bool WriteData(SVORN2DBaseEntity* entity, SDllSaveOptions* options) override;
  bool IsParentType() override;
  bool AddChild(CGDSII_Record* child) override;
  bool RemoveChild(CGDSII_Record* child, bool deleteIt) override;
  bool IsLastChild(CGDSII_Record* child) override;
  // A polygon of subtype 1 keeping BOXTYPE as its data type, filed under its layer alone.
  SVORN2DBaseEntity* CreateBaseEntity() override;

  CGDSII_Record_BOXTYPE* boxtypeRecord = nullptr;
};

class VORN_EXPORT CGDSII_Record_PATH : public CGDSII_Record, public CGDSII_Element {
 public:
  static constexpr int kMaxPointsPerRecord = 8191;

  using CGDSII_Record::CGDSII_Record;
  ~CGDSII_Record_PATH() override;
  bool ReadData() override;
  using CGDSII_Record::WriteData;
  // PATH, LAYER, DATATYPE, PATHTYPE, WIDTH, BGNEXTN, ENDEXTN, XY, ENDEL. Bulged polylines are
  // written as their approximation or disc outline; more than 8191 points are written as
  // consecutive paths that share their end points, code 8 reported once.
  bool WriteData(SVORN2DBaseEntity* entity, SDllSaveOptions* options) override;
  bool IsParentType() override;
  bool AddChild(CGDSII_Record* child) override;
  bool RemoveChild(CGDSII_Record* child, bool deleteIt) override;
  bool IsLastChild(CGDSII_Record* child) override;
  SVORN2DBaseEntity* CreateBaseEntity() override;
  // The straight-segment approximation, or the outline of a disc.
  virtual bool WriteData_PolylineWithBulges(SVORN2DBasePolyline* polyline,
                                            SDllSaveOptions* options);
  virtual bool WriteData_PolylineWithBulges_Outline(SVORN2DBasePolyline* polyline,
                                                    SDllSaveOptions* options);

  CGDSII_Record_DATATYPE* datatypeRecord = nullptr;
  CGDSII_Record_PATHTYPE* pathtypeRecord = nullptr;
  CGDSII_Record_WIDTH* widthRecord = nullptr;
  CGDSII_Record_BGNEXTN* bgnextnRecord = nullptr;
  CGDSII_Record_ENDEXTN* endextnRecord = nullptr;

 private:
  // One PATH element for points first .. first + count - 1; the extensions only where asked.
  bool WritePiece(SVORN2DBaseEntity* entity, SDllSaveOptions* options, int first, int count,
                  bool withBegin, bool withEnd);
};

// ---- references and text

class VORN_EXPORT CGDSII_Record_SNAME : public CGDSII_Record {
 public:
  using CGDSII_Record::CGDSII_Record;
  ~CGDSII_Record_SNAME() override;
  bool ReadData() override;
  using CGDSII_Record::WriteData;
  // The reference's name, or the name of the structure it refers to (generated when it has
  // none); false without either.
  bool WriteData(SVORN2DBaseEntity* entity, SDllSaveOptions* options) override;

  std::string name;
};

class VORN_EXPORT CGDSII_Record_STRING : public CGDSII_Record {
 public:
  using CGDSII_Record::CGDSII_Record;
  ~CGDSII_Record_STRING() override;
  bool ReadData() override;
  using CGDSII_Record::WriteData;
  bool WriteData(SVORN2DBaseEntity* entity, SDllSaveOptions* options) override;

  std::string text;
};

class VORN_EXPORT CGDSII_Record_COLROW : public CGDSII_Record {
 public:
  static constexpr int kMaxCount = 32767;

  using CGDSII_Record::CGDSII_Record;
  ~CGDSII_Record_COLROW() override;
  bool ReadData() override;
  using CGDSII_Record::WriteData;
  // Columns and rows of an array reference; counts outside 1..32767 are refused.
  bool WriteData(SVORN2DBaseEntity* entity, SDllSaveOptions* options) override;

  short columns = 0;
  short rows = 0;
};

class VORN_EXPORT CGDSII_Record_TEXTTYPE : public CGDSII_Record_ShortValue {
 public:
  CGDSII_Record_TEXTTYPE(SGDSII_RecordInfo const& info, CGDSII_Parser* parser,
                         CGDSII_Writer* writer, CGDSII_File* file);
  ~CGDSII_Record_TEXTTYPE() override;
  // The datatype of the layer the entity is filed on (a TEXT read from GDSII is filed under its
  // text type, as a BOUNDARY under its DATATYPE), 0 without one.
  bool WriteData(SVORN2DBaseEntity* entity, SDllSaveOptions* options) override;
  bool WriteData(SDllSaveOptions* options) override;
};

class VORN_EXPORT CGDSII_Record_PRESENTATION : public CGDSII_Record {
 public:
  using CGDSII_Record::CGDSII_Record;
  ~CGDSII_Record_PRESENTATION() override;
  bool ReadData() override;
  // Font and justification of a text; nothing for font 0 at the top left.
  bool WriteData(SVORN2DBaseEntity* entity, SDllSaveOptions* options) override;
  bool WriteData(SDllSaveOptions* options) override;
  unsigned char GetTextPresentation(int index) const;

  unsigned char bits[2] = {0, 0};
};

class VORN_EXPORT CGDSII_Record_MAG : public CGDSII_Record {
 public:
  using CGDSII_Record::CGDSII_Record;
  ~CGDSII_Record_MAG() override;
  bool ReadData() override;
  using CGDSII_Record::WriteData;
  // A text's size times the output scale, a reference's scale; exactly 0 or 1 writes nothing.
  bool WriteData(SVORN2DBaseEntity* entity, SDllSaveOptions* options) override;

  double magnification = 1.0;
};

class VORN_EXPORT CGDSII_Record_ANGLE : public CGDSII_Record {
 public:
  using CGDSII_Record::CGDSII_Record;
  ~CGDSII_Record_ANGLE() override;
  bool ReadData() override;
  using CGDSII_Record::WriteData;
  // The angle of a text or reference in degrees; exactly 0 writes nothing.
  bool WriteData(SVORN2DBaseEntity* entity, SDllSaveOptions* options) override;
  // An angle given in radians, converted to degrees; exactly 0 writes nothing.
  bool WriteRadians(double radians);

  double degrees = 0.0;
};

class VORN_EXPORT CGDSII_Record_STRANS : public CGDSII_Record {
 public:
  using CGDSII_Record::CGDSII_Record;
  ~CGDSII_Record_STRANS() override;
  bool ReadData() override;
  using CGDSII_Record::WriteData;
  // The flags of a text or reference, then MAG and ANGLE. A mirror about the y-axis is written
  // as a reflection about the x-axis and a half turn, computed here: the entity is not changed.
  bool WriteData(SVORN2DBaseEntity* entity, SDllSaveOptions* options) override;
  bool IsParentType() override;
  bool AddChild(CGDSII_Record* child) override;
  bool RemoveChild(CGDSII_Record* child, bool deleteIt) override;
  // Every record that is neither MAG nor ANGLE.
  bool IsLastChild(CGDSII_Record* child) override;
  unsigned char GetBitFlag(int index) const;

  // The flag word of the bits, the scale and the angle in radians.
  uint16_t FlagWord() const;
  bool HasMagnification() const { return magRecord != nullptr; }
  double Magnification() const;
  bool HasAngle() const { return angleRecord != nullptr; }
  double AngleRadians() const;

  unsigned char bits[2] = {0, 0};
  CGDSII_Record_MAG* magRecord = nullptr;
  CGDSII_Record_ANGLE* angleRecord = nullptr;
};

class VORN_EXPORT CGDSII_Record_SREF : public CGDSII_Record, public CGDSII_Element {
 public:
  using CGDSII_Record::CGDSII_Record;
  ~CGDSII_Record_SREF() override;
  bool ReadData() override;
  using CGDSII_Record::WriteData;
  // SREF, SNAME, STRANS, XY, ENDEL. Nothing for a reference without a structure or name, or
  // whose structure is not written.
  bool WriteData(SVORN2DBaseEntity* entity, SDllSaveOptions* options) override;
  bool IsParentType() override;
  bool AddChild(CGDSII_Record* child) override;
  bool RemoveChild(CGDSII_Record* child, bool deleteIt) override;
  bool IsLastChild(CGDSII_Record* child) override;
  SVORN2DBaseEntity* CreateBaseEntity() override;
  char const* GetSName() const;

  CGDSII_Record_SNAME* snameRecord = nullptr;
  CGDSII_Record_STRANS* stransRecord = nullptr;
};

class VORN_EXPORT CGDSII_Record_AREF : public CGDSII_Record, public CGDSII_Element {
 public:
  using CGDSII_Record::CGDSII_Record;
  ~CGDSII_Record_AREF() override;
  bool ReadData() override;
  using CGDSII_Record::WriteData;
  // AREF, SNAME, STRANS, COLROW, XY, ENDEL, under the same rules as SREF.
  bool WriteData(SVORN2DBaseEntity* entity, SDllSaveOptions* options) override;
  bool IsParentType() override;
  bool AddChild(CGDSII_Record* child) override;
  bool RemoveChild(CGDSII_Record* child, bool deleteIt) override;
  bool IsLastChild(CGDSII_Record* child) override;
  SVORN2DBaseEntity* CreateBaseEntity() override;
  char const* GetSName() const;

  CGDSII_Record_SNAME* snameRecord = nullptr;
  CGDSII_Record_STRANS* stransRecord = nullptr;
  CGDSII_Record_COLROW* colrowRecord = nullptr;
};

class VORN_EXPORT CGDSII_Record_TEXT : public CGDSII_Record, public CGDSII_Element {
 public:
  using CGDSII_Record::CGDSII_Record;
  ~CGDSII_Record_TEXT() override;
  bool ReadData() override;
  using CGDSII_Record::WriteData;
  // TEXT, LAYER, TEXTTYPE, PRESENTATION, PATHTYPE, WIDTH, STRANS, XY, STRING, ENDEL; nothing
  // with gdsiiSkipTexts or for a text without a string.
  bool WriteData(SVORN2DBaseEntity* entity, SDllSaveOptions* options) override;
  bool IsParentType() override;
  bool AddChild(CGDSII_Record* child) override;
  bool RemoveChild(CGDSII_Record* child, bool deleteIt) override;
  bool IsLastChild(CGDSII_Record* child) override;
  SVORN2DBaseEntity* CreateBaseEntity() override;

  CGDSII_Record_TEXTTYPE* texttypeRecord = nullptr;
  CGDSII_Record_PRESENTATION* presentationRecord = nullptr;
  CGDSII_Record_PATHTYPE* pathtypeRecord = nullptr;
  CGDSII_Record_WIDTH* widthRecord = nullptr;
  CGDSII_Record_STRANS* stransRecord = nullptr;
  CGDSII_Record_STRING* stringRecord = nullptr;
};
