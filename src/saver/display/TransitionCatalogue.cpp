#include "display/TransitionCatalogue.h"

#include <algorithm>
#include <array>
#include <vector>

namespace vantrel {

// The families, each defined beside its painter.
namespace painters {
extern const TransitionFamily wipe, slide, push, blindsHorizontal, blindsVertical, checkerboard,
    randomBlocks, dissolve, fade, fadeThroughColour, iris, diamond, box, cross, clockWipe, fan,
    barnDoors, curtain, zoomIn, zoomOut, venetian, mosaic, comb, spiral, snake, diagonalBlocks,
    randomBars, interlace;
}

namespace {

// The registered families, one row each, in the order their variants are dealt out to the
// effect numbers.
constexpr std::array kFamilies{
    &painters::wipe,
    &painters::slide,
    &painters::push,
    &painters::blindsHorizontal,
    &painters::blindsVertical,
    &painters::checkerboard,
    &painters::randomBlocks,
    &painters::dissolve,
    &painters::fade,
    &painters::fadeThroughColour,
    &painters::iris,
    &painters::diamond,
    &painters::box,
    &painters::cross,
    &painters::clockWipe,
    &painters::fan,
    &painters::barnDoors,
    &painters::curtain,
    &painters::zoomIn,
    &painters::zoomOut,
    &painters::venetian,
    &painters::mosaic,
    &painters::comb,
    &painters::spiral,
    &painters::snake,
    &painters::diagonalBlocks,
    &painters::randomBars,
    &painters::interlace,
};

// Deals the variants out round by round, one family after another, so neighbouring numbers
// look different and every family turns up all over the range.
std::vector<EffectChoice> dealEffects() {
    std::vector<EffectChoice> effects;
    const auto mostVariants = std::ranges::max(kFamilies, {}, &TransitionFamily::variants);
    for (int round = 0; round < mostVariants->variants; ++round) {
        for (const TransitionFamily* family : kFamilies) {
            if (round < family->variants)
                effects.push_back({family, round});
        }
    }
    return effects;
}

const std::vector<EffectChoice>& effects() {
    static const std::vector<EffectChoice> dealt = dealEffects();
    return dealt;
}

} // namespace

int effectCount() {
    return static_cast<int>(effects().size());
}

EffectChoice effectFor(int number) {
    if (number < 0 || number >= effectCount())
        number = 0;
    return effects()[static_cast<std::size_t>(number)];
}

double easedProgress(double linear) {
    const double t = std::clamp(linear, 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}

int transitionDurationMs(int speed) {
    constexpr int kDefaultSpeed = 6;
    constexpr int kOneSecondAtDefault = 1000 * kDefaultSpeed;
    if (speed <= 0)
        speed = kDefaultSpeed;
    return std::clamp(kOneSecondAtDefault / speed, 100, 6000);
}

} // namespace vantrel
