#pragma once

// Step and repeat: '%SRX<columns>Y<rows>I<step>J<step>*%' opens a block that lasts to the next
// SR (usually the closing '%SR*%'), M00, M02 or the end of the file. The record collects the
// block's drawing and, when the library asks for its entity at the end of the file, puts it
// into a static structure "Block_used_in_Step_and_Repeat_<n>" that it hands to the library,
// and returns one array reference that places the structure in columns and rows, its first
// copy where the block was drawn. Blocks do not nest: a new SR ends the one in force. The
// aperture selected before the block stays selected inside it: drawing before the block's
// first aperture select is collected under that aperture, as after a select.
//
// Counts below 1 count as 1; large counts are kept (every walk of a document is bounded, and
// nothing here loops over the elements). A step that is not finite, or that would place an
// array point that is not finite, counts as 0.

#include <memory>
#include <string>
#include <vector>

#include "gerber_draw_records.h"
#include "gerber_record.h"

class SVORN2DBaseArrayReference;

class CGERBER_Record_StepAndRepeat : public CGERBER_Record {
 public:
  using CGERBER_Record::CGERBER_Record;
  // Hands entities still owned to the document; deletes the kept records.
  ~CGERBER_Record_StepAndRepeat() override;
  // Reads X, Y (integers), I and J (reals, file units) to the end of the block; a number that
  // cannot be read is passed over. An SR without any of them only closes.
  bool ReadData() override;
  bool IsParentType() override { return isClosing == 0; }
  // Aperture definitions and macros register at once and are kept; drawing records give their
  // entity at once; aperture selects and regions are kept.
  bool AddChild(CGERBER_Record* child) override;
  // Any SR, M00, M02 and the end of the file.
  bool IsLastChild(CGERBER_Record* candidate) override;
  // The array reference of the block (its structure goes to the library root); null for a
  // closing SR, without a file object, or when the record does not stand under the library.
  SVORN2DBaseEntity* CreateBaseEntity() override;

  virtual void RemoveAllChildren() {}
  // Turns the kept records into entities, in order.
  virtual bool ProcessRecordsVector();
  // The entity of the drawing collected under the aperture in force when the block began, if
  // any; the drawing after it goes to the block again.
  void EndInheritedAperture();

  // The writer of references (gerber_step_repeat_writer.cpp): only with referenceMode set, an
  // array or an entity reference to a structure with children, written in place once per
  // element, or as one SR block whose content is written once.
  bool WriteData(SVORN2DBaseEntity* entity, SDllSaveOptions* options) override;
  virtual bool WriteData_ArrayReference(SVORN2DBaseEntity* entity, SDllSaveOptions* options);
  virtual bool WriteData_EntityReference(SVORN2DBaseEntity* entity, SDllSaveOptions* options);
  virtual bool WriteData_ArrayReference_WithSR(SVORN2DBaseArrayReference* array,
                                               SDllSaveOptions* options);
  // A length in document steps as decimal file units with the decimals of the format written:
  // "1.2345" for 12345 at four decimals, the integer alone at none. Empty without a file
  // object, or when the value is not finite or its steps leave int32_t.
  std::string CreateCoordinateString(double value);

  int repeatX = 0, repeatY = 0;
  double stepI = 0.0, stepJ = 0.0;
  int isClosing = 0;
  std::vector<CGERBER_Record*> childRecords;
  bool ownsEntities = true;
  std::vector<SVORN2DBaseEntity*> entities;

 private:
  // An aperture select of the code in force, standing for it until the block's own select.
  std::unique_ptr<CGERBER_Record_Dnn_ApertureDefinedByAD> inheritedAperture;
  bool ownSelectSeen = false;
};
