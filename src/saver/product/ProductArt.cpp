/*
 * Draws the product's pictures with QPainter onto transparent premultiplied images. productPicture
 * paints the same framed landscape three times, each rotated about the image centre, and
 * productLogo turns the word mark into a path scaled to fit. transparentPicture is the shared
 * blank start for these and for the ember picture.
 */
#include "product/ProductArt.h"

#include "base/Version.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace vantrel {

namespace {

/// One photograph with a white border: sky, sun, hills and a lake.
void paintPhoto(QPainter& p, const QRectF& frame) {
    p.setPen(QPen(QColor(150, 150, 150), 1));
    p.setBrush(Qt::white);
    p.drawRoundedRect(frame, 3, 3);
    // The white border is 6% of the width and 7% of the height on each side; a 100×80 frame leaves
    // an 88×68.8 scene.
    const QRectF scene = frame.adjusted(frame.width() * 0.06, frame.height() * 0.07,
                                        -frame.width() * 0.06, -frame.height() * 0.07);
    // The clip and brushes set from here on are undone by restore, so the next photo starts
    // unclipped.
    p.save();
    p.setClipRect(scene);
    QLinearGradient sky(scene.topLeft(), scene.bottomLeft());
    sky.setColorAt(0, QColor(40, 110, 200));
    sky.setColorAt(0.6, QColor(250, 190, 110));
    p.fillRect(scene, sky);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 235, 120));
    const double sun = scene.height() * 0.22;
    p.drawEllipse(
        QPointF(scene.right() - scene.width() * 0.25, scene.top() + scene.height() * 0.35), sun,
        sun);
    // The outline starts and ends at the scene's bottom corners, so the closed path fills
    // everything under the two curves.
    QPainterPath hills;
    hills.moveTo(scene.left(), scene.bottom());
    hills.lineTo(scene.left(), scene.top() + scene.height() * 0.65);
    hills.quadTo(scene.left() + scene.width() * 0.3, scene.top() + scene.height() * 0.35,
                 scene.center().x(), scene.top() + scene.height() * 0.6);
    hills.quadTo(scene.right() - scene.width() * 0.2, scene.top() + scene.height() * 0.75,
                 scene.right(), scene.top() + scene.height() * 0.55);
    hills.lineTo(scene.right(), scene.bottom());
    p.setBrush(QColor(40, 120, 60));
    p.drawPath(hills);
    // The lake is a half-transparent band over the bottom 18% of the scene, painted after the
    // hills so their foot shows through it.
    p.setBrush(QColor(60, 140, 210, 200));
    p.drawRect(QRectF(scene.left(), scene.top() + scene.height() * 0.82, scene.width(),
                      scene.height() * 0.18));
    p.restore();
}

} // namespace

QImage transparentPicture(QSize size) {
    // A new QImage holds uninitialised pixels, so the fill is what makes the whole picture
    // transparent.
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

QImage productPicture(QSize size) {
    QImage image = transparentPicture(size);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Each photo is 62% of the width by 72% of the height, leaving room for the rotated copies.
    const QRectF photo(0, 0, size.width() * 0.62, size.height() * 0.72);
    const QPointF centre(size.width() / 2.0, size.height() / 2.0);
    // Painted back to front: the two tilted photos first, the upright one last and on top.
    for (const double angle : {-14.0, 9.0, 0.0}) {
        p.save();
        p.translate(centre);
        p.rotate(angle);
        paintPhoto(p, photo.translated(-photo.width() / 2, -photo.height() / 2));
        p.restore();
    }
    return image;
}

QImage productLogo(QSize size) {
    QImage image = transparentPicture(size);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QFont font(QStringLiteral("Arial"));
    font.setBold(true);
    // The pixel size has a floor of 8 so a tiny image still yields a usable path; the scale below
    // sets the size actually drawn.
    font.setPixelSize(qMax(8, static_cast<int>(size.height() * 0.62)));
    const QString word = QStringLiteral("Vantrel") + QString::number(kVersionMajor);
    QPainterPath text;
    text.addText(0, 0, font, word);
    const QRectF bounds = text.boundingRect();
    // The smaller ratio keeps the whole word within 96% of the width and 90% of the height; bounds
    // of 200×50 in a 100×50 image give min(0.48, 0.9) = 0.48.
    const double scale =
        qMin(size.width() * 0.96 / bounds.width(), size.height() * 0.9 / bounds.height());
    p.translate(size.width() / 2.0, size.height() / 2.0);
    p.scale(scale, scale);
    // With these transforms the centre of the text's bounds lands on the image centre.
    p.translate(-bounds.center());
    QLinearGradient fill(bounds.topLeft(), bounds.bottomRight());
    fill.setColorAt(0, QColor(230, 90, 30));
    fill.setColorAt(1, QColor(150, 30, 120));
    // The pen width is divided by the scale so the outline stays 1.5 pixels wide after scaling.
    p.setPen(QPen(QColor(60, 20, 60), 1.5 / scale));
    p.setBrush(fill);
    p.drawPath(text);
    return image;
}

} // namespace vantrel
