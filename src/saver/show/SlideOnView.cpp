#include "show/SlideOnView.h"

#include "decoding/LoadResult.h"
#include "display/Caption.h"
#include "display/ImageView.h"
#include "display/Transition.h"
#include "display/ViewGeometry.h"
#include "platform/LargeMemory.h"
#include "storage/SaverSettings.h"

#include <QList>
#include <algorithm>
#include <utility>

namespace vantrel {

void bringSlideIn(ImageView& view, const Slide& slide, QRect place, const QString& path,
                  DecodedPicture picture) {
    view.hide();
    view.setTransitionEffect(static_cast<qint16>(slide.effect));
    view.setTransitionParam1(slides::kTransitionSpeed);
    view.setTransitionParam2(0);
    view.setTransitionsEnabled(slide.transition);
    view.setPanZoom(slide.moveMs);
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

SlideLook readSlideLook(SettingsStore& store) {
    const StoredColour back = readSaverColours(store).backColor;
    return {QColor(back.red(), back.green(), back.blue()), showOption(store, Setting::BlurFill),
            showOption(store, Setting::Caption)};
}

QString slideRequest(const QString& path, const QString& partner) {
    return partner.isEmpty() ? path : path + u'\n' + partner;
}

BackgroundDecoder::Decode decodingForSlides(SlideLook look, BackgroundDecoder::Decode decode) {
    if (!decode) {
        decode = BackgroundDecoder::inHelper(look.caption ? WithDate::Yes : WithDate::No);
    }
    return [look, decode = std::move(decode)](const QString& request, QSize bound) {
        const QString path = request.section(u'\n', 0, 0);
        const QString partner = request.section(u'\n', 1);
        DecodedPicture picture = decode(path, bound);
        const auto caption = [&look](const QString& file, const QDateTime& taken) {
            return look.caption ? captionText(file, taken) : QString();
        };
        QList<std::pair<QRect, QString>> captions{
            {QRect(QPoint(0, 0), picture.image.size()), caption(path, picture.taken)}};
        // The partner is decoded only when the first picture could pair at all.
        if (!partner.isEmpty() && picture.loadResult == loadresult::Ok &&
            pairsSideBySide(picture.image.size(), picture.image.size(), bound)) {
            const DecodedPicture second = decode(partner, bound);
            if (second.loadResult == loadresult::Ok &&
                pairsSideBySide(picture.image.size(), second.image.size(), bound)) {
                PicturePair pair = sideBySide(picture.image, second.image, bound, look.background);
                picture.image = std::move(pair.picture);
                picture.fullSize = picture.image.size();
                picture.reduced = false;
                picture.paired = true;
                captions = {{pair.first, captions.front().second},
                            {pair.second, caption(partner, second.taken)}};
            }
        }
        platform::returnFreedMemory();
        picture.frame =
            composeFrame(picture.image, bound, look.background, slides::kFitWholePicture);
        picture.frameBackground = look.background;
        const QRect place = fitRect(picture.image.size(), bound);
        if (look.blurFill) {
            fillAroundWithBlur(picture.frame, picture.image, place);
        }
        if (look.caption && picture.loadResult == loadresult::Ok) {
            // Placed on the picture as it is laid out in the frame.
            const double scale = double(place.width()) / std::max(1, picture.image.width());
            for (const auto& [part, text] : captions) {
                const QRect onFrame(place.topLeft() + (QPointF(part.topLeft()) * scale).toPoint(),
                                    (QSizeF(part.size()) * scale).toSize());
                picture.overlay += drawCaption(picture.frame, onFrame, text);
            }
        }
        // An opaque picture set into its frame as it is: the frame holds its pixels already, so
        // the slide keeps them once. Not where captions cover it: the picture is kept without.
        if (!picture.frame.isNull() && place.size() == picture.image.size() &&
            picture.overlay.isEmpty() && picture.image.format() == QImage::Format_RGB32 &&
            picture.frame.format() == QImage::Format_RGB32)
            picture.image = sharedPart(picture.frame, place);
        Transition::prepareShared();
        return picture;
    };
}

} // namespace vantrel
