/*
 * Builds and paints photo captions: captionText joins the folder name and the locale's long date
 * with a middle dot, and drawCaption paints such text in white on a translucent rounded plate
 * sized from the frame's height, returning the rectangle it covered.
 */
#include "display/Caption.h"

#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QStringList>
#include <algorithm>

namespace vantrel {

QString captionText(const QString& path, const QDateTime& taken, const QLocale& locale) {
    QStringList parts;
    const QString album = QFileInfo(path).dir().dirName();
    // An empty folder name, or the "." that a bare relative file name gives, adds no part.
    if (!album.isEmpty() && album != QLatin1String(".")) {
        parts << album;
    }
    if (taken.isValid()) {
        parts << locale.toString(taken.date(), QLocale::LongFormat);
    }
    return parts.join(QStringLiteral(" \u00b7 "));
}

QRect drawCaption(QImage& frame, QRect place, const QString& text, Qt::Alignment at) {
    if (text.isEmpty() || frame.isNull() || place.isEmpty()) {
        return {};
    }
    QFont font;
    // The text height is a fortieth of the frame's height, but at least 10 pixels: a 1080-row
    // frame gives 27, so pad 13 and margin 18.
    const int pixels = std::max(10, frame.height() / 40);
    font.setPixelSize(pixels);
    const QFontMetrics metrics(font);
    const int pad = pixels / 2;
    const int margin = pixels * 2 / 3;
    const int room = place.width() - 2 * margin - 2 * pad;
    // With less room than one text height, nothing is painted and an empty rectangle comes back.
    if (room < pixels) {
        return {};
    }
    const QString shown = metrics.elidedText(text, Qt::ElideRight, room);
    const QSize plate(metrics.horizontalAdvance(shown) + 2 * pad, metrics.height() + pad);
    // AlignCenter centres the plate on the place; any other alignment puts it at the top right,
    // inset by the margin on both sides.
    const QRect where = at.testFlag(Qt::AlignCenter)
                            ? QRect(QPoint(0, 0), plate)
                                  .translated(place.center() - QRect(QPoint(0, 0), plate).center())
                            : QRect(place.right() + 1 - margin - plate.width(),
                                    place.top() + margin, plate.width(), plate.height());
    QPainter painter(&frame);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 150));
    painter.drawRoundedRect(where, pad, pad);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(where, Qt::AlignCenter, shown);
    return where;
}

} // namespace vantrel
