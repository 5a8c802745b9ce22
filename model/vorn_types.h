#pragma once

#include <cstdint>

// Type code of every entity class, returned by GetBaseEntityType. Codes without a class here
// have none: the document's factory makes no entity for them.
enum enumBaseEntityType : int32_t {
  BaseEntityNone = 0,
  BaseEntityArc = 2,
  BaseEntityCircle = 3,
  BaseEntityEllipse = 4,
  BaseEntityEllipticArc = 5,
  BaseEntityGrid = 6,
  BaseEntityPoint = 13,
  BaseEntityPolygon = 14,
  BaseEntityPolyline = 15,
  BaseEntityObround = 16,
  BaseEntityOval = 17,
  BaseEntityText = 20,
  BaseEntityFont = 21,
  BaseEntityAperture = 22,
  BaseEntityLibrary = 24,
  BaseEntityStructure = 26,
  BaseEntityTool = 27,
  BaseEntityFile = 28,
  BaseEntityArrayReference = 33,
  BaseEntityEntityReference = 34,
};

// Class bits returned by GetBaseEntity2DFlag: one bit per class, so a set of classes is one
// mask. A derived class answers only its own bit.
enum : unsigned long {
  VORN_FLAG_ARC = 0x1,
  VORN_FLAG_CIRCLE = 0x2,
  VORN_FLAG_ELLIPSE = 0x4,
  VORN_FLAG_POINT = 0x200,
  VORN_FLAG_POLYGON = 0x400,
  VORN_FLAG_POLYLINE = 0x800,
  VORN_FLAG_TEXT = 0x4000,
  VORN_FLAG_APERTURE = 0x8000,
  VORN_FLAG_LIBRARY = 0x10000,
  VORN_FLAG_STRUCTURE = 0x20000,
  VORN_FLAG_TOOL = 0x40000,
  VORN_FLAG_REFERENCE = 0x80000,
  VORN_FLAG_ARRAY_REFERENCE = 0x100000,
  VORN_FLAG_ENTITY_REFERENCE = 0x200000,
  VORN_FLAG_ELLIPTIC_ARC = 0x400000,
  VORN_FLAG_FONT = 0x800000,
  VORN_FLAG_GRID = 0x1000000,
  VORN_FLAG_OBROUND = 0x2000000,
  VORN_FLAG_OVAL = 0x4000000,
};

// How the XY or Z values of a 2D entity are held (the values are part of the interface).
enum enumCoordStorageType : int32_t {
  CoordStorageNone = 0,
  CoordStorageInt32 = 1,
  CoordStorageInt16 = 2,
  CoordStorageInt8 = 3,
  CoordStorageDouble = 4,
  CoordStorageFloat = 5,
  // A polygon's axis-parallel rectangle of five points that closes on its first, (x0, y0)
  // (x1, y0) (x1, y1) (x0, y1) (x0, y0), or with the vertical side first (x0, y0) (x0, y1)
  // (x1, y1) (x1, y0) (x0, y0): the first point inline, the array the offsets of the
  // opposite corner (x1 - x0, y1 - y0) as two int32. Every value decodes as stored.
  CoordStorageBox = 6,
  CoordStorageBoxVertical = 7,
};

// Subtypes that readers choose and the entity model only stores and copies.
enum enum2DBaseArcType : int32_t { Arc2DTypeNone = 0 };
enum enum2DBaseCircleType : int32_t { Circle2DTypeNone = 0 };
enum enum2DBaseEllipseType : int32_t { Ellipse2DTypeNone = 0 };
enum enum2DBasePointType : int32_t { Point2DTypeNone = 0 };
enum enum2DBasePolygonType : uint8_t {
  Polygon2DTypeNone = 0,
  Polygon2DTypeGDSIIBox = 1,
  Polygon2DTypeGDSIIBoundary = 2,
  Polygon2DTypeDXFPolyline = 3,
  Polygon2DTypeDXFLWPolyline = 4,
  Polygon2DTypeDXFSolid = 7,
};
enum enum2DBasePolylineType : int32_t {
  Polyline2DTypeNone = 0,
  Polyline2DTypeDXFLine = 3,
  Polyline2DTypeDXFPolyline = 4,
  Polyline2DTypeDXFLWPolyline = 5,
};
// Line style of a polyline; only stored and copied by the entity model.
enum enumLineStyle : int32_t { LineStyleNone = 0 };
enum enum2DBaseTextType : int32_t { Text2DTypeNone = 0 };
enum enum2DBaseApertureType : int32_t {
  Aperture2DTypeNone = 0,
  Aperture2DTypePhotoplotter = 1,
  Aperture2DTypeDrillTool = 2,
};
