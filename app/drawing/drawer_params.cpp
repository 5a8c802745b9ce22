#include "drawer_params.h"

CVORN2DDrawerParams::CVORN2DDrawerParams()
    : drawerBrush(SVORNBrush::Solid(drawerColour)),
      neutralBrush(SVORNBrush::Solid(neutralColour)),
      backgroundBrush(SVORNBrush::Solid(backgroundColour)) {}

CVORN2DDrawerParams::~CVORN2DDrawerParams() = default;
