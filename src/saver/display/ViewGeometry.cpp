/*
 * Works out where pictures and framings lie in a view and paints the frames built from them.
 * fitRect places a picture whole and centred; composeFrame paints it on a frame filled with the
 * background colour, and fillAroundWithBlur can then fill the area left around it. sideBySide
 * joins two upright pictures into one image. zoomedFraming picks a part of a picture, framingAt
 * eases between two such parts, and moveStepMs sets how often a move between them is redrawn. None
 * of the functions keeps state between calls.
 */
#include "display/ViewGeometry.h"

#include "platform/LargeMemory.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace vantrel {

QRect fitRect(QSize picture, QSize view) {
    if (picture.isEmpty() || view.isEmpty())
        return {};
    // The floor of one pixel keeps a very thin picture from fitting to nothing: a 4000 x 1 picture
    // in a 100 x 100 view scales to 100 x 0 and becomes 100 x 1.
    const QSize fitted = picture.scaled(view, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    // Integer halving puts an odd leftover pixel on the right or bottom side.
    return {(view.width() - fitted.width()) / 2, (view.height() - fitted.height()) / 2,
            fitted.width(), fitted.height()};
}

QImage composeFrame(const QImage& picture, QSize view, const QColor& background, qint32 mode) {
    QImage frame = platform::largeImage(view, QImage::Format_RGB32);
    // When the frame cannot be made, the null image is returned with nothing painted.
    if (frame.isNull())
        return frame;
    frame.fill(background.rgb());
    if (picture.isNull())
        return frame;
    QPainter painter(&frame);
    // In any other mode a picture larger than the view gets negative offsets and is cropped evenly
    // on both sides.
    if (mode != kDisplayModeFit) {
        painter.drawImage((view.width() - picture.width()) / 2,
                          (view.height() - picture.height()) / 2, picture);
        return frame;
    }
    const QRect target = fitRect(picture.size(), view);
    // A picture that already has its fitted size is drawn unscaled, with no smoothing pass.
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
    // There is nothing to fill when the picture's place covers the whole frame.
    if (frame.isNull() || picture.isNull() || place.contains(whole)) {
        return;
    }
    constexpr int kBlurCells = 24; // across the frame's longer side
    // Worked through for a 1920 x 1080 frame and a 1000 x 1500 picture: the cover is 1920 x 2880,
    // shrink is 24 / 1920, and the tiny picture is 24 x 36.
    const QSize cover = picture.size().scaled(whole.size(), Qt::KeepAspectRatioByExpanding);
    const qreal shrink = qreal(kBlurCells) / std::max(whole.width(), whole.height());
    const QSize tiny(std::max(1, int(cover.width() * shrink)),
                     std::max(1, int(cover.height() * shrink)));
    const QImage blurred = picture.scaled(tiny, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QPainter painter(&frame);
    // The clip keeps both the blur and the darkening below off the picture itself.
    painter.setClipRegion(QRegion(whole).subtracted(QRegion(place)));
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRect target(
        QPoint((whole.width() - cover.width()) / 2, (whole.height() - cover.height()) / 2), cover);
    painter.drawImage(target, blurred);
    painter.fillRect(whole, QColor(0, 0, 0, 140)); // darkened, so the picture stands out
}

bool pairsSideBySide(QSize first, QSize second, QSize view) {
    const auto upright = [](QSize size) {
        return size.height() > size.width();
    };
    return view.width() > view.height() && upright(first) && upright(second);
}

PicturePair sideBySide(const QImage& first, const QImage& second, QSize view, const QColor& gap) {
    // At least 2 pixels, else a hundredth of the view: 19 on a view 1920 wide.
    const int gapWidth = std::max(2, view.width() / 100);
    const QSize half((view.width() - gapWidth) / 2, view.height());
    // The smaller of the two fitted heights, so that both pictures fit their halves at one common
    // height.
    const int height =
        std::max(1, std::min(first.size().scaled(half, Qt::KeepAspectRatio).height(),
                             second.size().scaled(half, Qt::KeepAspectRatio).height()));
    // Keeps each picture's aspect ratio at that height: 1000 x 1500 at height 1080 gives 720.
    const auto widthAt = [height](QSize size) {
        return std::max(1, int(std::lround(double(size.width()) * height / size.height())));
    };
    PicturePair pair;
    pair.first = QRect(0, 0, widthAt(first.size()), height);
    // QRect::right() is left + width - 1, so the second picture starts just past the gap.
    pair.second = QRect(pair.first.right() + 1 + gapWidth, 0, widthAt(second.size()), height);
    // The joined picture is as wide as both pictures and the gap, not as wide as the view.
    pair.picture =
        platform::largeImage(QSize(pair.second.right() + 1, height), QImage::Format_RGB32);
    // When the image cannot be made, the places are still returned, with a null picture.
    if (pair.picture.isNull())
        return pair;
    pair.picture.fill(gap.rgb());
    QPainter painter(&pair.picture);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(pair.first, first);
    painter.drawImage(pair.second, second);
    return pair;
}

QRectF zoomedFraming(QSizeF picture, double zoom, QPointF centre) {
    // A zoom below 1 counts as 1, which gives the whole picture.
    const QSizeF size = picture / std::max(zoom, 1.0);
    // Clamping keeps the part inside the picture: 1000 wide at zoom 2 gives 500, and a centre of
    // 0.9 asks for a left edge of 650, which becomes 500.
    const double left = std::clamp(centre.x() * picture.width() - size.width() / 2, 0.0,
                                   picture.width() - size.width());
    const double top = std::clamp(centre.y() * picture.height() - size.height() / 2, 0.0,
                                  picture.height() - size.height());
    return {QPointF(left, top), size};
}

int moveStepMs(const QRectF& from, const QRectF& to, double pixelsPerUnit, int moveMs,
               double refreshHz) {
    // The travel is the farthest any one edge moves, in screen pixels.
    const double travel =
        pixelsPerUnit *
        std::max({std::abs(to.left() - from.left()), std::abs(to.top() - from.top()),
                  std::abs(to.right() - from.right()), std::abs(to.bottom() - from.bottom())});
    // A rate below 1 Hz counts as unknown, and 60 Hz is used.
    const double frameMs = 1000.0 / (refreshHz >= 1.0 ? refreshHz : 60.0);
    constexpr double kLongestStepMs = 100;
    // With nothing to move, or no time to move in, the longest step is used.
    if (travel <= 0 || moveMs <= 0) {
        return int(kLongestStepMs);
    }
    // The eased move is at its fastest half way, one and a half times its mean speed.
    const double fastest = 1.5 * travel / moveMs;
    // One over the peak speed in pixels per millisecond is the time per pixel: 300 pixels over
    // 3000 ms peaks at 0.15, which gives 6.7 ms and is raised to a 17 ms frame.
    return int(std::clamp(1.0 / fastest, std::ceil(frameMs), kLongestStepMs));
}

QRectF framingAt(const QRectF& from, const QRectF& to, double progress) {
    const double t = std::clamp(progress, 0.0, 1.0);
    // Smoothstep: 0.25 becomes 0.15625, 0.5 stays 0.5, and both ends stay put.
    const double eased = t * t * (3 - 2 * t);
    const auto mix = [eased](double a, double b) {
        return a + (b - a) * eased;
    };
    // Each coordinate lies between its two ends, so the result stays inside the picture whenever
    // both ends do.
    return {QPointF(mix(from.left(), to.left()), mix(from.top(), to.top())),
            QSizeF(mix(from.width(), to.width()), mix(from.height(), to.height()))};
}

} // namespace vantrel
