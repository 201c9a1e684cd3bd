#pragma once

#include "display/TransitionCatalogue.h"

#include <QImage>
#include <QSize>
#include <vector>

class QPainter;

namespace vantrel {

/// Cells of the view with the share of the transition after which each shows the new picture.
struct CellOrder {
    int columns = 0;
    int rows = 0;
    std::vector<float> order; ///< row by row, each in [0, 1)
};

/// One effect prepared for one view size: the cell orders it needs are worked out once here,
/// so painting a frame only looks them up.
class Transition {
public:
    Transition();
    Transition(int effectNumber, QSize size);

    /// Works out ahead, on any thread, what the effects share and take a while to make (the
    /// dissolve's random levels), so that the first transition finds it ready.
    static void prepareShared();

    const EffectChoice& choice() const { return m_choice; }
    QSize size() const { return m_size; }

    /// Paints the frame at eased progress t (0 shows `from`, 1 shows `to`). Both frames are
    /// opaque images of the prepared size.
    void paint(QPainter& painter, const QImage& from, const QImage& to, double t) const;

    /// Lets go of the frame the pixel effects paint in when they cannot paint in place; the
    /// next transition makes it again if it needs one.
    void releaseScratch() { m_scratch = QImage(); }

private:
    EffectChoice m_choice;
    QSize m_size;
    CellOrder m_cells;
    mutable QImage m_scratch;
};

/// Renders one frame of effect `effectNumber` at eased progress t into a new image.
QImage renderTransitionFrame(int effectNumber, const QImage& from, const QImage& to, double t);

} // namespace vantrel
