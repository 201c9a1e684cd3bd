/*
 * Puts a decoded slide into a picture view, and wraps a picture decoder so that its output arrives
 * ready for slides. bringSlideIn sets up the view while it is hidden and shows it last.
 * decodingForSlides frames the picture and prepares the shared transition data on the decoding
 * worker, before any view receives the picture.
 */
#include "display/SlideOnView.h"

#include "display/ImageView.h"
#include "display/Transition.h"
#include "display/ViewGeometry.h"

#include <utility>

namespace vantrel {

void bringSlideIn(ImageView& view, const Slide& slide, QRect place, const QString& path,
                  DecodedPicture picture) {
    // Kept hidden while the effect, speed and picture change, so no frame appears half set up.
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

BackgroundDecoder::Decode decodingForSlides(const QColor& background,
                                            BackgroundDecoder::Decode decode) {
    return [background, decode = std::move(decode)](const QString& path, QSize bound) {
        DecodedPicture picture = decode(path, bound);
        // The frame is composed at the decode bound with the same fit mode that bringSlideIn later
        // sets on the view.
        picture.frame = composeFrame(picture.image, bound, background, slides::kFitWholePicture);
        picture.frameBackground = background;
        Transition::prepareShared();
        return picture;
    };
}

} // namespace vantrel
