#include "display/TransitionCatalogue.h"

#include <algorithm>
#include <vector>

namespace vantrel {
namespace {

struct FamilyInfo {
    Family family;
    const char* name;
    int variants;
};

// The families in the order they are dealt out to the effect numbers.
constexpr std::array<FamilyInfo, kFamilyCount> kFamilies{{
    {Family::Wipe, "wipe", 8},
    {Family::Slide, "slide", 8},
    {Family::Push, "push", 8},
    {Family::BlindsHorizontal, "blinds-horizontal", 4},
    {Family::BlindsVertical, "blinds-vertical", 4},
    {Family::Checkerboard, "checkerboard", 4},
    {Family::RandomBlocks, "random-blocks", 4},
    {Family::Dissolve, "dissolve", 3},
    {Family::Fade, "fade", 1},
    {Family::FadeThroughColour, "fade-through-colour", 3},
    {Family::Iris, "iris", 4},
    {Family::Diamond, "diamond", 2},
    {Family::Box, "box", 4},
    {Family::Cross, "cross", 2},
    {Family::ClockWipe, "clock", 6},
    {Family::Fan, "fan", 4},
    {Family::BarnDoors, "barn-doors", 4},
    {Family::Curtain, "curtain", 4},
    {Family::ZoomIn, "zoom-in", 5},
    {Family::ZoomOut, "zoom-out", 3},
    {Family::Venetian, "venetian", 4},
    {Family::Mosaic, "mosaic", 3},
    {Family::Comb, "comb", 4},
    {Family::Spiral, "spiral", 4},
    {Family::Snake, "snake", 4},
    {Family::DiagonalBlocks, "diagonal-blocks", 4},
    {Family::RandomBars, "random-bars", 4},
    {Family::Interlace, "interlace", 2},
}};

const FamilyInfo& info(Family family) {
    return kFamilies[static_cast<std::size_t>(family)];
}

// Deals the variants out round by round, one family after another, so neighbouring numbers
// look different and every family turns up all over the range.
std::vector<EffectChoice> dealEffects() {
    std::vector<EffectChoice> effects;
    for (int round = 0; effects.size() < kEffectCount; ++round) {
        for (const FamilyInfo& f : kFamilies) {
            if (round < f.variants && effects.size() < kEffectCount)
                effects.push_back({f.family, round});
        }
    }
    return effects;
}

} // namespace

int variantCount(Family family) {
    return info(family).variants;
}

const char* familyName(Family family) {
    return info(family).name;
}

EffectChoice effectFor(int number) {
    static const std::vector<EffectChoice> effects = dealEffects();
    if (number < 0 || number > kLastEffect)
        number = 0;
    return effects[static_cast<std::size_t>(number)];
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
