/*
 * Paints the Pictures page's small pictures at any requested size. Each function starts from a
 * fully transparent image and places every shape at fractions of the width and height, so the
 * drawing keeps its proportions as the size changes.
 */
#include "settings/PicturesArt.h"

#include <QPainter>
#include <QPainterPath>

namespace vantrel {

namespace {

QImage transparent(QSize size) {
    // Premultiplied ARGB cleared to transparent, so only the painted shapes cover the page behind.
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

const QColor kInk(40, 60, 110);
const QColor kMetal(150, 160, 170);

} // namespace

QImage arrowPicture(QSize size, bool up) {
    QImage image = transparent(size);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const double w = size.width();
    const double h = size.height();
    QPainterPath arrow;
    // The tip sits at the top middle, the head spans 8% to 92% of the width and the shaft 34% to
    // 66%.
    arrow.moveTo(w * 0.5, h * 0.08);
    arrow.lineTo(w * 0.92, h * 0.5);
    arrow.lineTo(w * 0.66, h * 0.5);
    arrow.lineTo(w * 0.66, h * 0.92);
    arrow.lineTo(w * 0.34, h * 0.92);
    arrow.lineTo(w * 0.34, h * 0.5);
    arrow.lineTo(w * 0.08, h * 0.5);
    arrow.closeSubpath();
    if (!up) {
        // Flips vertically, y becoming h minus y: the tip at 0.08h lands at 0.92h, so one path
        // serves both arrows.
        p.translate(0, h);
        p.scale(1, -1);
    }
    p.setPen(QPen(kInk.darker(150), 1));
    p.setBrush(kInk.lighter(130));
    p.drawPath(arrow);
    return image;
}

QImage trashCanPicture(QSize size) {
    QImage image = transparent(size);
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
    // The handle is outline only; body and lid are filled.
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(handle, w * 0.03, w * 0.03);
    // Three ribs at a quarter, a half and three quarters of the body's width, stopping 6% of the
    // height short of its top and bottom.
    for (int i = 1; i <= 3; ++i) {
        const double x = body.left() + body.width() * i / 4.0;
        p.drawLine(QPointF(x, body.top() + h * 0.06), QPointF(x, body.bottom() - h * 0.06));
    }
    return image;
}

QImage wallpaperCaptionPicture(QSize size) {
    QImage image = transparent(size);
    QPainter p(&image);
    QFont font(QStringLiteral("Arial"));
    // Two fifths of the height, never below 6 pixels: a height of 24 gives 48 / 5 = 9 pixels.
    font.setPixelSize(std::max(6, size.height() * 2 / 5));
    p.setFont(font);
    p.setPen(kInk);
    // Word wrap lets the caption break into lines inside the image's rectangle.
    p.drawText(QRect(QPoint(0, 0), size), Qt::AlignCenter | Qt::TextWordWrap,
               QStringLiteral("Click to Save as Wallpaper"));
    return image;
}

} // namespace vantrel
