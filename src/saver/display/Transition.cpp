/*
 * Builds a transition for one effect number and view size, and paints its frames. The constructor
 * looks up the effect's family and variant and, for families with cells, works out the cell order
 * once. paint hands the painter, both frames, the progress, the cells and the scratch image to the
 * family's painter.
 */
#include "display/Transition.h"

#include "display/TransitionPainters.h"

namespace vantrel {
namespace {

CellOrder cellOrderOf(const EffectChoice& choice, QSize size) {
    const auto cellOrder = choice.family->cellOrder;
    return cellOrder ? cellOrder(choice.variant, size) : CellOrder{};
}

} // namespace

Transition::Transition() : m_choice(effectFor(0)) {
}

Transition::Transition(int effectNumber, QSize size)
    : m_choice(effectFor(effectNumber)), m_size(size), m_cells(cellOrderOf(m_choice, size)) {
}

void Transition::prepareShared() {
    painters::dissolveLevels();
}

void Transition::paint(QPainter& painter, const QImage& from, const QImage& to, double t) const {
    // Progress at or below 0, or frames of another size, skip the effect: t <= 0 draws from, and a
    // size mismatch with t > 0 draws to.
    if (t <= 0.0 || from.size() != m_size || to.size() != m_size) {
        painter.drawImage(0, 0, t <= 0.0 ? from : to);
        return;
    }
    if (t >= 1.0) {
        painter.drawImage(0, 0, to);
        return;
    }
    // The family's painter may change the painter's state; save and restore keep those changes
    // from reaching the caller.
    painter.save();
    painters::Stage stage{painter, from, to, t, m_choice.variant, m_cells, m_scratch};
    m_choice.family->paint(stage);
    painter.restore();
}

QImage renderTransitionFrame(int effectNumber, const QImage& from, const QImage& to, double t) {
    QImage frame(from.size(), QImage::Format_RGB32);
    QPainter painter(&frame);
    Transition(effectNumber, from.size()).paint(painter, from, to, t);
    return frame;
}

} // namespace vantrel
