#pragma once

// Every entity class of the model, for the factory and the handlers that need a class's own
// fields. The polyline joins the model separately; while it is absent, VORN_HAVE_POLYLINES is
// not defined and the document makes and handles no polylines.

#include "aperture.h"
#include "arc.h"
#include "ellipse.h"
#include "entity.h"
#include "obround.h"
#include "oval.h"
#include "point.h"
#include "polygon.h"
#include "reference.h"
#include "structure.h"
#include "text.h"

#if __has_include("polyline.h")
#include "polyline.h"
#define VORN_HAVE_POLYLINES 1
#endif
