/*
 * Draws the sound page's buttons into a transparent image with antialiasing. Play and stop are
 * round lit faces in the largest centred square, while the trash and the arrows use the whole
 * size. Up and down share one arrow shape, and the down one is mirrored.
 */
#include "settings/SoundPictures.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

namespace vantrel {

namespace {

/// The largest centred square of `size`, with a small margin.
QRectF squareIn(QSize size) {
    // For a size of 40 by 30, the side is 27, so the square is placed at (6.5, 1.5) and is 27
    // wide.
    const double side = std::min(size.width(), size.height()) * 0.9;
    return {(size.width() - side) / 2, (size.height() - side) / 2, side, side};
}

/// A round button face in `colour`, lit from the top left.
void drawButtonFace(QPainter& p, const QRectF& r, const QColor& colour) {
    // The light's centre sits 35% across and 30% down the face, with a radius equal to its width;
    // the pen grows with the face but never goes below one pixel.
    QRadialGradient light(r.left() + r.width() * 0.35, r.top() + r.height() * 0.3, r.width());
    light.setColorAt(0, colour.lighter(160));
    light.setColorAt(1, colour.darker(140));
    p.setPen(QPen(colour.darker(200), std::max(1.0, r.width() / 30)));
    p.setBrush(light);
    p.drawEllipse(r);
}

void drawPlay(QPainter& p, const QRectF& r) {
    drawButtonFace(p, r, QColor(40, 150, 60));
    const QPointF c = r.center();
    const double s = r.width() * 0.22;
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    // The triangle reaches 0.7 s left of the centre but s to the right, so it looks centred on the
    // face.
    p.drawPolygon(QPolygonF(
        {{c.x() - s * 0.7, c.y() - s}, {c.x() + s, c.y()}, {c.x() - s * 0.7, c.y() + s}}));
}

void drawStop(QPainter& p, const QRectF& r) {
    drawButtonFace(p, r, QColor(190, 40, 40));
    const double s = r.width() * 0.36;
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(r.center().x() - s / 2, r.center().y() - s / 2, s, s));
}

void drawTrash(QPainter& p, QSize size) {
    const double w = size.width() * 0.7;
    const double left = (size.width() - w) / 2;
    const double lidTop = size.height() * 0.12;
    const double bodyTop = size.height() * 0.24;
    const double bottom = size.height() * 0.92;
    p.setPen(QPen(QColor(60, 60, 70), std::max(1.0, w / 25)));
    p.setBrush(QColor(160, 165, 175));
    // The lid spans 12% to 24% of the height and overhangs the body by 6% on each side; the handle
    // sits on top of it.
    p.drawRoundedRect(QRectF(left - w * 0.06, lidTop, w * 1.12, bodyTop - lidTop), 2, 2);
    p.drawRect(QRectF(left + w * 0.35, lidTop - w * 0.1, w * 0.3, w * 0.1));
    QPainterPath body;
    body.moveTo(left, bodyTop);
    body.lineTo(left + w, bodyTop);
    // The body narrows from the full width at the top to 76% of it at the bottom.
    body.lineTo(left + w * 0.88, bottom);
    body.lineTo(left + w * 0.12, bottom);
    body.closeSubpath();
    p.drawPath(body);
    for (const double f : {0.3, 0.5, 0.7}) {
        p.drawLine(QPointF(left + w * f, bodyTop + w * 0.12),
                   QPointF(left + w * f, bottom - w * 0.1));
    }
}

void drawArrow(QPainter& p, QSize size, bool up) {
    const double w = size.width();
    const double h = size.height();
    QPolygonF arrow({{w * 0.5, h * 0.1},
                     {w * 0.92, h * 0.55},
                     {w * 0.66, h * 0.55},
                     {w * 0.66, h * 0.9},
                     {w * 0.34, h * 0.9},
                     {w * 0.34, h * 0.55},
                     {w * 0.08, h * 0.55}});
    if (!up) {
        // Mirrors across the middle, so y becomes h - y: with h at 20, the tip at 2 moves to 18.
        arrow = QTransform(1, 0, 0, -1, 0, h).map(arrow);
    }
    p.setPen(QPen(QColor(20, 50, 120), 1));
    p.setBrush(QColor(60, 110, 210));
    p.drawPolygon(arrow);
}

} // namespace

QPixmap soundPicture(SoundPicture which, QSize size) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new image holds undefined pixels; the fill gives the transparent ground.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    switch (which) {
    case SoundPicture::Play:
        drawPlay(p, squareIn(size));
        break;
    case SoundPicture::Stop:
        drawStop(p, squareIn(size));
        break;
    case SoundPicture::Trash:
        drawTrash(p, size);
        break;
    case SoundPicture::Up:
    case SoundPicture::Down:
        drawArrow(p, size, which == SoundPicture::Up);
        break;
    }
    // The painter must finish before the image is converted.
    p.end();
    return QPixmap::fromImage(image);
}

} // namespace vantrel
