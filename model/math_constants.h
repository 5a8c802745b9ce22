#pragma once

#include <numbers>

// The circle constants of the entity model, in one place.
inline constexpr double kPi = std::numbers::pi;
inline constexpr double kTwoPi = 2.0 * std::numbers::pi;
