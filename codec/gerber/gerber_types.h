#pragma once

// The Gerber codec's vocabulary: the record types that the block classifier names (also the
// types of the writer records), the graphics state values and the aperture kinds, plus the one
// conversion of a length to a 32-bit coordinate that every truncation site uses.

#include <cstdint>

// The record type of a code or of a record object. The classifier never returns the types
// marked as write side or read side.
enum eGERBER_RECORDTYPE : int32_t {
  GerberRecordNone = 0,
  GerberRecordAD = 1,
  GerberRecordAM = 2,
  GerberRecordAS = 3,
  GerberRecordFS = 4,
  GerberRecordIF = 5,
  GerberRecordIJ = 6,
  GerberRecordIN = 7,
  GerberRecordIO = 8,
  GerberRecordIP = 9,
  GerberRecordIR = 10,
  GerberRecordKO = 11,
  GerberRecordLN = 12,
  GerberRecordLP = 13,
  GerberRecordMI = 14,
  GerberRecordMO = 15,
  GerberRecordOF = 16,
  GerberRecordPF = 17,
  GerberRecordSF = 18,
  GerberRecordSR = 19,
  GerberRecordD01 = 20,
  GerberRecordD02 = 21,
  GerberRecordD03 = 22,
  GerberRecordDnn = 23,
  GerberRecordG00 = 24,
  GerberRecordG01 = 25,
  GerberRecordG02 = 26,
  GerberRecordG03 = 27,
  GerberRecordG04 = 28,
  GerberRecordG10 = 29,
  GerberRecordG11 = 30,
  GerberRecordG12 = 31,
  GerberRecordG36 = 32,
  GerberRecordG37 = 33,
  GerberRecordG54 = 34,
  GerberRecordG70 = 35,
  GerberRecordG71 = 36,
  GerberRecordG74 = 37,
  GerberRecordG75 = 38,
  GerberRecordG90 = 39,
  GerberRecordG91 = 40,
  GerberRecordM00 = 41,
  GerberRecordM01 = 42,
  GerberRecordM02 = 43,
  GerberRecordX = 44,
  GerberRecordY = 45,
  GerberRecordI = 46,
  GerberRecordJ = 47,
  GerberRecordLibrary = 48,       // write side; also the read root
  GerberRecordEllipse = 49,       // write side
  GerberRecordEllipticArc = 50,   // write side
  GerberRecordObround = 51,       // write side
  GerberRecordOval = 52,          // write side
  GerberRecordPoint = 53,         // write side
  GerberRecordText = 54,          // write side
  GerberRecordPolygonSet = 55,    // read side
  GerberRecordDefaultAperture = 56,  // write side
  GerberRecordEOF = 57,           // read side
  // Excellon mode.
  ExcellonRecordComment = 58,     // ";"
  ExcellonRecordM00M30 = 59,
  ExcellonRecordM48 = 60,
  ExcellonRecordM95 = 61,
  ExcellonRecordM71 = 62,
  ExcellonRecordM72 = 63,
  ExcellonRecordCCW = 64,
  ExcellonRecordHeaderCommand = 65,
  ExcellonRecordMETRIC = 66,
  ExcellonRecordINCH = 67,
  ExcellonRecordICI = 68,
  ExcellonRecordRComma = 69,
  ExcellonRecordM47 = 70,
  ExcellonRecordPercent = 71,
  ExcellonRecordT = 72,
  ExcellonRecordF = 73,
  ExcellonRecordB = 74,
  ExcellonRecordS = 75,
  ExcellonRecordA = 76,
  ExcellonRecordG00 = 77,
  ExcellonRecordG01 = 78,
  ExcellonRecordG02 = 79,
  ExcellonRecordG03 = 80,
  ExcellonRecordG05G81 = 81,
  ExcellonRecordG90 = 82,
  ExcellonRecordG91 = 83,
  ExcellonRecordG93 = 84,
  ExcellonRecordM01M24 = 85,
  ExcellonRecordM02M26 = 86,
  ExcellonRecordM08 = 87,
  ExcellonRecordM25 = 88,
  ExcellonRecordM23M70 = 89,
  ExcellonRecordM21M80 = 90,
  ExcellonRecordM22M90 = 91,
  GerberRecordCoordinates = 92,   // write side
  ExcellonRecordPoint = 93,       // write side: a flashed point as drills
};

// How the parser classifies codes.
enum enumGERBER_ReadMode : int32_t {
  GerberReadModeNone = -1,
  GerberReadModeGerber = 0,
  GerberReadModeExcellon = 1,
};

// The exposure of the graphics state: 0 nothing seen, 1 on (D01), 2 off (D02), 3 flash (D03).
enum eGERBER_EXPOSURETYPE : int32_t {
  GerberExposureNone = 0,
  GerberExposureOn = 1,
  GerberExposureOff = 2,
  GerberExposureFlash = 3,
};

// The interpolation mode: 1 to 4 draw straight segments (G01, G10, G11, G12, unscaled), 5
// clockwise and 6 counterclockwise arcs.
enum eGERBER_INTERPOLATIONTYPE : int32_t {
  GerberInterpolationLinear = 1,
  GerberInterpolationLinear10X = 2,
  GerberInterpolationLinear01X = 3,
  GerberInterpolationLinear001X = 4,
  GerberInterpolationClockwise = 5,
  GerberInterpolationCounterclockwise = 6,
};

// The kind of an aperture: each standard shape as constructed, then without a hole, with one
// hole dimension and with two; 17 a macro aperture.
enum eGERBER_APERTURETYPE : int32_t {
  GerberApertureCircle = 1,
  GerberApertureCircleNoHole = 2,
  GerberApertureCircleHole = 3,
  GerberApertureCircleTwoHoles = 4,
  GerberApertureRectangle = 5,
  GerberApertureRectangleNoHole = 6,
  GerberApertureRectangleHole = 7,
  GerberApertureRectangleTwoHoles = 8,
  GerberApertureOval = 9,
  GerberApertureOvalNoHole = 10,
  GerberApertureOvalHole = 11,
  GerberApertureOvalTwoHoles = 12,
  GerberAperturePolygon = 13,
  GerberAperturePolygonNoHole = 14,
  GerberAperturePolygonHole = 15,
  GerberAperturePolygonTwoHoles = 16,
  GerberApertureMacro = 17,
};

// Excellon words read by the parser's keyword readers; -1 when none matched.
enum enumEXCELLON_ZeroMode : int32_t {
  ExcellonZeroNone = -1,
  ExcellonZeroLZ = 0,
  ExcellonZeroTZ = 1,
};
enum enumEXCELLON_CommandState : int32_t {
  ExcellonStateNone = -1,
  ExcellonStateOn = 0,
  ExcellonStateOff = 1,
};

// A length (already in coordinate steps) as a 32-bit coordinate: NaN gives 0, values outside
// the int32_t range are clamped to it, the rest are truncated toward zero.
int32_t GerberTrunc(double value);

// 10^k for k >= 0 digits: the value std::pow(10, k) gives, from a table for the digit counts
// of coordinates (every row of a drill file asks for it).
double GerberPowerOfTen(unsigned k);
