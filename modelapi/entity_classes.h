#pragma once

// Every entity class of the model, for the factory and the handlers that need a class's own
// fields. Shape classes that have not joined the model yet are left out; each one present
// defines its VORN_HAVE_... switch.

#include "aperture.h"
#include "entity.h"
#include "point.h"
#include "polygon.h"
#include "reference.h"
#include "structure.h"
#include "text.h"

#if __has_include("arc.h")
#include "arc.h"
#define VORN_HAVE_ARCS 1
#endif
#if __has_include("ellipse.h")
#include "ellipse.h"
#define VORN_HAVE_ELLIPSES 1
#endif
#if __has_include("polyline.h")
#include "polyline.h"
#define VORN_HAVE_POLYLINES 1
#endif
#if __has_include("oval.h")
#include "oval.h"
#define VORN_HAVE_OVALS 1
#endif
#if __has_include("obround.h")
#include "obround.h"
#define VORN_HAVE_OBROUNDS 1
#endif
