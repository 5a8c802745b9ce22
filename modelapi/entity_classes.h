#pragma once

// Every entity class of the model, for the factory and the handlers that need a class's own
// fields.

#include "aperture.h"
#include "arc.h"
#include "ellipse.h"
#include "entity.h"
#include "obround.h"
#include "oval.h"
#include "point.h"
#include "polygon.h"
#include "polyline.h"
#include "reference.h"
#include "structure.h"
#include "text.h"
