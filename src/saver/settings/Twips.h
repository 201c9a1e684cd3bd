#pragma once

#include "display/ViewGeometry.h"

#include <QRect>
#include <QWidget>

namespace vantrel {

/// A place given in twips, in pixels at the widget's logical resolution.
inline QRect twipsRect(const QWidget& widget, int left, int top, int width, int height) {
    const double dx = widget.logicalDpiX();
    const double dy = widget.logicalDpiY();
    return {twipsToPixels(left, dx), twipsToPixels(top, dy), twipsToPixels(width, dx),
            twipsToPixels(height, dy)};
}

inline QPoint twipsPoint(const QWidget& widget, int left, int top) {
    return {twipsToPixels(left, widget.logicalDpiX()), twipsToPixels(top, widget.logicalDpiY())};
}

/// The font that most controls of the dialog use, at 8.25 point.
inline QFont dialogFont(const QString& family, bool bold = false) {
    QFont font(family);
    font.setPointSizeF(8.25);
    font.setBold(bold);
    return font;
}

} // namespace vantrel
