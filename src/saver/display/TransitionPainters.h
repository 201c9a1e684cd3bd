#pragma once

// The paint functions of the effect families, shared by Transition.cpp.

#include "display/Transition.h"

#include <QPainter>
#include <memory>

namespace vantrel::painters {

/// What one frame of an effect is painted from.
struct Stage {
    QPainter& painter;
    const QImage& from;
    const QImage& to;
    double t;
    int variant;
    const CellOrder& cells;
    const DissolveOrder& dissolve;
    DissolveProgress& dissolveProgress;
    QImage& scratch;

    int width() const { return from.width(); }
    int height() const { return from.height(); }
};

/// Copies the part `r` of an image to the same place, unscaled.
inline void copyPart(QPainter& painter, const QImage& image, const QRect& r) {
    const QRect part = r.intersected(image.rect());
    if (!part.isEmpty())
        painter.drawImage(part.topLeft(), image, part);
}

void paintWipe(Stage& s);
void paintSlide(Stage& s);
void paintPush(Stage& s);
void paintFade(Stage& s);
void paintFadeThroughColour(Stage& s);
void paintIris(Stage& s);
void paintDiamond(Stage& s);
void paintBox(Stage& s);
void paintCross(Stage& s);
void paintClockWipe(Stage& s);
void paintFan(Stage& s);
void paintBarnDoors(Stage& s);
void paintCurtain(Stage& s);
void paintZoomIn(Stage& s);
void paintZoomOut(Stage& s);
void paintComb(Stage& s);

void paintBlinds(Stage& s, Qt::Orientation orientation);
void paintVenetian(Stage& s);
void paintCheckerboard(Stage& s);
void paintCells(Stage& s);
void paintDissolve(Stage& s);
void paintMosaic(Stage& s);

/// The cell grid and order of the families that reveal cells one after another.
CellOrder cellOrderFor(const EffectChoice& choice, QSize size);

/// The order in which the dissolve variants show the pixels. It takes a while to work out, so
/// the last few are kept; safe on any thread.
std::shared_ptr<const DissolveOrder> dissolveOrderFor(int variant, QSize size);

} // namespace vantrel::painters
