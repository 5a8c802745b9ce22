#pragma once

#include "drawer_entity.h"

// Draws texts (type 20) with the surface's text functions, at a point size of the text's height
// on the device, in the font of its font entity (face name and the font codes) or in "arial".
// No text is drawn with hideText, in the polar view, on a hidden layer, at a height below one
// pixel, or when its extent is below the pixel threshold both ways: all answer false.
//
// Subtype 1 texts break into lines at "\n"; others are one line, where the surface draws a
// control byte as a space. Justification (vertical 2 middle, 4 bottom; horizontal 2 centre,
// 4 right) uses the extent of the whole string and the line count; a rotated text turns about
// its anchor, its lines stepping along the turned down direction. The mirror bits and the
// justification flag 1 are not used. A height that does not fit the device range is clamped,
// so the surface draws nothing for it; a text whose angle is not a number is not drawn.
class CVORN2DDrawerText : public CVORN2DDrawerEntity {
 public:
  using CVORN2DDrawerEntity::CVORN2DDrawerEntity;

  bool Draw(CVORNDrawSurface& surface, SVORNBaseEntity* entity, SVORNFitTransform const* fit,
            SVORN2DBaseTransformation* transformation) override;
};
