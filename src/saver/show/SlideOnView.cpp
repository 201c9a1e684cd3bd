#include "show/SlideOnView.h"

#include "display/ImageView.h"
#include "display/Transition.h"
#include "display/ViewGeometry.h"
#include "platform/LargeMemory.h"

#include <utility>

namespace vantrel {

void bringSlideIn(ImageView& view, const Slide& slide, QRect place, const QString& path,
                  DecodedPicture picture) {
    view.hide();
    view.setTransitionEffect(static_cast<qint16>(slide.effect));
    view.setTransitionParam1(slides::kTransitionSpeed);
    view.setTransitionParam2(0);
    view.setTransitionsEnabled(slide.transition);
    view.showPicture(path, std::move(picture));
    view.setGeometry(place);
    view.setDisplayMode(slides::kFitWholePicture);
    view.show();
}

namespace {

/// The part `rect` of `frame` as a picture of its own that shares the frame's pixels and keeps
/// the frame alive: read-only, so whoever changes it gets a copy and the frame stays as it is.
QImage sharedPart(const QImage& frame, QRect rect) {
    const uchar* first = frame.constBits() + qsizetype(rect.y()) * frame.bytesPerLine() +
                         qsizetype(rect.x()) * (frame.depth() / 8);
    auto* keep = new QImage(frame);
    return QImage(
        first, rect.width(), rect.height(), frame.bytesPerLine(), frame.format(),
        [](void* kept) { delete static_cast<QImage*>(kept); }, keep);
}

} // namespace

BackgroundDecoder::Decode decodingForSlides(const QColor& background,
                                            BackgroundDecoder::Decode decode, bool blurFill) {
    return [background, decode = std::move(decode), blurFill](const QString& path, QSize bound) {
        DecodedPicture picture = decode(path, bound);
        platform::returnFreedMemory();
        picture.frame = composeFrame(picture.image, bound, background, slides::kFitWholePicture);
        picture.frameBackground = background;
        const QRect place = fitRect(picture.image.size(), bound);
        if (blurFill) {
            fillAroundWithBlur(picture.frame, picture.image, place);
        }
        // An opaque picture set into its frame as it is: the frame holds its pixels already, so
        // the slide keeps them once.
        if (!picture.frame.isNull() && place.size() == picture.image.size() &&
            picture.image.format() == QImage::Format_RGB32 &&
            picture.frame.format() == QImage::Format_RGB32)
            picture.image = sharedPart(picture.frame, place);
        Transition::prepareShared();
        return picture;
    };
}

} // namespace vantrel
