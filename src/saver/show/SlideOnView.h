#pragma once

#include "decoding/BackgroundDecoder.h"
#include "decoding/DecodedPicture.h"
#include "show/SlideShow.h"

#include <QRect>

namespace vantrel {

class ImageView;
class SettingsStore;

/// Brings a decoded slide into a picture view placed at `place`: the slide's effect at the
/// show's speed, the whole picture fitted in, its slow move if it has one. Showing the view
/// starts the transition.
void bringSlideIn(ImageView& view, const Slide& slide, QRect place, const QString& path,
                  DecodedPicture picture);

/// How the frame around a slide's picture looks.
struct SlideLook {
    QColor background;
    bool blurFill = false; ///< a blurred enlargement of the picture beside it, not the background
    bool caption = false;  ///< each picture's album and date in its corner
};

/// The look the settings store asks for.
SlideLook readSlideLook(SettingsStore& store);

/// What a slide's decoding is asked for: its picture, and its partner on a line of its own (no
/// play list entry holds a line break).
QString slideRequest(const QString& path, const QString& partner);

/// `decode` of a slide request, followed on the same worker by the frame a view of the bound's
/// size shows for the slide as `look` says, and by what the transitions share and take a while
/// to make: a view finds it all ready when the picture comes in. A picture and its partner that
/// pair (pairsSideBySide) come as one picture, `paired`. Without `decode`, the helper decodes,
/// and reads when the photo was taken only for the look's captions.
BackgroundDecoder::Decode decodingForSlides(SlideLook look, BackgroundDecoder::Decode decode = {});

} // namespace vantrel
