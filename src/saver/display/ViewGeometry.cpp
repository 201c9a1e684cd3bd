#include "display/ViewGeometry.h"

#include "platform/LargeMemory.h"

#include <QPainter>
#include <cmath>

namespace vantrel {

QRect fitRect(QSize picture, QSize view) {
    if (picture.isEmpty() || view.isEmpty())
        return {};
    const QSize fitted = picture.scaled(view, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    return {(view.width() - fitted.width()) / 2, (view.height() - fitted.height()) / 2,
            fitted.width(), fitted.height()};
}

QImage composeFrame(const QImage& picture, QSize view, const QColor& background, qint32 mode) {
    QImage frame = platform::largeImage(view, QImage::Format_RGB32);
    if (frame.isNull())
        return frame;
    frame.fill(background.rgb());
    if (picture.isNull())
        return frame;
    QPainter painter(&frame);
    if (mode != kDisplayModeFit) {
        painter.drawImage((view.width() - picture.width()) / 2,
                          (view.height() - picture.height()) / 2, picture);
        return frame;
    }
    const QRect target = fitRect(picture.size(), view);
    if (target.size() == picture.size()) {
        painter.drawImage(target.topLeft(), picture);
        return frame;
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, picture);
    return frame;
}

// A picture shrunk to a few dozen pixels and drawn large again with smoothing is a blur that
// costs next to nothing, whatever the blur's reach.
void fillAroundWithBlur(QImage& frame, const QImage& picture, QRect place) {
    const QRect whole = frame.rect();
    if (frame.isNull() || picture.isNull() || place.contains(whole)) {
        return;
    }
    constexpr int kBlurCells = 24; // across the frame's longer side
    const QSize cover = picture.size().scaled(whole.size(), Qt::KeepAspectRatioByExpanding);
    const qreal shrink = qreal(kBlurCells) / std::max(whole.width(), whole.height());
    const QSize tiny(std::max(1, int(cover.width() * shrink)),
                     std::max(1, int(cover.height() * shrink)));
    const QImage blurred = picture.scaled(tiny, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QPainter painter(&frame);
    painter.setClipRegion(QRegion(whole).subtracted(QRegion(place)));
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRect target(
        QPoint((whole.width() - cover.width()) / 2, (whole.height() - cover.height()) / 2), cover);
    painter.drawImage(target, blurred);
    painter.fillRect(whole, QColor(0, 0, 0, 140)); // darkened, so the picture stands out
}

} // namespace vantrel
