#pragma once

#include <QSize>

namespace vantrel {

struct CellOrder;
namespace painters {
struct Stage;
}

/// A kind of transition effect with a few variants (direction, grain, shape). Each family is
/// defined beside its painter and registered by its row in TransitionCatalogue.cpp.
struct TransitionFamily {
    const char* name; ///< short: for the catalogue pictures, the benchmarks and the show's lists
    int variants;
    void (*paint)(painters::Stage& stage);
    /// For the families that reveal cells one after another: the grid and its order for a
    /// variant and a view size, worked out once per transition. Null for the others.
    CellOrder (*cellOrder)(int variant, QSize size) = nullptr;
};

/// One numbered effect: its family and which of the family's variants.
struct EffectChoice {
    const TransitionFamily* family = nullptr;
    int variant = 0;

    friend bool operator==(const EffectChoice&, const EffectChoice&) = default;
};

/// How many effects the registered families have between them; the numbers run from 0 to one
/// less than that.
int effectCount();

/// The effect that a number stands for; a number outside the range falls back on effect 0.
EffectChoice effectFor(int number);

/// Progress eased in and out, from the linear share of the transition's length; clamped to [0, 1].
double easedProgress(double linear);

/// The transition's length in milliseconds for the speed parameter (6 gives one second).
int transitionDurationMs(int speed);

} // namespace vantrel
