#pragma once

#include <array>

namespace vantrel {

/// The kinds of transition effect; each kind has a few variants (direction, grain, shape).
enum class Family {
    Wipe,
    Slide,
    Push,
    BlindsHorizontal,
    BlindsVertical,
    Checkerboard,
    RandomBlocks,
    Dissolve,
    Fade,
    FadeThroughColour,
    Iris,
    Diamond,
    Box,
    Cross,
    ClockWipe,
    Fan,
    BarnDoors,
    Curtain,
    ZoomIn,
    ZoomOut,
    Venetian,
    Mosaic,
    Comb,
    Spiral,
    Snake,
    DiagonalBlocks,
    RandomBars,
    Interlace,
};

inline constexpr int kFamilyCount = 28;

/// Effect numbers run from 0 to kLastEffect; a number outside falls back on effect 0.
inline constexpr int kLastEffect = 113;
inline constexpr int kEffectCount = kLastEffect + 1;

/// One numbered effect: its family and which of the family's variants.
struct EffectChoice {
    Family family = Family::Wipe;
    int variant = 0;

    friend bool operator==(const EffectChoice&, const EffectChoice&) = default;
};

/// How many variants a family has.
int variantCount(Family family);

/// A short name of the family, for the catalogue pictures and the benchmarks.
const char* familyName(Family family);

/// The effect that a number stands for.
EffectChoice effectFor(int number);

/// Progress eased in and out, from the linear share of the transition's length; clamped to [0, 1].
double easedProgress(double linear);

/// The transition's length in milliseconds for the speed parameter (6 gives one second).
int transitionDurationMs(int speed);

} // namespace vantrel
