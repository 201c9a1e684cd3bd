/*
 * Paints the ember picture in three layers on a transparent image: a wide glow near the bottom, a
 * faceted coal over it and a fixed set of sparks above. Positions and radii are fractions of the
 * image size, so the picture scales with it, though sparks take their radius from the height
 * alone.
 */
#include "product/EmberArt.h"

#include "product/ProductArt.h"

#include <QPainter>
#include <QRadialGradient>
#include <iterator>

namespace vantrel {

namespace {

void drawGlow(QPainter& p, QPointF centre, qreal radius) {
    QRadialGradient glow(centre, radius);
    // The glow fades from a strong orange core to full transparency at the rim, so it blends into
    // whatever lies under the image.
    glow.setColorAt(0.0, QColor(255, 170, 60, 200));
    glow.setColorAt(0.5, QColor(255, 90, 20, 90));
    glow.setColorAt(1.0, QColor(255, 60, 0, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(centre, radius, radius);
}

void drawCoal(QPainter& p, QRectF box) {
    // A lump with a few facets, so it reads as coal rather than a ball.
    const double w = box.width();
    const double h = box.height();
    // Seven corners as fractions of the box, going round from the lower left; for a 64×22 box at
    // (18, 70) the top corner is at (18 + 64 × 0.45, 70) = (46.8, 70).
    const QPointF corners[] = {
        {box.left() + w * 0.05, box.top() + h * 0.70},
        {box.left() + w * 0.15, box.top() + h * 0.25},
        {box.left() + w * 0.45, box.top()},
        {box.left() + w * 0.80, box.top() + h * 0.15},
        {box.right(), box.top() + h * 0.60},
        {box.left() + w * 0.75, box.bottom()},
        {box.left() + w * 0.30, box.bottom()},
    };
    // The hot centre sits a tenth of the height above the box centre, so the top of the lump looks
    // brightest.
    QRadialGradient heat(box.center() - QPointF(0, h * 0.1), w * 0.55);
    heat.setColorAt(0.0, QColor(255, 235, 140));
    heat.setColorAt(0.35, QColor(255, 130, 30));
    heat.setColorAt(0.8, QColor(170, 40, 10));
    heat.setColorAt(1.0, QColor(70, 15, 5));
    p.setPen(QPen(QColor(60, 15, 5), 1.5));
    p.setBrush(heat);
    p.drawPolygon(corners, static_cast<int>(std::size(corners)));
    p.setPen(QPen(QColor(120, 25, 5, 160), 1.0));
    // Two dark lines, from the top corner to the centre and on to the lower right corner, mark the
    // facets.
    p.drawLine(corners[2], box.center());
    p.drawLine(box.center(), corners[5]);
}

void drawSparks(QPainter& p, QSizeF size) {
    // Fixed places, so the picture is the same at every showing.
    static constexpr double kSparks[][3] = {{0.50, 0.52, 0.030}, {0.35, 0.40, 0.022},
                                            {0.62, 0.30, 0.026}, {0.44, 0.18, 0.018},
                                            {0.70, 0.10, 0.014}, {0.30, 0.06, 0.012}};
    p.setPen(Qt::NoPen);
    for (const auto& spark : kSparks) {
        const QPointF at(spark[0] * size.width(), spark[1] * size.height());
        const qreal r = spark[2] * size.height();
        drawGlow(p, at, r * 3);
        p.setBrush(QColor(255, 240, 180));
        p.drawEllipse(at, r, r);
    }
}

} // namespace

QImage emberPicture(QSize size) {
    QImage image = transparentPicture(size);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QSizeF s = size;
    // The glow is painted first so the coal and the sparks cover it.
    drawGlow(p, QPointF(s.width() * 0.5, s.height() * 0.8), s.width() * 0.55);
    // The coal's box spans 18% to 82% of the width and 70% to 92% of the height, centred across
    // the glow.
    drawCoal(p, QRectF(s.width() * 0.18, s.height() * 0.7, s.width() * 0.64, s.height() * 0.22));
    drawSparks(p, s);
    return image;
}

} // namespace vantrel
