/*
 * Draws the eight toolbar pictures of the settings dialog with QPainter. toolbarPicture makes a
 * transparent image of the asked size and scales the painter so that a 32-unit grid fills it. It
 * sets a thin ink outline pen and hands the painter to the draw function for the chosen picture.
 * Each draw function works in grid units only and sets its own brushes, so every shape shares the
 * same outline.
 */
#include "dialog/ToolbarArt.h"

#include "product/ProductArt.h"

#include <QPainter>
#include <QPainterPath>

namespace vantrel {

namespace {

// Every picture is drawn on a 32 × 32 grid and scaled, so it stays crisp at any size.
constexpr double kGrid = 32;

// Colours used in several pictures, so the eight look like one set.
const QColor kInk(40, 52, 72);
const QColor kSky(96, 160, 220);
const QColor kLeaf(70, 150, 80);
const QColor kSun(245, 190, 40);
const QColor kWarm(210, 70, 50);

// A door with a knob and an arrow pointing out to the right; the arrow's tip reaches x 31, next to
// the grid's right edge.
void drawExit(QPainter& p) {
    p.setBrush(QColor(150, 100, 60));
    p.drawRect(QRectF(6, 3, 14, 26)); // the door
    p.setBrush(kSun);
    p.drawEllipse(QPointF(16.5, 16), 1.5, 1.5);
    p.setBrush(kWarm);
    const QPolygonF arrow{{20, 13}, {26, 13}, {26, 9}, {31, 16}, {26, 23}, {26, 19}, {20, 19}};
    p.drawPolygon(arrow);
}

// A white frame around a sky with a sun and a green hill line.
void drawPictures(QPainter& p) {
    p.setBrush(Qt::white);
    p.drawRect(QRectF(3, 5, 26, 22));
    p.setBrush(kSky);
    p.drawRect(QRectF(6, 8, 20, 16));
    p.setBrush(kSun);
    p.drawEllipse(QPointF(21, 12), 2.5, 2.5);
    p.setBrush(kLeaf);
    p.drawPolygon(QPolygonF{{6, 24}, {12, 14}, {17, 20}, {20, 17}, {26, 24}});
}

// Three slider tracks at y 8, 16 and 24. Their knobs sit at x 8, 14 and 20, each 6 units right of
// the one above, and the middle knob is warm.
void drawOptions(QPainter& p) {
    for (int i = 0; i < 3; ++i) {
        const double y = 8 + i * 8;
        p.setBrush(QColor(200, 200, 200));
        p.drawRoundedRect(QRectF(4, y - 1.5, 24, 3), 1.5, 1.5);
        p.setBrush(i == 1 ? kWarm : kSky);
        p.drawRoundedRect(QRectF(8 + i * 6, y - 4, 5, 8), 1.5, 1.5);
    }
}

// Two note heads joined by a stem and beam polygon 2 units thick.
void drawSounds(QPainter& p) {
    p.setBrush(kInk);
    p.drawEllipse(QPointF(9, 24), 4, 3);
    p.drawEllipse(QPointF(23, 21), 4, 3);
    p.drawPolygon(
        QPolygonF{{12, 24}, {12, 7}, {27, 4}, {27, 21}, {25, 21}, {25, 9}, {14, 11}, {14, 24}});
}

void drawPreview(QPainter& p) {
    p.setBrush(QColor(70, 70, 80));
    p.drawRoundedRect(QRectF(2, 4, 28, 20), 2, 2);
    p.setBrush(kSky);
    p.drawRect(QRectF(5, 7, 22, 14));
    p.setBrush(Qt::white);
    p.drawPolygon(QPolygonF{{13, 10}, {20, 14}, {13, 18}});
    p.setBrush(QColor(120, 120, 130));
    p.drawRect(QRectF(10, 25, 12, 3));
}

void drawAbout(QPainter& p) {
    p.setBrush(kSky);
    p.drawEllipse(QPointF(16, 16), 13, 13);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(16, 9.5), 2.2, 2.2);
    p.drawRoundedRect(QRectF(14, 13, 4, 12), 1.5, 1.5);
}

// Odd-even filling of the two circles leaves a white ring with a hole. Each pie spans 50° and they
// start at 20°, 110°, 200° and 290°; Qt counts angles in sixteenths of a degree, hence the ×16.
// The white disc drawn afterwards covers their centres, so only warm bands on the ring remain.
void drawSupport(QPainter& p) {
    QPainterPath ring;
    ring.addEllipse(QPointF(16, 16), 13, 13);
    ring.addEllipse(QPointF(16, 16), 6, 6);
    p.setBrush(Qt::white);
    p.drawPath(ring);
    p.setBrush(kWarm);
    for (int i = 0; i < 4; ++i) {
        p.drawPie(QRectF(3, 3, 26, 26), (i * 90 + 20) * 16, 50 * 16);
    }
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(16, 16), 6, 6);
}

// A grey tray with a green arrow pointing down into it.
void drawAddOns(QPainter& p) {
    p.setBrush(QColor(180, 180, 190));
    p.drawPolygon(
        QPolygonF{{3, 20}, {8, 20}, {8, 25}, {24, 25}, {24, 20}, {29, 20}, {29, 30}, {3, 30}});
    p.setBrush(kLeaf);
    p.drawPolygon(QPolygonF{{13, 2}, {19, 2}, {19, 12}, {25, 12}, {16, 22}, {7, 12}, {13, 12}});
}

} // namespace

QImage toolbarPicture(ToolbarPicture which, QSize size) {
    QImage image = transparentPicture(size);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // For a 24 × 24 image the factor is 0.75, so grid point 16 lands on pixel 12. A size that is
    // not square stretches the picture.
    p.scale(size.width() / kGrid, size.height() / kGrid);
    // The pen width scales with the grid too: at 24 pixels it draws 0.9 pixels wide.
    p.setPen(QPen(kInk, 1.2));
    // A value outside the eight cases draws nothing and returns the image still transparent.
    switch (which) {
    case ToolbarPicture::Exit:
        drawExit(p);
        break;
    case ToolbarPicture::Pictures:
        drawPictures(p);
        break;
    case ToolbarPicture::Options:
        drawOptions(p);
        break;
    case ToolbarPicture::Sounds:
        drawSounds(p);
        break;
    case ToolbarPicture::Preview:
        drawPreview(p);
        break;
    case ToolbarPicture::About:
        drawAbout(p);
        break;
    case ToolbarPicture::Support:
        drawSupport(p);
        break;
    case ToolbarPicture::AddOns:
        drawAddOns(p);
        break;
    }
    return image;
}

} // namespace vantrel
