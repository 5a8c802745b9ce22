#pragma once

#include <cstdint>

// The markup defaults: colour and, where the tool has them, the width-list entry and the pen
// width (device pixels) of each tool type, and the text font. The main window keeps one copy,
// every markup controller another; they are copied whole, both ways, and never written to the
// settings file.
struct SVORNMarkupSettings {
  unsigned char selectColour[3] = {255, 0, 255};
  unsigned char freeStyleColour[3] = {255, 0, 0};
  int32_t freeStyleWidthIndex = 0;
  double freeStylePenWidth = 0.0;
  unsigned char lineColour[3] = {255, 0, 0};
  int32_t lineWidthIndex = 0;
  double linePenWidth = 0.0;
  unsigned char polylineColour[3] = {255, 0, 0};
  int32_t polylineWidthIndex = 0;
  double polylinePenWidth = 0.0;
  unsigned char polygonColour[3] = {255, 0, 0};
  unsigned char rectangleColour[3] = {255, 0, 0};
  unsigned char circleColour[3] = {255, 0, 0};
  int32_t circleWidthIndex = 0;
  double circlePenWidth = 0.0;
  unsigned char arcColour[3] = {255, 0, 0};
  int32_t arcWidthIndex = 0;
  double arcPenWidth = 0.0;
  unsigned char ellipseColour[3] = {255, 0, 0};
  int32_t ellipseWidthIndex = 0;
  double ellipsePenWidth = 0.0;
  unsigned char textColour[3] = {255, 0, 0};
  int32_t textPointSize = 10;
  char textFaceName[1024] = {};  // at most 1023 bytes, zero-terminated
  int32_t textFamilyCode = 0;
  int32_t textStyleCode = 0;
  int32_t textWeightCode = 0;
  int32_t textUnderlineCode = 0;

  bool operator==(SVORNMarkupSettings const&) const = default;
};
