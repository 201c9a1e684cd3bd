/*
 * Draws the small pictures of the play list pages with QPainter onto transparent images of the
 * asked size. Every shape is placed by fractions of the width and height, so it scales with the
 * image. Two helpers serve the round play button: one finds a centred square and the other paints
 * a lit round face in it. The arrow, trash can and caption draw straight onto their own images.
 */
#include "dialog/PageArt.h"

#include "product/ProductArt.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <algorithm>

namespace vantrel {

namespace {

const QColor kInk(40, 60, 110);
const QColor kMetal(150, 160, 170);

/// The largest centred square of `size`, with a small margin.
QRectF squareIn(QSize size) {
    // Nine tenths of the shorter side, centred on both axes: a 40 by 30 size gives a 27 pixel side
    // at (6.5, 1.5).
    const double side = std::min(size.width(), size.height()) * 0.9;
    return {(size.width() - side) / 2, (size.height() - side) / 2, side, side};
}

/// A round button face in `colour`, lit from the top left.
void drawButtonFace(QPainter& p, const QRectF& r, const QColor& colour) {
    // The gradient's centre sits left of and above the middle, and its radius is the full width,
    // so the face runs from a lightened colour at the top left to a darkened one at the far edge.
    QRadialGradient light(r.left() + r.width() * 0.35, r.top() + r.height() * 0.3, r.width());
    light.setColorAt(0, colour.lighter(160));
    light.setColorAt(1, colour.darker(140));
    // The rim grows with the button, a thirtieth of its width, but it is never thinner than one
    // pixel.
    p.setPen(QPen(colour.darker(200), std::max(1.0, r.width() / 30)));
    p.setBrush(light);
    p.drawEllipse(r);
}

} // namespace

QImage arrowPicture(QSize size, bool up) {
    QImage image = transparentPicture(size);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const double w = size.width();
    const double h = size.height();
    QPainterPath arrow;
    arrow.moveTo(w * 0.5, h * 0.08);
    arrow.lineTo(w * 0.92, h * 0.5);
    arrow.lineTo(w * 0.66, h * 0.5);
    arrow.lineTo(w * 0.66, h * 0.92);
    arrow.lineTo(w * 0.34, h * 0.92);
    arrow.lineTo(w * 0.34, h * 0.5);
    arrow.lineTo(w * 0.08, h * 0.5);
    arrow.closeSubpath();
    // The path is built pointing up; for down, the painter mirrors y about the middle, so the tip
    // at 8% of the height lands at 92%.
    if (!up) {
        p.translate(0, h);
        p.scale(1, -1);
    }
    p.setPen(QPen(kInk.darker(150), 1));
    p.setBrush(kInk.lighter(130));
    p.drawPath(arrow);
    return image;
}

QImage trashCanPicture(QSize size) {
    QImage image = transparentPicture(size);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const double w = size.width();
    const double h = size.height();
    const QRectF body(w * 0.2, h * 0.3, w * 0.6, h * 0.62);
    const QRectF lid(w * 0.12, h * 0.18, w * 0.76, h * 0.09);
    const QRectF handle(w * 0.4, h * 0.1, w * 0.2, h * 0.09);
    p.setPen(QPen(kMetal.darker(180), 1.5));
    p.setBrush(kMetal);
    p.drawRoundedRect(body, w * 0.04, w * 0.04);
    p.drawRoundedRect(lid, w * 0.03, w * 0.03);
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(handle, w * 0.03, w * 0.03);
    // Three ridges at a quarter, a half and three quarters of the body's width, kept 6% of the
    // height clear of its top and bottom.
    for (int i = 1; i <= 3; ++i) {
        const double x = body.left() + body.width() * i / 4.0;
        p.drawLine(QPointF(x, body.top() + h * 0.06), QPointF(x, body.bottom() - h * 0.06));
    }
    return image;
}

QImage wallpaperCaptionPicture(QSize size) {
    QImage image = transparentPicture(size);
    QPainter p(&image);
    QFont font(QStringLiteral("Arial"));
    // Two fifths of the height in whole pixels, at least 6: a height of 24 gives 9, and a height
    // of 10 gives 6.
    font.setPixelSize(std::max(6, size.height() * 2 / 5));
    p.setFont(font);
    p.setPen(kInk);
    p.drawText(QRect(QPoint(0, 0), size), Qt::AlignCenter | Qt::TextWordWrap,
               QStringLiteral("Click to Save as Wallpaper"));
    return image;
}

QImage playButtonPicture(QSize size, bool playing) {
    QImage image = transparentPicture(size);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = squareIn(size);
    const QPointF c = r.center();
    drawButtonFace(p, r, playing ? QColor(190, 40, 40) : QColor(40, 150, 60));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    // Playing shows a stop square on red; otherwise a play triangle on green, pointing right,
    // whose tip lies further from the centre than its back edge.
    if (playing) {
        const double s = r.width() * 0.36;
        p.drawRect(QRectF(c.x() - s / 2, c.y() - s / 2, s, s));
    } else {
        const double s = r.width() * 0.22;
        p.drawPolygon(QPolygonF(
            {{c.x() - s * 0.7, c.y() - s}, {c.x() + s, c.y()}, {c.x() - s * 0.7, c.y() + s}}));
    }
    return image;
}

} // namespace vantrel
