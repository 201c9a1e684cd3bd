#pragma once

#include <QFont>
#include <QRect>
#include <QWidget>
#include <cmath>

namespace vantrel {

/// Twips (1440 to the inch) to pixels at `dotsPerInch`, rounded to the nearest pixel.
inline int twipsToPixels(int twips, double dotsPerInch) {
    return static_cast<int>(std::lround(twips * dotsPerInch / 1440.0));
}

/// Pixels to twips at `dotsPerInch`.
inline int pixelsToTwips(double pixels, double dotsPerInch) {
    return dotsPerInch > 0 ? static_cast<int>(std::lround(pixels * 1440.0 / dotsPerInch)) : 0;
}

// Every window is designed in twips; these give the pixels at the widget's logical resolution,
// so that a window keeps its proportions whatever the screen's dots per inch.

/// A place given in twips, in pixels.
inline QRect twipsRect(const QWidget& widget, int left, int top, int width, int height) {
    const double dx = widget.logicalDpiX();
    const double dy = widget.logicalDpiY();
    return {twipsToPixels(left, dx), twipsToPixels(top, dy), twipsToPixels(width, dx),
            twipsToPixels(height, dy)};
}

inline QRect twipsRect(const QWidget& widget, const QRect& twips) {
    return twipsRect(widget, twips.x(), twips.y(), twips.width(), twips.height());
}

inline QPoint twipsPoint(const QWidget& widget, int left, int top) {
    return {twipsToPixels(left, widget.logicalDpiX()), twipsToPixels(top, widget.logicalDpiY())};
}

/// A point of the widget, in twips.
inline QPoint pointInTwips(const QWidget& widget, const QPointF& pixels) {
    return {pixelsToTwips(pixels.x(), widget.logicalDpiX()),
            pixelsToTwips(pixels.y(), widget.logicalDpiY())};
}

/// A font as the windows name theirs: a family at a size in points.
inline QFont pointFont(const QString& family, double points, bool bold = false) {
    QFont font(family);
    font.setPointSizeF(points);
    font.setBold(bold); // said outright, or a parent's bold font would show through
    return font;
}

/// The font that most controls of the dialog use, at 8.25 point.
inline QFont dialogFont(const QString& family, bool bold = false) {
    return pointFont(family, 8.25, bold);
}

} // namespace vantrel
