#pragma once

#include "vorn_export.h"

class CVORNBaseApplicationInterface;
class CVORNLayerInfo;
class SVORNBaseEntity;

// What a conversion does: any combination of these bits in SConvertParams::flags (or in the
// flags argument of the converter's operations, where 0 means "take the record's").
enum : unsigned long {
  VORN_CONVERT_UNION = 0x2,              // shapes become polygons; a library's polygons are united
  VORN_CONVERT_CONNECT_POLYLINES = 0x4,  // a library is rebuilt with its polylines joined
  VORN_CONVERT_FLATTEN = 0x8,            // references become placed copies of what they place
  VORN_CONVERT_AND = 0x10,               // Boolean of set A and set B
  VORN_CONVERT_OR = 0x20,
  VORN_CONVERT_A_MINUS_B = 0x40,
  VORN_CONVERT_B_MINUS_A = 0x80,
  VORN_CONVERT_EXOR = 0x100,
  VORN_CONVERT_SAVE_MARK = 0x200,           // set by the save and the Gerber codec; read by nothing
  VORN_CONVERT_STRAIGHT_TO_OUTPUT = 0x400,  // Boolean results go straight into the main list
  // The union and the five Boolean operations.
  VORN_CONVERT_POLYGON_OPERATIONS = 0x1f2,
};

// The record that drives one conversion: the polygon drawer and the Gerber codec fill one and
// hand it to a document's ConvertData or DoBooleanOnPolygons, and the document's save fills one
// for itself. It is owned by the caller for the length of the call; the documents, entity arrays
// and layer records it names are borrowed. Every writer starts from the defaults below (all
// zero, null or false, forcedLayer -1).
//
// The only virtual operation is the destructor; the field order is part of the interface.
struct VORN_EXPORT SConvertParams {
  virtual ~SConvertParams() = default;

  // Set A: the main list of interfaceA, or, when countA > 0 and entitiesA is set, those
  // entities. Convert needs interfaceA even when entitiesA is given.
  CVORNBaseApplicationInterface* interfaceA = nullptr;
  int countA = 0;
  SVORNBaseEntity** entitiesA = nullptr;
  // Layer switches of set A: listed layers switched off are skipped; everything else passes.
  bool layerFilterA = false;
  int layerCountA = 0;
  CVORNLayerInfo** layersA = nullptr;
  // Set B, for the Boolean operations. Its layer fields are read by no operation.
  CVORNBaseApplicationInterface* interfaceB = nullptr;
  int countB = 0;
  SVORNBaseEntity** entitiesB = nullptr;
  bool layerFilterB = false;
  int layerCountB = 0;
  CVORNLayerInfo** layersB = nullptr;
  // What to do (the bits above).
  unsigned long flags = 0;
  // Entities smaller than this in both directions are skipped; 0 or less switches it off.
  double minimumSize = 0.0;
  // The document that receives the results. ConvertData and DoBooleanOnPolygons make a new
  // empty one here when it is null; the caller owns it from then on.
  CVORNBaseApplicationInterface* outputInterface = nullptr;
  // Put every produced entity on layer forcedLayer.
  bool forceLayer = false;
  short forcedLayer = -1;
};
