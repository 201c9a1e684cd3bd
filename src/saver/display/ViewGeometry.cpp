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

} // namespace vantrel
