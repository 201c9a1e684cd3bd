#pragma once

#include "HandClocks.h"
#include "display/ImageView.h"
#include "display/ViewGeometry.h"

namespace vantrel::test {

/// A picture view as the saver sets it up before a picture: sized, fitted, black behind, with
/// a fade when transitions are on, timed by a clock the test moves by hand. Its members bind by
/// name: `auto& [clock, view] = fixture;`.
struct PreparedView {
    HandClock clock;
    ImageView view;

    explicit PreparedView(bool transitions) {
        view.setClock(&clock);
        view.setBackColor(Qt::black);
        view.setTransitionsEnabled(transitions);
        view.setTransitionEffect(8); // fade
        view.setTransitionParam1(6);
        view.resize(120, 90);
        view.setDisplayMode(kDisplayModeFit);
    }
};

} // namespace vantrel::test
