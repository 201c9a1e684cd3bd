#include "display/Transition.h"

#include "display/TransitionPainters.h"

namespace vantrel {
namespace {

using painters::Stage;

void paintFamily(Stage& s, Family family) {
    switch (family) {
    case Family::Wipe:
        return painters::paintWipe(s);
    case Family::Slide:
        return painters::paintSlide(s);
    case Family::Push:
        return painters::paintPush(s);
    case Family::BlindsHorizontal:
        return painters::paintBlinds(s, Qt::Horizontal);
    case Family::BlindsVertical:
        return painters::paintBlinds(s, Qt::Vertical);
    case Family::Checkerboard:
        return painters::paintCheckerboard(s);
    case Family::Dissolve:
        return painters::paintDissolve(s);
    case Family::Fade:
        return painters::paintFade(s);
    case Family::FadeThroughColour:
        return painters::paintFadeThroughColour(s);
    case Family::Iris:
        return painters::paintIris(s);
    case Family::Diamond:
        return painters::paintDiamond(s);
    case Family::Box:
        return painters::paintBox(s);
    case Family::Cross:
        return painters::paintCross(s);
    case Family::ClockWipe:
        return painters::paintClockWipe(s);
    case Family::Fan:
        return painters::paintFan(s);
    case Family::BarnDoors:
        return painters::paintBarnDoors(s);
    case Family::Curtain:
        return painters::paintCurtain(s);
    case Family::ZoomIn:
        return painters::paintZoomIn(s);
    case Family::ZoomOut:
        return painters::paintZoomOut(s);
    case Family::Venetian:
        return painters::paintVenetian(s);
    case Family::Mosaic:
        return painters::paintMosaic(s);
    case Family::Comb:
        return painters::paintComb(s);
    case Family::RandomBlocks:
    case Family::Spiral:
    case Family::Snake:
    case Family::DiagonalBlocks:
    case Family::RandomBars:
    case Family::Interlace:
        return painters::paintCells(s);
    }
}

} // namespace

Transition::Transition(int effectNumber, QSize size)
    : m_choice(effectFor(effectNumber)), m_size(size),
      m_cells(painters::cellOrderFor(m_choice, size)) {
}

void Transition::prepareShared() {
    painters::dissolveLevels();
}

void Transition::paint(QPainter& painter, const QImage& from, const QImage& to, double t) const {
    if (t <= 0.0 || from.size() != m_size || to.size() != m_size) {
        painter.drawImage(0, 0, t <= 0.0 ? from : to);
        return;
    }
    if (t >= 1.0) {
        painter.drawImage(0, 0, to);
        return;
    }
    painter.save();
    Stage stage{painter, from, to, t, m_choice.variant, m_cells, m_scratch};
    paintFamily(stage, m_choice.family);
    painter.restore();
}

QImage renderTransitionFrame(int effectNumber, const QImage& from, const QImage& to, double t) {
    QImage frame(from.size(), QImage::Format_RGB32);
    QPainter painter(&frame);
    Transition(effectNumber, from.size()).paint(painter, from, to, t);
    return frame;
}

} // namespace vantrel
