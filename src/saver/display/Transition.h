#pragma once

#include "display/TransitionCatalogue.h"

#include <QImage>
#include <QSize>
#include <memory>
#include <vector>

class QPainter;

namespace vantrel {

/// Cells of the view with the share of the transition after which each shows the new picture.
struct CellOrder {
    int columns = 0;
    int rows = 0;
    std::vector<float> order; ///< row by row, each in [0, 1)
};

/// The pixels of the view grouped by the level (0 to 255) at which the dissolve shows them.
struct DissolveOrder {
    std::vector<quint32> pixels;     ///< pixel indexes (y * width + x), level by level
    std::vector<quint32> levelStart; ///< 257 entries: where each level's pixels begin
};

/// How far the dissolve has got in its working frame, so the next frame only adds pixels.
struct DissolveProgress {
    int level = -1;
    qint64 fromKey = 0;
    qint64 toKey = 0;
};

/// One effect prepared for one view size: the masks and orders it needs are worked out once
/// here, so painting a frame only looks them up.
class Transition {
public:
    Transition() = default;
    Transition(int effectNumber, QSize size);

    /// Works out ahead, on any thread, what takes long to make an effect at `size` (the
    /// dissolve orders), so that a transition made later finds it ready.
    static void prepareFor(QSize size);

    const EffectChoice& choice() const { return m_choice; }
    QSize size() const { return m_size; }

    /// Paints the frame at eased progress t (0 shows `from`, 1 shows `to`). Both frames are
    /// opaque images of the prepared size.
    void paint(QPainter& painter, const QImage& from, const QImage& to, double t) const;

private:
    EffectChoice m_choice;
    QSize m_size;
    CellOrder m_cells;
    std::shared_ptr<const DissolveOrder> m_dissolve;
    mutable DissolveProgress m_dissolveProgress;
    mutable QImage m_scratch;
};

/// Renders one frame of effect `effectNumber` at eased progress t into a new image.
QImage renderTransitionFrame(int effectNumber, const QImage& from, const QImage& to, double t);

} // namespace vantrel
