#pragma once

// Marks the classes and functions that cross shared-library boundaries. Every deliverable is
// built with hidden visibility; entity classes, transformations and the C entry points carry
// this macro so that each has one visible type identity and run-time type checks work between
// libraries opened with RTLD_LOCAL.
#define VORN_EXPORT __attribute__((visibility("default")))
