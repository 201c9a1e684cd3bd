// Effects made of moving pictures and growing shapes: each draws one frame under a clip or at
// an offset, so Qt's raster engine does the pixel work in bulk.

#include "display/TransitionPainters.h"

#include <QPainterPath>
#include <QPolygonF>
#include <array>
#include <cmath>

namespace vantrel::painters {
namespace {

/// The eight directions an edge or a picture can move in: right, left, down, up, then the
/// diagonals towards bottom right, bottom left, top right and top left.
constexpr std::array<QPoint, 8> kDirections{
    {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {-1, 1}, {1, -1}, {-1, -1}}};

QPoint direction(int variant) {
    return kDirections[static_cast<std::size_t>(variant) % kDirections.size()];
}

int scaled(int length, double share) {
    return static_cast<int>(std::lround(length * share));
}

QPoint offset(const Stage& s, QPoint d, double share) {
    return {scaled(d.x() * s.width(), share), scaled(d.y() * s.height(), share)};
}

/// Paints `inside` within `shape` and `outside` elsewhere.
void paintShape(Stage& s, const QPainterPath& shape, const QImage& inside, const QImage& outside) {
    s.painter.drawImage(0, 0, outside);
    s.painter.setClipPath(shape);
    s.painter.drawImage(0, 0, inside);
}

QPainterPath ellipseAround(QPointF centre, double radius) {
    QPainterPath path;
    path.addEllipse(centre, radius, radius);
    return path;
}

QPainterPath diamondPath(QPointF centre, double halfWidth, double halfHeight) {
    QPolygonF polygon;
    polygon << QPointF(centre.x(), centre.y() - halfHeight)
            << QPointF(centre.x() + halfWidth, centre.y())
            << QPointF(centre.x(), centre.y() + halfHeight)
            << QPointF(centre.x() - halfWidth, centre.y());
    QPainterPath path;
    path.addPolygon(polygon);
    path.closeSubpath();
    return path;
}

QPainterPath pie(QPointF centre, double radius, double startDegrees, double sweepDegrees) {
    QPainterPath path;
    path.moveTo(centre);
    path.arcTo(QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius),
               startDegrees, sweepDegrees);
    path.closeSubpath();
    return path;
}

QPointF centreOf(const Stage& s) {
    return {s.width() / 2.0, s.height() / 2.0};
}

double halfDiagonal(const Stage& s) {
    return std::hypot(s.width(), s.height()) / 2.0;
}

/// The rectangle between `r` and the point `p`, `share` of the way from the point.
QRectF between(QPointF p, const QRectF& r, double share) {
    return {p.x() + (r.left() - p.x()) * share, p.y() + (r.top() - p.y()) * share,
            r.width() * share, r.height() * share};
}

QPointF cornerPoint(const Stage& s, int corner) {
    const double right = s.width();
    const double bottom = s.height();
    constexpr std::array<std::array<int, 2>, 4> kCorners{{{0, 0}, {1, 0}, {0, 1}, {1, 1}}};
    const auto& c = kCorners[static_cast<std::size_t>(corner) % kCorners.size()];
    return {c[0] * right, c[1] * bottom};
}

void paintWipe(Stage& s) {
    const QPoint d = direction(s.variant);
    s.painter.drawImage(0, 0, s.from);
    if (d.x() == 0 || d.y() == 0) {
        const int w = d.x() == 0 ? s.width() : scaled(s.width(), s.t);
        const int h = d.y() == 0 ? s.height() : scaled(s.height(), s.t);
        const int x = d.x() < 0 ? s.width() - w : 0;
        const int y = d.y() < 0 ? s.height() - h : 0;
        copyPart(s.painter, s.to, QRect(x, y, w, h));
        return;
    }
    // A diagonal edge: the triangle from the starting corner grows until it covers the view.
    const double reach = 2.0 * s.t;
    QPolygonF triangle;
    triangle << QPointF(0, 0) << QPointF(reach * s.width(), 0) << QPointF(0, reach * s.height());
    QTransform mirror;
    mirror.translate(d.x() < 0 ? s.width() : 0, d.y() < 0 ? s.height() : 0);
    mirror.scale(d.x(), d.y());
    QPainterPath path;
    path.addPolygon(mirror.map(triangle));
    s.painter.setClipPath(path);
    s.painter.drawImage(0, 0, s.to);
}

void paintSlide(Stage& s) {
    s.painter.drawImage(0, 0, s.from);
    s.painter.drawImage(-offset(s, direction(s.variant), 1.0 - s.t), s.to);
}

void paintPush(Stage& s) {
    const QPoint d = direction(s.variant);
    if (d.x() != 0 && d.y() != 0) // the two moving pictures leave two corners bare
        s.painter.fillRect(s.from.rect(), Qt::black);
    s.painter.drawImage(offset(s, d, s.t), s.from);
    s.painter.drawImage(-offset(s, d, 1.0 - s.t), s.to);
}

void paintFade(Stage& s) {
    s.painter.drawImage(0, 0, s.from);
    s.painter.setOpacity(s.t);
    s.painter.drawImage(0, 0, s.to);
}

void paintFadeThroughColour(Stage& s) {
    constexpr std::array<QRgb, 3> kColours{{0xff000000, 0xffffffff, 0xff404040}};
    const bool firstHalf = s.t < 0.5;
    s.painter.drawImage(0, 0, firstHalf ? s.from : s.to);
    s.painter.setOpacity(firstHalf ? 2.0 * s.t : 2.0 * (1.0 - s.t));
    s.painter.fillRect(s.from.rect(), QColor::fromRgb(kColours[s.variant % 3]));
}

void paintIris(Stage& s) {
    // Variants: a circle opening from the centre, closing on it, and opening from two corners.
    if (s.variant == 1) {
        paintShape(s, ellipseAround(centreOf(s), halfDiagonal(s) * (1.0 - s.t)), s.from, s.to);
        return;
    }
    const bool fromCorner = s.variant >= 2;
    const QPointF centre = fromCorner ? cornerPoint(s, s.variant == 2 ? 0 : 3) : centreOf(s);
    const double radius = halfDiagonal(s) * (fromCorner ? 2.0 : 1.0) * s.t;
    paintShape(s, ellipseAround(centre, radius), s.to, s.from);
}

void paintDiamond(Stage& s) {
    const bool inwards = s.variant == 1;
    const double share = inwards ? 1.0 - s.t : s.t;
    const QPainterPath shape = diamondPath(centreOf(s), s.width() * share, s.height() * share);
    paintShape(s, shape, inwards ? s.from : s.to, inwards ? s.to : s.from);
}

void paintBox(Stage& s) {
    // Variants: a rectangle opening from the centre, closing on it, and growing from two corners.
    const QRectF whole = s.from.rect();
    const bool inwards = s.variant == 1;
    const QPointF anchor = s.variant >= 2 ? cornerPoint(s, s.variant == 2 ? 0 : 3) : centreOf(s);
    QPainterPath shape;
    shape.addRect(between(anchor, whole, inwards ? 1.0 - s.t : s.t));
    paintShape(s, shape, inwards ? s.from : s.to, inwards ? s.to : s.from);
}

void paintCross(Stage& s) {
    const bool inwards = s.variant == 1;
    const double share = inwards ? 1.0 - s.t : s.t;
    const QPointF c = centreOf(s);
    const double halfW = s.width() * share / 2.0;
    const double halfH = s.height() * share / 2.0;
    QPainterPath shape;
    shape.addRect(QRectF(0, c.y() - halfH, s.width(), 2 * halfH));
    shape.addRect(QRectF(c.x() - halfW, 0, 2 * halfW, s.height()));
    shape.setFillRule(Qt::WindingFill);
    paintShape(s, shape, inwards ? s.from : s.to, inwards ? s.to : s.from);
}

void paintClockWipe(Stage& s) {
    // Start angles (counter-clockwise from three o'clock) and turning senses of the variants.
    constexpr std::array<std::array<int, 2>, 6> kHands{
        {{90, -1}, {90, 1}, {0, -1}, {270, -1}, {0, 1}, {270, 1}}};
    const auto& hand = kHands[static_cast<std::size_t>(s.variant) % kHands.size()];
    const QPainterPath shape =
        pie(centreOf(s), halfDiagonal(s) + 1, hand[0], hand[1] * 360.0 * s.t);
    paintShape(s, shape, s.to, s.from);
}

void paintFan(Stage& s) {
    constexpr std::array<int, 4> kBlades{2, 3, 4, 8};
    const int blades = kBlades[static_cast<std::size_t>(s.variant) % kBlades.size()];
    const double step = 360.0 / blades;
    QPainterPath shape;
    for (int i = 0; i < blades; ++i)
        shape.addPath(pie(centreOf(s), halfDiagonal(s) + 1, 90.0 + i * step, -step * s.t));
    paintShape(s, shape, s.to, s.from);
}

void paintBarnDoors(Stage& s) {
    // Variants: opening from the middle (side by side, one above the other), closing from the
    // edges (the same two ways).
    const bool horizontal = s.variant % 2 == 0;
    const bool opening = s.variant < 2;
    const int length = horizontal ? s.width() : s.height();
    const int across = horizontal ? s.height() : s.width();
    const int half = scaled(length, s.t / 2.0);
    auto band = [&](int start, int extent) {
        return horizontal ? QRect(start, 0, extent, across) : QRect(0, start, across, extent);
    };
    s.painter.drawImage(0, 0, s.from);
    if (opening) {
        copyPart(s.painter, s.to, band(length / 2 - half, 2 * half + 1));
        return;
    }
    copyPart(s.painter, s.to, band(0, half));
    copyPart(s.painter, s.to, band(length - half, half));
}

void paintCurtain(Stage& s) {
    // Variants: the old picture parts in two halves (sideways, up and down), or the new one
    // closes in two halves (the same two ways).
    const bool horizontal = s.variant % 2 == 0;
    const bool parting = s.variant < 2;
    const QImage& moving = parting ? s.from : s.to;
    s.painter.drawImage(0, 0, parting ? s.to : s.from);
    const double share = parting ? s.t : 1.0 - s.t;
    const int length = horizontal ? s.width() : s.height();
    const int half = length / 2;
    const int shift = scaled(half, share);
    const QRect first = horizontal ? QRect(0, 0, half, s.height()) : QRect(0, 0, s.width(), half);
    const QRect second = horizontal ? QRect(half, 0, length - half, s.height())
                                    : QRect(0, half, s.width(), length - half);
    const QPoint step = horizontal ? QPoint(shift, 0) : QPoint(0, shift);
    s.painter.drawImage(first.topLeft() - step, moving, first);
    s.painter.drawImage(second.topLeft() + step, moving, second);
}

void paintZoomIn(Stage& s) {
    // Variants: the new picture grows from the centre, then from each corner.
    const QPointF anchor = s.variant == 0 ? centreOf(s) : cornerPoint(s, s.variant - 1);
    s.painter.drawImage(0, 0, s.from);
    s.painter.drawImage(between(anchor, s.from.rect(), s.t), s.to);
}

void paintZoomOut(Stage& s) {
    // Variants: the old picture shrinks into the centre, the top left or the bottom right.
    constexpr std::array<int, 3> kAnchors{-1, 0, 3};
    const int corner = kAnchors[static_cast<std::size_t>(s.variant) % kAnchors.size()];
    const QPointF anchor = corner < 0 ? centreOf(s) : cornerPoint(s, corner);
    s.painter.drawImage(0, 0, s.to);
    s.painter.drawImage(between(anchor, s.from.rect(), 1.0 - s.t), s.from);
}

void paintComb(Stage& s) {
    // Variants: 8 or 16 strips, lying or standing; neighbouring strips come from opposite sides.
    const bool lying = s.variant < 2;
    const int strips = s.variant % 2 == 0 ? 8 : 16;
    const int length = lying ? s.width() : s.height();
    const int across = lying ? s.height() : s.width();
    const int shift = scaled(length, 1.0 - s.t);
    s.painter.drawImage(0, 0, s.from);
    for (int i = 0; i < strips; ++i) {
        const int start = across * i / strips;
        const int extent = across * (i + 1) / strips - start;
        const QRect strip =
            lying ? QRect(0, start, length, extent) : QRect(start, 0, extent, length);
        const int signedShift = i % 2 == 0 ? -shift : shift;
        const QPoint step = lying ? QPoint(signedShift, 0) : QPoint(0, signedShift);
        s.painter.drawImage(strip.topLeft() + step, s.to, strip);
    }
}

} // namespace

// The families painted here.
extern const TransitionFamily wipe{"wipe", 8, paintWipe};
extern const TransitionFamily slide{"slide", 8, paintSlide};
extern const TransitionFamily push{"push", 8, paintPush};
extern const TransitionFamily fade{"fade", 1, paintFade};
extern const TransitionFamily fadeThroughColour{"fade-through-colour", 3, paintFadeThroughColour};
extern const TransitionFamily iris{"iris", 4, paintIris};
extern const TransitionFamily diamond{"diamond", 2, paintDiamond};
extern const TransitionFamily box{"box", 4, paintBox};
extern const TransitionFamily cross{"cross", 2, paintCross};
extern const TransitionFamily clockWipe{"clock", 6, paintClockWipe};
extern const TransitionFamily fan{"fan", 4, paintFan};
extern const TransitionFamily barnDoors{"barn-doors", 4, paintBarnDoors};
extern const TransitionFamily curtain{"curtain", 4, paintCurtain};
extern const TransitionFamily zoomIn{"zoom-in", 5, paintZoomIn};
extern const TransitionFamily zoomOut{"zoom-out", 3, paintZoomOut};
extern const TransitionFamily comb{"comb", 4, paintComb};

} // namespace vantrel::painters
